/*
 * Shows the gas alarms of a TGasAlarms in a read-only table and offers acknowledge,
 * acknowledge-all and thresholds actions through buttons and shortcuts. Refresh rebuilds the cell
 * texts on every AlarmsChanged: one row per alarm in Alarms() order, then one row per blind level
 * that no alarm covers. Rows waiting for acknowledgement are drawn red and decide whether both
 * acknowledge actions are enabled. Acknowledging passes a row number to TGasAlarms as an alarm
 * index, which matches because alarm rows come first in the same order.
 */
#include "ui/alarms/AlarmListWindow.h"

#include "core/alarms/GasAlarms.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// kColumns is the column count, 6, and has to stay last.
enum Column { kColRaised, kColGas, kColLevel, kColValue, kColState, kColAcknowledged, kColumns };

QString TimeText(const QDateTime& time) {
    // An invalid time gives an empty cell.
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

QString GasText(const QString& gas) {
    if (gas == kTotalGasAlarmName)
        return QStringLiteral("Суммарный газ");
    if (gas == QLatin1String("H2S"))
        return QStringLiteral("H2S (ориентировочно)");
    return gas;
}

// Linear search by gas and level; the pointer points into blind and is valid only while that
// vector is unchanged.
const TBlindLevel* FindBlind(const std::vector<TBlindLevel>& blind, const QString& gas,
                             TAlarmLevel level) {
    for (const TBlindLevel& b : blind) {
        if (b.Gas == gas && b.Level == level)
            return &b;
    }
    return nullptr;
}

// The level and the limit that hides it: "10 ppm < предел 52 ppm".
QString BlindValueText(const TBlindLevel& blind) {
    // The threshold keeps six significant digits and the limit three, both in the default locale:
    // 10 and 52.34 give "10 ppm < предел 52.3 ppm" with the locale's decimal sign.
    return QStringLiteral("%1 ppm < предел %2 ppm")
        .arg(QLocale().toString(blind.Threshold, 'g', 6),
             QLocale().toString(blind.DetectionLimit, 'g', 3));
}

QString ValueText(const TAlarm& alarm) {
    const QString number = QLocale().toString(alarm.Value, 'g', 6);
    // NoData values are seconds; Low and High fall through to the unit chosen by gas: percent for
    // the total gas, ppm for the rest.
    switch (alarm.Level) {
    case TAlarmLevel::NoData:
        return QStringLiteral("%1 с").arg(number);
    case TAlarmLevel::Low:
    case TAlarmLevel::High:
        break;
    }
    return alarm.Gas == kTotalGasAlarmName ? QStringLiteral("%1 %").arg(number)
                                           : QStringLiteral("%1 ppm").arg(number);
}

QAction* MakeAction(QWidget* owner, const char* name, const QString& text,
                    const QKeySequence& shortcut) {
    auto* action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // Added to the owner, so the shortcut works while that window is active.
    owner->addAction(action);
    return action;
}

} // namespace

TAlarmListForm::TAlarmListForm(TGasAlarms& alarms, QWidget* parent)
    : TMidiChildForm(-1, parent), alarms_(alarms), grid_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("AlarmListForm"));
    setWindowTitle(kAlarmListCaption);

    ActionAcknowledge = MakeAction(this, "ActionAcknowledge", QStringLiteral("Квитировать"),
                                   QKeySequence(Qt::Key_F9));
    ActionAcknowledgeAll =
        MakeAction(this, "ActionAcknowledgeAll", QStringLiteral("Квитировать все"),
                   QKeySequence(Qt::SHIFT | Qt::Key_F9));
    ActionThresholds =
        MakeAction(this, "ActionThresholds", QStringLiteral("Пороги..."), QKeySequence());
    connect(ActionAcknowledge, &QAction::triggered, this, &TAlarmListForm::AcknowledgeSelected);
    connect(ActionAcknowledgeAll, &QAction::triggered, &alarms_, &TGasAlarms::AcknowledgeAll);
    connect(ActionThresholds, &QAction::triggered, this, &TAlarmListForm::ThresholdsRequested);

    grid_->setObjectName(QStringLiteral("GridAlarms"));
    grid_->setColumnCount(kColumns);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Возникла"), QStringLiteral("Газ"),
                                      QStringLiteral("Уровень"), QStringLiteral("Значение"),
                                      QStringLiteral("Состояние"), QStringLiteral("Квитирована")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* buttons = new QHBoxLayout;
    for (QAction* action : {ActionAcknowledge, ActionAcknowledgeAll, ActionThresholds}) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        // mid(6) drops the "Action" prefix: ActionAcknowledgeAll gives ButtonAcknowledgeAll.
        button->setObjectName(QStringLiteral("Button") + action->objectName().mid(6));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    connect(&alarms_, &TGasAlarms::AlarmsChanged, this, &TAlarmListForm::Refresh);
    Refresh();
    resize(680, 260);
}

