/*
 * Builds the logging chart's settings page and carries its controls' changes to the logging chart.
 * The span combo, the logarithm box and the Apply button each hold the chart's own lock while they
 * change it, so no change overlaps other holders of that lock. The update period, the point count
 * and the processing box are not sent anywhere from this page; CarTimeOutMs and
 * LoggingCycleSettings read them later. Every handler does nothing while no logging chart is set.
 * The logarithm box and Apply also wait for settingsReady_, which ApplyAllSettings sets.
 */
#include "ui/shell/SettingsWindow.h"

#include "core/logging/KarotChartAxes.h"
#include "core/logging/KarotSpan.h"
#include "ui/shell/SettingsPageParts.h"
#include "ui/windowbase/Hint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The page "График каротажа": the logging chart's span and horizontal axis, the cycle's period
// and its processing.

QWidget* TSetupMidiChildForm::BuildKarotChartPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);

    auto* spanGroup = new QGroupBox(QStringLiteral("Размах шкалы Y"), page);
    auto* spanLayout = new QVBoxLayout(spanGroup);
    spanLayout->setContentsMargins(4, 2, 4, 4);
    Yaxis = new QComboBox(spanGroup);
    Yaxis->setObjectName(QStringLiteral("Yaxis"));
    // The chosen index is passed unchanged to SetKarotSpan and ApplyKarotPercentAxis, so it counts
    // positions in the KarotSpanItems list.
    Yaxis->addItems(KarotSpanItems());
    Yaxis->setCurrentIndex(0);
    SetHint(Yaxis, QStringLiteral("Размер видимой области оси Y"));
    // YaxisChange, unlike the other handlers on this page, does not wait for settingsReady_; it
    // only needs a logging chart.
    connect(Yaxis, &QComboBox::currentIndexChanged, this, &TSetupMidiChildForm::YaxisChange);
    spanLayout->addWidget(Yaxis);
    layout->addWidget(spanGroup);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    CarTimeOut = new QSpinBox(page);
    CarTimeOut->setObjectName(QStringLiteral("CarTimeOut"));
    // The period is in milliseconds: 1000 to 60000 in steps of 1000, starting at 3000.
    // CarTimeOutMs returns it as is.
    CarTimeOut->setRange(1000, 60000);
    CarTimeOut->setSingleStep(1000);
    CarTimeOut->setValue(3000);
    // The period changes when the operator confirms it, not at every digit typed.
    CarTimeOut->setKeyboardTracking(false);
    SetHint(CarTimeOut, QStringLiteral("Левая граница оси X"));
    connect(CarTimeOut, &QSpinBox::valueChanged, this, &TSetupMidiChildForm::CarTimeOutChanged);
    grid->addWidget(SettingsCaption(QStringLiteral("Обновление, мс "), page), 0, 0);
    grid->addWidget(CarTimeOut, 0, 1);

    CarPoint = new QSpinBox(page);
    CarPoint->setObjectName(QStringLiteral("CarPoint"));
    // From the start value of 5, steps of 2 keep the arrows on odd counts (3, 5, … 15). An even
    // value can still be typed in.
    CarPoint->setRange(3, 15);
    CarPoint->setSingleStep(2);
    CarPoint->setValue(5);
    SetHint(CarPoint, QStringLiteral("Левая граница оси X"));
    grid->addWidget(SettingsCaption(QStringLiteral("Точек в массиве"), page), 1, 0);
    grid->addWidget(CarPoint, 1, 1);
    layout->addLayout(grid);

    // Checked by default; LoggingCycleSettings copies its state into CarMajor.
    CarMajor = SettingsCheckBox("CarMajor", QStringLiteral("Обработка"), true, QString(), page);
    layout->addWidget(CarMajor);

    auto* scaleGroup = new QGroupBox(QStringLiteral("Шкала Х (процент)"), page);
    auto* scale = new QGridLayout(scaleGroup);
    scale->setContentsMargins(4, 2, 4, 4);
    scale->setSpacing(2);
    // Makes one bound spin box with five decimals and a floor of 0.0001, so neither bound can be
    // zero or below. One step is 0.0001.
    auto bound = [&](const char* name, double maximum, double value, const QString& hint) {
        auto* spin = new QDoubleSpinBox(scaleGroup);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setDecimals(5);
        spin->setRange(0.0001, maximum);
        spin->setSingleStep(0.0001);
        spin->setValue(value);
        SetHint(spin, hint);
        return spin;
    };
    // Xmax ranges from 0.0001 to 100000 and Xmin from 0.0001 to 100. The two values go to the
    // chart as they stand.
    Xmax = bound("Xmax", 100000.0, 100.0, QStringLiteral("Правая граница оси X"));
    Xmin = bound("Xmin", 100.0, 0.0001, QStringLiteral("Левая граница оси X"));
    scale->addWidget(SettingsCaption(QStringLiteral("Максимум "), scaleGroup), 0, 0);
    scale->addWidget(Xmax, 0, 1);
    scale->addWidget(SettingsCaption(QStringLiteral("Минимум "), scaleGroup), 1, 0);
    scale->addWidget(Xmin, 1, 1);
    layout->addWidget(scaleGroup);

    JvXPCheckbox1 = SettingsCheckBox("JvXPCheckbox1", QStringLiteral("Логарифмирование"), false,
                                     SettingsLogHint(), page);
    JvXPCheckbox3 = SettingsCheckBox("JvXPCheckbox3", QStringLiteral("Интенсивность по оси Х"),
                                     false, SettingsLogHint(), page);
    // Both boxes trigger JvXPCheckbox1Click, which reads only JvXPCheckbox1. JvXPCheckbox3's state
    // is taken by LoggingCycleSettings.
    for (QCheckBox* box : {JvXPCheckbox1, JvXPCheckbox3}) {
        connect(box, &QCheckBox::toggled, this, &TSetupMidiChildForm::JvXPCheckbox1Click);
        layout->addWidget(box);
    }

    ApplyKarotButton = new QPushButton(QStringLiteral("Применить "), page);
    ApplyKarotButton->setObjectName(QStringLiteral("ApplyKarotButton"));
    SetHint(ApplyKarotButton, QStringLiteral("Проинициализировать и загрузить текущий массовый "
                                             "диапазон масс в ДИРОН и запустить каротаж."));
    connect(ApplyKarotButton, &QPushButton::clicked, this, &TSetupMidiChildForm::ApplyKarotAxis);
    layout->addWidget(ApplyKarotButton);
    layout->addStretch(1);
    return page;
}

