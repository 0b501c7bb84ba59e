/*
 * Edits the alarm thresholds: a grid of low and high ppm levels for each gas of AlarmGasNames, a
 * total gas high level in percent and a no-data time in seconds. The constructor builds the
 * editors and fills them from the thresholds file. SetThresholds and Thresholds convert between a
 * TAlarmThresholds and the editors, with zero meaning off. Apply saves the edited thresholds to
 * the form file and emits Applied with them.
 */
#include "ui/alarms/AlarmSettingsPage.h"

#include "core/alarms/AlarmThresholdsFile.h"
#include "core/message/MessageService.h"
#include "ui/windowbase/Hint.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

const QString kCaption = QStringLiteral("Пороги тревог");
const QString kOff = QStringLiteral("выкл.");

// The minimum 0 shows as "выкл.", so zero is the off value; setValue clamps anything outside 0 ...
// maximum and rounds to decimals.
QDoubleSpinBox* LevelSpin(QWidget* parent, double maximum, int decimals) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setRange(0.0, maximum);
    spin->setDecimals(decimals);
    spin->setSpecialValueText(kOff);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setFrame(false);
    return spin;
}

} // namespace

TAlarmSettingsPage::TAlarmSettingsPage(QString formFile, QWidget* parent)
    : QWidget(parent), formFile_(std::move(formFile)), grid_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("AlarmSettingsPage"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(2);

    const QStringList gases = AlarmGasNames();
    grid_->setObjectName(QStringLiteral("GridThresholds"));
    grid_->setColumnCount(2);
    grid_->setRowCount(int(gases.size()));
    grid_->setHorizontalHeaderLabels({QStringLiteral("Нижний"), QStringLiteral("Верхний")});
    grid_->setVerticalHeaderLabels(gases);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Row order follows AlarmGasNames; SetThresholds and Thresholds rely on the same order to
    // match rows with gases.
    for (int row = 0; row < gases.size(); ++row) {
        grid_->setCellWidget(row, 0, LevelSpin(grid_, 1e6, 1));
        grid_->setCellWidget(row, 1, LevelSpin(grid_, 1e6, 1));
    }
    const int h2s = int(gases.indexOf(QStringLiteral("H2S")));
    // The asterisk points to the H2S note added below.
    if (h2s >= 0)
        grid_->verticalHeaderItem(h2s)->setText(QStringLiteral("H2S*"));
    SetHint(grid_, QStringLiteral("Уровни тревог по газам, ppm: тревога, когда концентрация "
                                  "достигает уровня; \"выкл.\" - уровня нет."));
    layout->addWidget(grid_, 0, 0, 1, 2);

    totalGas_ = LevelSpin(this, 100.0, 2);
    totalGas_->setObjectName(QStringLiteral("EditTotalGasHigh"));
    totalGas_->setFrame(true);
    totalGas_->setSuffix(QStringLiteral(" %"));
    layout->addWidget(new QLabel(QStringLiteral("Сумм. газ"), this), 1, 0);
    layout->addWidget(totalGas_, 1, 1);
    SetHint(totalGas_, QStringLiteral("Верхний уровень суммарного газа C1...nC5, %."));

    noData_ = new QSpinBox(this);
    noData_->setObjectName(QStringLiteral("EditNoDataSeconds"));
    noData_->setRange(0, 3600);
    noData_->setSpecialValueText(kOff);
    noData_->setSuffix(QStringLiteral(" с"));
    layout->addWidget(new QLabel(QStringLiteral("Нет данных"), this), 2, 0);
    layout->addWidget(noData_, 2, 1);
    SetHint(noData_, QStringLiteral("Тревога, когда за это время каротажа не пришло ни одного "
                                    "цикла с новыми данными (и при потере связи)."));

    auto* note = new QLabel(
        QStringLiteral("* H2S ориентировочно: воздух сам по себе даёт на его пике около 650 ppm."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note, 3, 0, 1, 2);

    apply_ = new QPushButton(QStringLiteral("Применить "), this);
    apply_->setObjectName(QStringLiteral("AlarmsApply"));
    SetHint(apply_, QStringLiteral("Сохранить пороги тревог и применить их сразу."));
    layout->addWidget(apply_, 4, 0, 1, 2);
    connect(apply_, &QPushButton::clicked, this, &TAlarmSettingsPage::Apply);
    // Only the grid row stretches; the editors and note keep their height.
    layout->setRowStretch(0, 1);

    SetThresholds(LoadAlarmThresholds(formFile_));
}

QDoubleSpinBox* TAlarmSettingsPage::LevelEdit(int row, bool high) const {
    // Every cell got a QDoubleSpinBox in the constructor, so for rows inside the grid the cast
    // yields it.
    return qobject_cast<QDoubleSpinBox*>(grid_->cellWidget(row, high ? 1 : 0));
}

void TAlarmSettingsPage::SetThresholds(const TAlarmThresholds& thresholds) {
    // Kept so Thresholds can carry over the fields these editors do not show.
    base_ = thresholds;
    const QStringList gases = AlarmGasNames();
    for (int row = 0; row < gases.size(); ++row) {
        const auto it = thresholds.Gases.find(gases[row]);
        const TGasAlarmLevels levels =
            it != thresholds.Gases.end() ? it->second : TGasAlarmLevels{};
        LevelEdit(row, false)->setValue(levels.LowPpm);
        LevelEdit(row, true)->setValue(levels.HighPpm);
    }
    totalGas_->setValue(thresholds.TotalGasHighPercent);
    noData_->setValue(thresholds.NoDataSeconds);
}

TAlarmThresholds TAlarmSettingsPage::Thresholds() const {
    // Starts from base_ so fields outside this page survive; the gas map is rebuilt from the rows.
    TAlarmThresholds t = base_;
    t.Gases.clear();
    const QStringList gases = AlarmGasNames();
    for (int row = 0; row < gases.size(); ++row) {
        const TGasAlarmLevels levels{LevelEdit(row, false)->value(), LevelEdit(row, true)->value()};
        // A gas with both levels off is left out of the map: 0 and 0 drop the row, while 0 and 50
        // keep it.
        if (levels.LowPpm > 0.0 || levels.HighPpm > 0.0)
            t.Gases[gases[row]] = levels;
    }
    t.TotalGasHighPercent = totalGas_->value();
    t.NoDataSeconds = noData_->value();
    return t;
}

void TAlarmSettingsPage::Apply() {
    const TAlarmThresholds t = Thresholds();
    // base_ is updated and Applied is emitted even when saving fails, so receivers still get the
    // new thresholds after the warning.
    base_ = t;
    if (!SaveAlarmThresholds(formFile_, t))
        ShowWarning(kCaption, QStringLiteral("Не удалось сохранить пороги в файл %1.")
                                  .arg(QDir::toNativeSeparators(formFile_)));
    emit Applied(t);
}
