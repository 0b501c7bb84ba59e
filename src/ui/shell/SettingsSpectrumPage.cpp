/*
 * Builds the spectrum chart's axis page and applies its controls to the chart. Each axis has a
 * pair of bound edits, applied when Enter is pressed, and an automatic-scaling box that greys
 * those edits out. The intensity axis also has a logarithm box that first lifts its bounds above
 * zero. Every apply step checks settingsReady_ and that a chart is set, then holds ChartLock while
 * it reads the edits and calls the chart, so checking and writing the bounds happen together.
 */
#include "ui/shell/SettingsWindow.h"

#include "core/message/MessageService.h"
#include "core/spectrum/ChartLock.h"
#include "core/spectrum/SpectrumAxes.h"
#include "core/text/FloatText.h"
#include "ui/shell/SettingsPageParts.h"
#include "ui/windowbase/Hint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>

// The page "График спектра": the bounds, the automatic scaling and the logarithm of the
// spectrum chart's axes.

namespace {

// The smallest intensity bound used once the logarithmic axis is involved; FormatGeneral also
// turns it into the text placed in Edit3.
constexpr double kLogMinimum = 0.00001;

const QString kBoundsCaption = QStringLiteral("Ошибка границ");
const QString kIntensityBoundsText =
    QStringLiteral("Максимальное значение оси У должно \nбыть больше минимального значения.");
const QString kMassBoundsText =
    QStringLiteral("Максимальное значение оси X должно \nбыть больше минимального значения.");

// A bound as the operator typed it: the locale's decimal form, or else the point form.
bool ReadBound(const QLineEdit* edit, double& value) {
    // The text is trimmed first. In a locale with a decimal comma, "0,5" is read through that
    // locale and "0.5" through the C-locale fallback; both give 0.5. Empty text fails both
    // readings and returns false.
    const QString text = edit->text().trimmed();
    bool ok = false;
    value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok;
}

// Bound edits are a fixed 69 by 19 pixels, bold, and show the given hint.
QLineEdit* BoundEdit(const char* name, const QString& text, const QString& hint, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedSize(69, 19);
    QFont font = edit->font();
    font.setBold(true);
    edit->setFont(font);
    SetHint(edit, hint);
    return edit;
}

} // namespace

QWidget* TSetupMidiChildForm::BuildSpectrumPage() {
    // Builds one axis box: the check boxes one per row, spanning both columns, then the "Максимум"
    // and "Минимум" captions above the maximum and minimum edits. The widgets come in without a
    // parent; the box and its layout adopt them.
    auto axisGroup = [](const QString& caption, QList<QWidget*> boxes, QLineEdit* maximum,
                        QLineEdit* minimum) {
        auto* group = new QGroupBox(caption);
        auto* layout = new QGridLayout(group);
        layout->setContentsMargins(4, 2, 4, 4);
        layout->setSpacing(2);
        int row = 0;
        for (QWidget* box : boxes) {
            box->setParent(group);
            layout->addWidget(box, row++, 0, 1, 2);
        }
        layout->addWidget(SettingsCaption(QStringLiteral("Максимум"), group), row, 0);
        layout->addWidget(SettingsCaption(QStringLiteral("Минимум "), group), row, 1);
        layout->addWidget(maximum, row + 1, 0);
        layout->addWidget(minimum, row + 1, 1);
        return group;
    };
    JvgCheckBox4 =
        SettingsCheckBox("JvgCheckBox4", QStringLiteral("Автомасштабирование"), false,
                         QStringLiteral("Установите галочку для автоматического задания границ "
                                        "оси Y (интенсивности)."),
                         nullptr);
    JvgCheckBox3 = SettingsCheckBox("JvgCheckBox3", QStringLiteral("Логарифм"), false,
                                    SettingsLogHint(), nullptr);
    // Edit4 and Edit3 are the intensity maximum and minimum (starting at 1 and 0). Edit1 and Edit2
    // are the mass maximum and minimum.
    Edit4 = BoundEdit("Edit4", QStringLiteral("1"),
                      QStringLiteral("Установите максимальное значение шкалы Y (интенсивности) и "
                                     "нажмите клавишу 'Enter'."),
                      nullptr);
    Edit3 = BoundEdit("Edit3", QStringLiteral("0"),
                      QStringLiteral("Установите минимальное значение шкалы Y (интенсивности) и "
                                     "нажмите клавишу 'Enter'."),
                      nullptr);
    JvgCheckBox1 =
        SettingsCheckBox("JvgCheckBox1", QStringLiteral("Автомасштабирование"), false,
                         QStringLiteral("Установите галочку для автоматического задания границ "
                                        "оси X (масс)."),
                         nullptr);
    Edit1 = BoundEdit("Edit1", QStringLiteral("1"),
                      QStringLiteral("Установите максимальное значение шкалы X (масс) и нажмите "
                                     "клавишу 'Enter'."),
                      nullptr);
    Edit2 = BoundEdit("Edit2", QStringLiteral("0"),
                      QStringLiteral("Установите минимальное значение шкалы X (масс) и нажмите "
                                     "клавишу 'Enter'."),
                      nullptr);

    connect(JvgCheckBox4, &QCheckBox::toggled, this, &TSetupMidiChildForm::JvgCheckBox4Click);
    connect(JvgCheckBox3, &QCheckBox::toggled, this, &TSetupMidiChildForm::JvgCheckBox3Click);
    connect(JvgCheckBox1, &QCheckBox::toggled, this, &TSetupMidiChildForm::JvgCheckBox1Click);
    // Enter in either intensity edit applies both intensity bounds together; the same holds for
    // the mass edits below.
    for (QLineEdit* edit : {Edit3, Edit4})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (settingsReady_)
                ApplyIntensityBounds();
        });
    for (QLineEdit* edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::returnPressed, this, [this] {
            if (settingsReady_)
                ApplyMassBounds();
        });

    return SettingsPageOf(
        {axisGroup(QStringLiteral("Ось интенсивности"), {JvgCheckBox4, JvgCheckBox3}, Edit4, Edit3),
         axisGroup(QStringLiteral("Ось масс"), {JvgCheckBox1}, Edit1, Edit2)});
}

