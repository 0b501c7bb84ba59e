/*
 * Shows the power supplies in a grid, lets the operator set one channel's code with a slider, and
 * queues on-off switches and channel writes on the device link. Construction loads the settings
 * into the shared power model, fills the grid, and starts the polling and a one-second timer. Each
 * tick mirrors the readings into the grid's read column and the main window's status panels.
 * Choosing a row reloads the settings from the file and re-ranges the slider for that channel.
 * Slider moves change only the model until the button triggers the channel's write and saves the
 * settings. Queued commands report back through QPointer-guarded callbacks that switch their
 * action back on and count pending writes.
 */
#include "ui/power/PowerWindow.h"

#include "core/power/PowerCommands.h"
#include "core/power/PowerPolling.h"
#include "core/shell/Instrument.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kFormWidth = 312;
constexpr int kFormHeight = 315;
constexpr int kRowHeight = 17;
// Widths of the name, unit, set and read columns; FitUnitColumn may shift width from the first to
// the second.
constexpr std::array<int, TPowerMidiChildForm::kGridColumns> kColumnWidths = {133, 36, 61, 61};
constexpr int kUpdateIntervalMs = 1000;
// Wide enough for any channel's codes, so that new limits can be set in any order.
constexpr int kNeutralSliderLimit = 10000;

TPowerChannel ChannelOfRow(int row) {
    // The row is clamped into 1 to the channel count and then made zero-based. Example: row 1
    // gives index 0, and row 0 or any larger row maps to the first or last channel.
    return kPowerGridChannels[size_t(qBound(1, row, int(kPowerGridChannels.size())) - 1)];
}

bool IsEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TPowerMidiChildForm::TPowerMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                                         QWidget* parent)
    : TMidiChildForm(kSettingsPage, parent), power_(instrument.Power), link_(instrument.Link),
      status_(status) {
    setObjectName(QStringLiteral("PowerMidiChildForm"));
    setWindowTitle(u"Блок питания"_qs);
    BuildLayout();
    BuildActions();

    // The settings are loaded before FillGrid, so the set column and the slider show the file's
    // values.
    LoadPowerSettings(power_);
    selectedRow_ = 1;
    FillGrid();
    FitUnitColumn();
    {
        // Blocked, so making row 1 current does not call GridRowSelected, which would reload the
        // file and refill the grid a second time.
        const QSignalBlocker blocker(grid_);
        grid_->setCurrentCell(selectedRow_, 0);
    }

    // The first query goes out a pause after the window is up, from the main loop.
    polling_ = std::make_unique<TPowerPolling>(link_);
    polling_->Start();
    updateTimer_->start();
}

TPowerMidiChildForm::~TPowerMidiChildForm() {
    updateTimer_->stop();
    polling_->Stop();
}

void TPowerMidiChildForm::Shutdown() {
    polling_->Stop();
}

TPowerChannel TPowerMidiChildForm::SelectedChannel() const {
    return ChannelOfRow(selectedRow_);
}