void TAlarmListForm::Refresh() {
    const std::vector<TAlarm>& list = alarms_.Alarms();
    // A level the detection limit makes blind and that has not risen gets a row of its own
    // after the alarms'; an alarm at rest on such a level says so instead of "норма".
    std::vector<QStringList> rows;
    std::vector<bool> loudRows;
    for (const TAlarm& alarm : list) {
        // Only an alarm at rest is checked for blindness; an active or unacknowledged one keeps
        // its own value and state.
        const TBlindLevel* blind = alarm.State == TAlarmState::Normal
                                       ? FindBlind(alarms_.BlindLevels(), alarm.Gas, alarm.Level)
                                       : nullptr;
        // Six cells in Column order; value and state come from the blind level when there is one.
        rows.push_back({TimeText(alarm.Raised), GasText(alarm.Gas), AlarmLevelText(alarm.Level),
                        blind ? BlindValueText(*blind) : ValueText(alarm),
                        blind ? kBlindLevelText : AlarmStateText(alarm.State),
                        TimeText(alarm.Acknowledged)});
        loudRows.push_back(alarm.State == TAlarmState::ActiveUnacknowledged ||
                           alarm.State == TAlarmState::ClearedUnacknowledged);
    }
    for (const TBlindLevel& blind : alarms_.BlindLevels()) {
        // A blind level already shown in an alarm's row is not repeated.
        const bool listed = std::any_of(list.begin(), list.end(), [&blind](const TAlarm& alarm) {
            return alarm.Gas == blind.Gas && alarm.Level == blind.Level;
        });
        if (listed)
            continue;
        rows.push_back({QString(), GasText(blind.Gas), AlarmLevelText(blind.Level),
                        BlindValueText(blind), kBlindLevelText, QString()});
        loudRows.push_back(false);
    }

    // Shrinking the row count drops surplus rows; existing items are reused and only their text
    // and colour are reset.
    grid_->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const QStringList& cells = rows[size_t(row)];
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = grid_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                grid_->setItem(row, column, item);
            }
            item->setText(cells[column]);
            // An empty brush restores the default colour of a row that was red before.
            item->setForeground(loudRows[size_t(row)] ? QBrush(QColor(192, 0, 0)) : QBrush());
        }
    }
    // Both acknowledge actions are disabled when no row waits; blind rows never count.
    const bool any = std::find(loudRows.begin(), loudRows.end(), true) != loudRows.end();
    ActionAcknowledge->setEnabled(any);
    ActionAcknowledgeAll->setEnabled(any);
}

void TAlarmListForm::AcknowledgeSelected() {
    int row = grid_->currentRow();
    if (row < 0) {
        // Nothing selected: the first alarm that waits for it.
        const std::vector<TAlarm>& list = alarms_.Alarms();
        // Stops at the first match, because the loop condition checks row < 0.
        for (int i = 0; i < int(list.size()) && row < 0; ++i) {
            if (list[size_t(i)].State == TAlarmState::ActiveUnacknowledged ||
                list[size_t(i)].State == TAlarmState::ClearedUnacknowledged)
                row = i;
        }
    }
    if (row >= 0)
        alarms_.Acknowledge(row);
}
