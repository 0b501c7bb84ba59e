/*
 * Builds a dialog for editing alarm thresholds and reads the edits back. It shows one table row
 * per gas of AlarmGasNames, each with a low and a high spin box, plus spin boxes for total gas and
 * the no-data time, all seeded from the thresholds passed in. OK and Cancel only close the dialog;
 * the caller then calls Thresholds(). Thresholds() starts from a copy of the passed-in thresholds,
 * so any field the dialog does not show keeps its original value.
 */
#include "ui/alarms/AlarmThresholdsDialog.h"

#include "core/alarms/AlarmThresholdsFile.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Range and decimals are set before the value so the value is not clamped or rounded by
// QDoubleSpinBox's default range of 0 to 99.99 with two decimals. For example, 650 set first would
// become 99.99. At 0, the special value text replaces the number, so 0 reads as off.
QDoubleSpinBox* LevelSpin(double value, double maximum, int decimals) {
    auto* spin = new QDoubleSpinBox;
    spin->setRange(0.0, maximum);
    spin->setDecimals(decimals);
    spin->setValue(value);
    spin->setSpecialValueText(QStringLiteral("выкл."));
    return spin;
}

} // namespace

TAlarmThresholdsDialog::TAlarmThresholdsDialog(const TAlarmThresholds& thresholds, QWidget* parent)
    : QDialog(parent), base_(thresholds), grid_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("AlarmThresholdsDialog"));
    setWindowTitle(QStringLiteral("Пороги тревог"));

    // Rows follow the order of AlarmGasNames, and LevelEdit and Thresholds map rows back to gases
    // by the same order.
    const QStringList gases = AlarmGasNames();
    grid_->setObjectName(QStringLiteral("GridThresholds"));
    grid_->setColumnCount(2);
    grid_->setRowCount(int(gases.size()));
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("Нижний, ppm"), QStringLiteral("Верхний, ppm")});
    QStringList rowNames;
    for (int row = 0; row < gases.size(); ++row) {
        const QString& gas = gases[row];
        const auto it = thresholds.Gases.find(gas);
        // A gas missing from the map shows the default-constructed TGasAlarmLevels.
        const TGasAlarmLevels levels =
            it != thresholds.Gases.end() ? it->second : TGasAlarmLevels{};
        grid_->setCellWidget(row, 0, LevelSpin(levels.LowPpm, 1e6, 1));
        grid_->setCellWidget(row, 1, LevelSpin(levels.HighPpm, 1e6, 1));
        // Only the row label gets the advisory suffix; Thresholds takes the key from
        // AlarmGasNames, so the gas is still stored as "H2S".
        rowNames.append(gas == QLatin1String("H2S") ? QStringLiteral("H2S (ориентировочно)") : gas);
    }
    grid_->setVerticalHeaderLabels(rowNames);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    // Total gas is limited to 0 to 100 % with two decimals, and 0 shows as off.
    totalGas_ = LevelSpin(thresholds.TotalGasHighPercent, 100.0, 2);
    totalGas_->setObjectName(QStringLiteral("EditTotalGasHigh"));
    noData_ = new QSpinBox(this);
    noData_->setObjectName(QStringLiteral("EditNoDataSeconds"));
    noData_->setRange(0, 3600);
    noData_->setSpecialValueText(QStringLiteral("выкл."));
    // The range is set first, so stored times up to 3600 s are not clamped by QSpinBox's default
    // maximum of 99.
    noData_->setValue(thresholds.NoDataSeconds);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Суммарный газ, верхний, %:"), totalGas_);
    form->addRow(QStringLiteral("Нет данных, с:"), noData_);

    auto* note = new QLabel(
        QStringLiteral("H2S ориентировочно: воздух сам по себе даёт на его пике около 650 ppm."),
        this);
    note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Accept and reject only close the dialog; nothing is written or emitted here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    resize(380, 520);
}

QDoubleSpinBox* TAlarmThresholdsDialog::LevelEdit(int row, bool high) const {
    // Column 1 holds the high level and column 0 the low. A row without a cell widget yields null.
    return qobject_cast<QDoubleSpinBox*>(grid_->cellWidget(row, high ? 1 : 0));
}

TAlarmThresholds TAlarmThresholdsDialog::Thresholds() const {
    TAlarmThresholds t = base_;
    // Gases are rebuilt from the table, so gases in base_ that are not listed in AlarmGasNames are
    // dropped. A gas whose low and high are both 0 gets no entry; low 0 with high 50 is kept.
    t.Gases.clear();
    const QStringList gases = AlarmGasNames();
    for (int row = 0; row < gases.size(); ++row) {
        // Braced in the order low, then high, matching the columns.
        const TGasAlarmLevels levels{LevelEdit(row, false)->value(), LevelEdit(row, true)->value()};
        if (levels.LowPpm > 0.0 || levels.HighPpm > 0.0)
            t.Gases[gases[row]] = levels;
    }
    t.TotalGasHighPercent = totalGas_->value();
    t.NoDataSeconds = noData_->value();
    return t;
}