void TPowerMidiChildForm::BuildLayout() {
    setFixedSize(kFormWidth, kFormHeight);

    grid_ = new QTableWidget(kGridRows, kGridColumns, this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    for (int c = 0; c < kGridColumns; ++c)
        grid_->setColumnWidth(c, kColumnWidths[size_t(c)]);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setWordWrap(false);

    const QPalette pal = palette();
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            // Header cells cannot be enabled or selected. The header row and the name and unit
            // columns get the button background; the set and read cells of data rows keep the
            // default one.
            if (r == 0) {
                // The header row cannot be selected; it keeps the normal text colour.
                item->setFlags(Qt::NoItemFlags);
                item->setForeground(pal.brush(QPalette::Active, QPalette::ButtonText));
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            if (r == 0 || c < 2)
                item->setBackground(pal.brush(QPalette::Button));
            grid_->setItem(r, c, item);
        }
    }
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                // Row 0 and a change of column within the same row are ignored, so the settings
                // are reloaded only when a different channel row is chosen.
                if (row >= 1 && row != previousRow)
                    GridRowSelected(row);
            });
    // The grid and the slider are both filtered so that Enter can move between them and the write;
    // see eventFilter.
    grid_->installEventFilter(this);

    parametrName_ = new QGroupBox(u"Изменение выбранного параметра"_qs, this);
    parametrName_->setObjectName(QStringLiteral("ParametrName"));
    mimimum_ = new QLabel(parametrName_);
    mimimum_->setObjectName(QStringLiteral("mimimum"));
    maximum_ = new QLabel(parametrName_);
    maximum_->setObjectName(QStringLiteral("maximum"));
    maximum_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scroll_ = new QSlider(Qt::Horizontal, parametrName_);
    scroll_->setObjectName(QStringLiteral("Scroll"));
    scroll_->setSingleStep(1);
    scroll_->setFocusPolicy(Qt::StrongFocus);
    // valueChanged also fires while SetupSlider re-ranges the slider; sliderReady_ keeps those
    // changes out of the model.
    connect(scroll_, &QSlider::valueChanged, this, &TPowerMidiChildForm::ScrollChanged);
    scroll_->installEventFilter(this);

    auto* captions = new QHBoxLayout;
    captions->addWidget(mimimum_);
    captions->addStretch();
    captions->addWidget(maximum_);
    auto* groupLayout = new QVBoxLayout(parametrName_);
    groupLayout->setContentsMargins(6, 2, 6, 4);
    groupLayout->setSpacing(2);
    groupLayout->addLayout(captions);
    groupLayout->addWidget(scroll_);

    botton_ = new QPushButton(u"Изменить "_qs, this);
    botton_->setObjectName(QStringLiteral("Botton"));
    connect(botton_, &QPushButton::clicked, this, &TPowerMidiChildForm::BottonClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(grid_);
    layout->addWidget(parametrName_, 1);
    layout->addWidget(botton_);

    updateTimer_ = new QTimer(this);
    updateTimer_->setObjectName(QStringLiteral("UpdateTimer"));
    updateTimer_->setInterval(kUpdateIntervalMs);
    connect(updateTimer_, &QTimer::timeout, this, &TPowerMidiChildForm::UpdateTimerTimer);
}

void TPowerMidiChildForm::BuildActions() {
    auto makeAction = [this](const char* name, const QString& caption, const QString& hint,
                             const char* category) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(hint);
        action->setStatusTip(hint);
        // The "category" property groups the actions as "OnOff" or "Write"; the hint serves as
        // both the tooltip and the status tip.
        action->setProperty("category", QString::fromLatin1(category));
        addAction(action);
        return action;
    };

    actionOn_ = makeAction("ActionOn", u"Включить"_qs, u"Включить все блоки"_qs, "OnOff");
    actionOff_ = makeAction("ActionOff", u"Отключить"_qs, u"Выключить все блоки"_qs, "OnOff");
    actionNakalOn_ =
        makeAction("ActionNakalOn", u"Включить "_qs, u"Включить накал катода."_qs, "OnOff");
    actionNakalOff_ =
        makeAction("ActionNakalOff", u"Отключить"_qs, u"Отключить накал катода."_qs, "OnOff");
    connect(actionOn_, &QAction::triggered, this, &TPowerMidiChildForm::ActionOnExecute);
    // Off and both filament switches share SwitchActionExecute, with the switch passed as an int;
    // On has its own path because it also writes the values.
    connect(actionOff_, &QAction::triggered, this,
            [this] { SwitchActionExecute(actionOff_, int(TPowerSwitch::AllOff)); });
    connect(actionNakalOn_, &QAction::triggered, this,
            [this] { SwitchActionExecute(actionNakalOn_, int(TPowerSwitch::NakalOn)); });
    connect(actionNakalOff_, &QAction::triggered, this,
            [this] { SwitchActionExecute(actionNakalOff_, int(TPowerSwitch::NakalOff)); });

    // One write action per channel index, stored at that index so WriteAction(channel) finds it;
    // its caption and hint are both the channel's name.
    for (int c = 0; c < kPowerChannelCount; ++c) {
        const auto channel = TPowerChannel(c);
        QAction* action = makeAction(PowerWriteOf(channel).ActionName, power_.Name(channel),
                                     power_.Name(channel), "Write");
        writeActions_[size_t(c)] = action;
        connect(action, &QAction::triggered, this,
                [this, channel] { WriteActionExecute(channel); });
    }
}

