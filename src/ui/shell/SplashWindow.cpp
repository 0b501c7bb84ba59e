/*
 * Builds the splash window: a fixed 296 by 253 frameless window with three centred title lines, a
 * status line along the bottom edge and a painted background. It is placed in the middle of the
 * primary screen's free area. WA_DeleteOnClose frees it when it is closed, and the WelcomeForm
 * pointer, a QPointer, then turns null.
 */
#include "ui/shell/SplashWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSysInfo>

QPointer<TWelcomeForm> WelcomeForm;

namespace {

constexpr int kClientWidth = 296;
constexpr int kClientHeight = 253;

QLabel* TitleLabel(QWidget* parent, const QString& text, int pointSize, int top) {
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Times New Roman"), pointSize);
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: #f4f0d8; background: transparent;"));
    label->setWordWrap(true);
    // The height allows two lines of the label's font plus 4 pixels, so a wrapped title keeps its
    // second line; the width leaves 8 pixels on each side.
    label->setGeometry(8, top, kClientWidth - 16, QFontMetrics(font).height() * 2 + 4);
    return label;
}

} // namespace

TWelcomeForm::TWelcomeForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("WelcomeForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kClientWidth, kClientHeight);

    TitleLabel(this, QStringLiteral("Газоанализатор\nДИРОН"), 18, 34);
    TitleLabel(this, QStringLiteral("Версия %1").arg(QCoreApplication::applicationVersion()), 12,
               120);
    TitleLabel(this, QSysInfo::prettyProductName(), 10, 160);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    status_->setTextFormat(Qt::PlainText);
    status_->setStyleSheet(
        QStringLiteral("color: #202020; background: #e8e4d4; padding-left: 3px;"));
    // The status line is one text line plus 6 pixels high, sits flush with the bottom edge and
    // spans the full width.
    const int height = status_->fontMetrics().height() + 6;
    status_->setGeometry(0, kClientHeight - height, kClientWidth, height);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TWelcomeForm::SetStatus(const QString& text) {
    status_->setText(text);
}

QString TWelcomeForm::StatusText() const {
    return status_->text();
}

void TWelcomeForm::paintEvent(QPaintEvent*) {
    // The picture: a dark steel gradient with a faint trace of a mass spectrum.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor(0x1c, 0x33, 0x55));
    gradient.setColorAt(1.0, QColor(0x07, 0x10, 0x1f));
    painter.fillRect(rect(), gradient);
    painter.setPen(QPen(QColor(0x6f, 0xb6, 0xe8, 150), 1.4));
    // The trace's baseline lies 48 pixels above the bottom. Each of the 15 peaks gets an equal
    // slot of (296 - 20) / 15 = 18.4 pixels, with its tip at the slot's centre (the first at x =
    // 19.2) and its foot 3 pixels to either side.
    const int base = height() - 48;
    const int peaks[] = {8, 22, 5, 60, 14, 95, 30, 12, 48, 9, 70, 18, 6, 38, 11};
    QPainterPath path(QPointF(10, base));
    const qreal step = (width() - 20.0) / std::size(peaks);
    for (std::size_t i = 0; i < std::size(peaks); ++i) {
        const qreal x = 10 + step * i + step / 2;
        path.lineTo(x - 3, base);
        path.lineTo(x, base - peaks[i]);
        path.lineTo(x + 3, base);
    }
    path.lineTo(width() - 10, base);
    painter.drawPath(path);
    painter.setPen(QPen(QColor(0xc8, 0xa8, 0x50), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}
