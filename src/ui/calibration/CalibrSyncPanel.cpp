/*
 * Builds the sync-point panel as a grid of captions, four mass spin boxes, two read-only shift
 * fields and a compute button. Row 0 holds the column captions and column 0 the row captions, so
 * each sync point takes one row with its current mass, new mass and shift. ShowShifts turns each
 * point's current and new mass into a shift with SyncPointShift, writes it formatted into that
 * point's field and returns both. The window connects the button and watches the controls from
 * KeyControls.
 */
#include "ui/calibration/CalibrSyncPanel.h"

#include "core/calibration/CalibrAmplitude.h"
#include "core/text/FloatText.h"
#include "ui/widgets/FieldEditors.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kMassWidth = 90;
constexpr int kShiftWidth = 150;

QLineEdit* MakeShift(QWidget* parent, const char* name) {
    // Read-only and shown as 0,0 until ShowShifts first writes a computed value.
    auto* edit = new QLineEdit(QStringLiteral("0,0"), parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(kShiftWidth);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* text) {
    auto* caption = new QLabel(QString::fromUtf8(text), parent);
    caption->setWordWrap(true);
    caption->setAlignment(Qt::AlignCenter);
    return caption;
}

} // namespace

TCalibrSyncPanel::TCalibrSyncPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel12"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);

    // Every mass edit gets the same fixed width, so both point rows line up under their captions.
    auto makeMass = [this](const char* name) {
        QDoubleSpinBox* edit = MakeDoubleEdit(this, name, 0.05, 200, 0.05, 2, 0.05);
        edit->setFixedWidth(kMassWidth);
        return edit;
    };
    startCurrent_ = makeMass("JvSpinEdit1");
    startNew_ = makeMass("JvSpinEdit4");
    endCurrent_ = makeMass("JvSpinEdit2");
    endNew_ = makeMass("JvSpinEdit3");
    startShift_ = MakeShift(this, "JvEdit2");
    endShift_ = MakeShift(this, "JvEdit1");
    computeButton_ = new QPushButton(QStringLiteral("Вычислить"), this);
    computeButton_->setObjectName(QStringLiteral("BitBtn1"));

    layout->addWidget(MakeLabel(this, "Текущее значение"), 0, 1);
    layout->addWidget(MakeLabel(this, "Новое значение"), 0, 2);
    layout->addWidget(MakeLabel(this, "Результирующеесмещение масс"), 0, 3);
    layout->addWidget(MakeLabel(this, "Начальная точка синхронизации"), 1, 0);
    layout->addWidget(MakeLabel(this, "Конечная точка синхронизации"), 2, 0);
    layout->addWidget(startCurrent_, 1, 1);
    layout->addWidget(startNew_, 1, 2);
    layout->addWidget(startShift_, 1, 3);
    layout->addWidget(endCurrent_, 2, 1);
    layout->addWidget(endNew_, 2, 2);
    layout->addWidget(endShift_, 2, 3);
    // The button spans rows 1 and 2 in column 4, centred between the two sync points.
    layout->addWidget(computeButton_, 1, 4, 2, 1, Qt::AlignVCenter);
    // The empty column 5 takes all spare width and keeps the fixed-width controls at the left.
    layout->setColumnStretch(5, 1);
}

std::pair<double, double> TCalibrSyncPanel::ShowShifts() {
    const double startShift = SyncPointShift(startCurrent_->value(), startNew_->value());
    startShift_->setText(FormatGeneral(startShift));
    const double endShift = SyncPointShift(endCurrent_->value(), endNew_->value());
    endShift_->setText(FormatGeneral(endShift));
    return {startShift, endShift};
}

QList<QWidget*> TCalibrSyncPanel::KeyControls() const {
    // The two shift fields are left out because they are read-only.
    return {startCurrent_, startNew_, endCurrent_, endNew_, computeButton_};
}