void TPowerMidiChildForm::FitUnitColumn() {
    // The unit column is narrow; with a wider font than the classic 8-point one it takes what
    // "(мкА)" needs from the name column, which has room to spare, and the grid keeps its width.
    const QFontMetrics metrics(grid_->font());
    // The item view pads a cell's text by a focus frame margin on each side, and one more pixel.
    const int padding = 2 * (grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    int unitWidth = kColumnWidths[1];
    int nameWidth = 0;
    for (int row = 1; row < kGridRows; ++row) {
        unitWidth = qMax(unitWidth, metrics.horizontalAdvance(Cell(row, 1)) + padding);
        nameWidth = qMax(nameWidth, metrics.horizontalAdvance(Cell(row, 0)) + padding);
    }
    const int spare = kColumnWidths[0] - nameWidth;
    // unitWidth starts at 36, so extra is never negative. Example: the unit needs 50 and the
    // widest name 110, so spare is 23 and extra is min(14, 23) = 14, giving widths 119 and 50. A
    // negative spare gives 0.
    const int extra = qMin(unitWidth - kColumnWidths[1], qMax(0, spare));
    grid_->setColumnWidth(0, kColumnWidths[0] - extra);
    grid_->setColumnWidth(1, kColumnWidths[1] + extra);
    // Exactly as tall as its rows: the slider's group takes the rest of the window.
    grid_->setFixedHeight(kGridRows * kRowHeight + 2 * grid_->frameWidth());
}

QString TPowerMidiChildForm::Cell(int row, int column) const {
    // Every cell's item was created in BuildLayout, so any row below 12 and any column below 4 has
    // one.
    return grid_->item(row, column)->text();
}

void TPowerMidiChildForm::SetCell(int row, int column, const QString& text) {
    grid_->item(row, column)->setText(text);
}

void TPowerMidiChildForm::FillGrid() {
    SetCell(0, 0, u" "_qs);
    SetCell(0, 1, u"СИ"_qs);
    SetCell(0, 2, u"Задано"_qs);
    SetCell(0, 3, u"Считано"_qs);
    for (int row = 1; row < kGridRows; ++row) {
        const TPowerChannel channel = ChannelOfRow(row);
        SetCell(row, 0, power_.Name(channel));
        SetCell(row, 1, power_.Attr(channel).Unit);
    }
    ShowSetValues();
    ShowReadColumn();
    SetupSlider();
}

void TPowerMidiChildForm::ShowSetValues() {
    for (int row = 1; row < kGridRows; ++row)
        SetCell(row, kSetColumn, PowerValueText(power_.SetValue(ChannelOfRow(row))));
}

void TPowerMidiChildForm::SetupSlider() {
    // While sliderReady_ is false, the value changes caused by the new range and by the final
    // setValue do not reach ScrollChanged, so showing the model's code does not store it again.
    sliderReady_ = false;
    // Going to the neutral range and value 0 first means the channel's limits can be set in either
    // order without either being clamped by the old range.
    scroll_->setRange(-kNeutralSliderLimit, kNeutralSliderLimit);
    scroll_->setValue(0);
    const TPowerChannel channel = SelectedChannel();
    const TBPAttriutes& attr = power_.Attr(channel);
    mimimum_->setText(attr.MinLabel);
    maximum_->setText(attr.MaxLabel);
    scroll_->setMinimum(attr.MinCode);
    scroll_->setMaximum(attr.MaxCode);
    scroll_->setValue(power_.SetCode(channel));
    sliderReady_ = true;
}

void TPowerMidiChildForm::GridRowSelected(int row) {
    selectedRow_ = row;
    // A slider change that was not written is discarded: the set codes come back from the file.
    LoadPowerSettings(power_);
    // FillGrid also re-ranges the slider for the new channel.
    FillGrid();
}

void TPowerMidiChildForm::ScrollChanged(int position) {
    if (!sliderReady_)
        return;
    // The setter refuses codes outside its own range (code 0 of the emission); nothing changes.
    power_.StoreSetCode(SelectedChannel(), qint16(position));
    // The set column shows the new value at once; the board gets it only through the button or a
    // write action.
    ShowSetValues();
}

void TPowerMidiChildForm::BottonClick() {
    // Triggering the channel's action runs WriteActionExecute, so the write gets the same
    // disabling and pending text as the menu command.
    WriteAction(SelectedChannel())->trigger();
    // The file follows the model even after a failed write.
    SavePowerSettings(power_);
    // Focus goes back to the grid, so Enter there moves to the slider again.
    grid_->setFocus();
}

void TPowerMidiChildForm::ShowResult(const QString& text) {
    status_.SetStatusText(kPowerResultPanel, text);
}

// A command goes out from the event loop: its action (and for a write the button "Изменить ")
// stays off and the result panel says what is being sent until the outcome shows there.
void TPowerMidiChildForm::CommandQueued(QAction* action, bool write) {
    action->setEnabled(false);
    if (write) {
        ++pendingWrites_;
        botton_->setEnabled(false);
    }
}

TPowerDone TPowerMidiChildForm::CommandEnds(QAction* action, bool write) {
    // Both pointers are guarded, so an end arriving after the window or the action is gone touches
    // only what still exists. Example: two writes queued make the count 2; the first end leaves
    // the button off, and the second brings the count to 0 and switches it back on.
    return [self = QPointer<TPowerMidiChildForm>(this), action = QPointer<QAction>(action),
            write](const TCommandResult&) {
        if (action)
            action->setEnabled(true);
        if (self && write && --self->pendingWrites_ == 0)
            self->botton_->setEnabled(true);
    };
}

TPowerReport TPowerMidiChildForm::Reporter() {
    // A report that arrives after the window is destroyed is dropped.
    return [self = QPointer<TPowerMidiChildForm>(this)](const QString& text) {
        if (self)
            self->ShowResult(text);
    };
}

void TPowerMidiChildForm::WriteActionExecute(TPowerChannel channel) {
    QAction* action = WriteAction(channel);
    TakeTypedValues();
    // When the queue refuses, nothing is switched off and no pending text is shown.
    if (!QueuePowerWrite(link_, power_, channel, Reporter(), CommandEnds(action, true)))
        return; // the same write is still pending
    CommandQueued(action, true);
    ShowResult(PowerWritePendingText(power_, channel));
}

void TPowerMidiChildForm::ActionOnExecute() {
    TakeTypedValues();
    // Reports "Восстановление значений!" at once, then every write's text as it comes.
    if (!QueueSwitchAllPowerOn(link_, power_, Reporter(), CommandEnds(actionOn_, false)))
        return;
    // No pending text is set here; the queued command reports its own first text.
    CommandQueued(actionOn_, false);
}

void TPowerMidiChildForm::SwitchActionExecute(QAction* action, int which) {
    // As with a write, a refused switch leaves its action on and shows nothing.
    if (!QueuePowerSwitch(link_, TPowerSwitch(which), Reporter(), CommandEnds(action, false)))
        return;
    CommandQueued(action, false);
    ShowResult(PowerSwitchPendingText(TPowerSwitch(which)));
}

void TPowerMidiChildForm::ShowReadColumn() {
    for (int row = 1; row < kGridRows; ++row) {
        const TPowerChannel channel = ChannelOfRow(row);
        // Channels without a reading get an empty cell rather than a stale value.
        SetCell(row, kReadColumn,
                PowerChannelHasReading(channel) ? PowerValueText(power_.ReadValue(channel))
                                                : QString());
    }
}

void TPowerMidiChildForm::ShowReadings() {
    ShowReadColumn();
    for (const TPowerReadingPanel& panel : PowerReadingPanels()) {
        const QString text = PowerReadingText(power_, panel);
        // Each reading panel names its bar: Status panels go through SetStatusText and all others
        // through the second bar.
        if (panel.Bar == TStatusBar::Status)
            status_.SetStatusText(panel.Panel, text);
        else
            status_.SetStatusBar2Text(panel.Panel, text);
    }
}

void TPowerMidiChildForm::UpdateTimerTimer() {
    ShowReadings();
}

bool TPowerMidiChildForm::eventFilter(QObject* watched, QEvent* event) {
    if (IsEnter(event)) {
        // Enter in the grid moves to the slider, and Enter on the slider writes and saves as the
        // button does; both keys are consumed. All other events go to the base filter.
        if (watched == grid_) {
            scroll_->setFocus();
            return true;
        }
        if (watched == scroll_) {
            BottonClick();
            return true;
        }
    }
    return TMidiChildForm::eventFilter(watched, event);
}