// ---- spectrum axes ----

void TSetupMidiChildForm::SetBoundEditsActive(QLineEdit* a, QLineEdit* b, bool active) {
    // Inactive edits are disabled and also take the palette's button colour as their background,
    // so they look greyed out; active edits get a white background.
    for (QLineEdit* edit : {a, b}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base,
                         active ? QColor(Qt::white) : palette.color(QPalette::Button));
        edit->setPalette(palette);
        edit->setEnabled(active);
    }
}

// The edits are re-enabled first, since fixed bounds come from them. Both values must then parse,
// and the minimum may not exceed the maximum. Equal bounds such as 5 and 5 pass. A minimum of 5
// with a maximum of 3 shows the message and leaves the chart untouched. Callers hold ChartLock and
// have already checked spectrumChart_.
void TSetupMidiChildForm::ApplySpectrumBounds(QLineEdit* minimumEdit, QLineEdit* maximumEdit,
                                              bool intensity) {
    SetBoundEditsActive(minimumEdit, maximumEdit, true);
    double minimum = 0, maximum = 0;
    const bool numbers = ReadBound(minimumEdit, minimum) && ReadBound(maximumEdit, maximum);
    if (!numbers || minimum > maximum) {
        ShowInformation(kBoundsCaption, intensity ? kIntensityBoundsText : kMassBoundsText);
        return;
    }
    if (intensity)
        spectrumChart_->SetIntensityBounds(minimum, maximum);
    else
        spectrumChart_->SetMassBounds(minimum, maximum);
}

void TSetupMidiChildForm::ApplyIntensityBounds() {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    ApplySpectrumBounds(Edit3, Edit4, true);
}

void TSetupMidiChildForm::ApplyMassBounds() {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    ApplySpectrumBounds(Edit2, Edit1, false);
}

// Handles one axis, chosen by intensity. When automatic scaling is switched on, the edits are
// greyed out and the chart's auto-scale is set. When it is switched off, the auto-scale is cleared
// and the edits' values are applied at once as fixed bounds; unreadable text shows the message and
// sets no bounds.
void TSetupMidiChildForm::ApplyAutoScale(bool intensity) {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    QLineEdit* minimum = intensity ? Edit3 : Edit2;
    QLineEdit* maximum = intensity ? Edit4 : Edit1;
    // Automatic bounds grey the bound edits out; fixed bounds are read from them again.
    const bool on = (intensity ? JvgCheckBox4 : JvgCheckBox1)->isChecked();
    // Only switching on greys the edits here; switching off re-enables them through
    // ApplySpectrumBounds.
    if (on)
        SetBoundEditsActive(minimum, maximum, false);
    if (intensity)
        spectrumChart_->SetIntensityAutoScale(on);
    else
        spectrumChart_->SetMassAutoScale(on);
    if (!on)
        ApplySpectrumBounds(minimum, maximum, intensity);
}

void TSetupMidiChildForm::JvgCheckBox4Click() {
    ApplyAutoScale(true);
}

void TSetupMidiChildForm::JvgCheckBox1Click() {
    ApplyAutoScale(false);
}

// The bound fix below runs whether the box is being checked or cleared.
void TSetupMidiChildForm::JvgCheckBox3Click() {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    TSpectrumAxes& chart = *spectrumChart_;
    // A logarithmic axis needs bounds above zero.
    const QString tiny = FormatGeneral(kLogMinimum);
    // Case one: neither bound is above zero, for example 0 and -2. Both the chart and the edits
    // are reset to 0.00001 … 1, and the next check then no longer applies.
    if (!(chart.IntensityMaximum() > 0) && !(chart.IntensityMinimum() > 0)) {
        Edit4->setText(QStringLiteral("1"));
        Edit3->setText(tiny);
        chart.SetIntensityBounds(kLogMinimum, 1.0);
    }
    // Case two: only the minimum is negative, for example -3 … 10. The minimum becomes 0.00001 and
    // the maximum 10 is kept.
    if (chart.IntensityMinimum() < 0) {
        Edit3->setText(tiny);
        chart.SetIntensityBounds(kLogMinimum, chart.IntensityMaximum());
    }
    // The logarithm flag goes to the chart only after any lifting of the bounds.
    chart.SetIntensityLogarithmic(JvgCheckBox3->isChecked());
}