// ---- logging chart ----

void TSetupMidiChildForm::YaxisChange() {
    // Does nothing until SetLoggingChart has handed over a chart.
    if (!loggingChart_)
        return;
    // The lock is held until the function returns, so the span changes under the chart's lock.
    QMutexLocker lock(&loggingChart_->KarotChartLock());
    loggingChart_->SetKarotSpan(Yaxis->currentIndex());
}

void TSetupMidiChildForm::JvXPCheckbox1Click() {
    if (!settingsReady_ || !loggingChart_)
        return;
    QMutexLocker lock(&loggingChart_->KarotChartLock());
    loggingChart_->SetPercentLogarithmic(JvXPCheckbox1->isChecked());
}

// Both settingsReady_ and a chart are required. After TakeTypedValues, the span index, the
// logarithm flag and both bounds are handed over in one call under the chart lock; the bounds are
// narrowed from double to float.
void TSetupMidiChildForm::ApplyKarotAxis() {
    if (!settingsReady_ || !loggingChart_)
        return;
    TakeTypedValues();
    QMutexLocker lock(&loggingChart_->KarotChartLock());
    loggingChart_->ApplyKarotPercentAxis(Yaxis->currentIndex(), JvXPCheckbox1->isChecked(),
                                         float(Xmin->value()), float(Xmax->value()));
}
