/*
 * Assembles the settings window: a fixed-size page control with one row per page. Some pages are
 * built here from the command-button table, others by the page builders and the child page
 * classes. The pages are then wired to the charts, windows and actions handed in later. The
 * controls stay inert until ApplyAllSettings sets settingsReady_ and runs every handler once, so
 * the controls' state at that moment reaches the charts in one pass. Command buttons start blank
 * and disabled and follow an action once BindButtons or BindButton attaches one. Choosing a page
 * brings that page's registered window forward.
 */
#include "ui/shell/SettingsWindow.h"

#include "core/files/WorkDir.h"
#include "core/logging/KarotChartAxes.h"
#include "core/message/MessageService.h"
#include "core/spectrum/SpectrumAxes.h"
#include "ui/alarms/AlarmSettingsPage.h"
#include "ui/shell/LagSettingsPage.h"
#include "ui/shell/RigFeedSettingsPage.h"
#include "ui/shell/SettingsCommandButtons.h"
#include "ui/shell/SettingsPageParts.h"
#include "ui/shell/WitsSettingsPage.h"
#include "ui/widgets/PageControl.h"
#include "ui/windowbase/Hint.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The page control's size in pixels. The constructor divides kPageControlWidth by kTabWidth for
// the tabs per row: 195 / 95 = 2.
constexpr int kPageControlWidth = 195;
constexpr int kPageControlHeight = 304;
constexpr int kTabWidth = 95;
constexpr int kTabHeight = 18;
// The fixed height of every command button.
constexpr int kButtonHeight = 22;

} // namespace

TSetupMidiChildForm::TSetupMidiChildForm(TDeviceLink& link, QWidget* parent)
    : TMidiChildForm(kSettingsPage, parent), link_(link) {
    setObjectName(QStringLiteral("SetupMidiChildForm"));
    setWindowTitle(QStringLiteral("Настройка"));

    PageControl1 = new TPageControl(kTabWidth, kTabHeight, kPageControlWidth / kTabWidth, this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    struct PageRow {
        QWidget* page;
        const char* caption;
        const char* hint;
    };
    // AddPage appends, so the rows must stand in page-index order. The row at kSetupPage must be
    // "Настройка" for the SetCurrentIndex below and for PageControl1Change's skip to hold.
    // Building the rows here also creates the controls that later members read.
    const PageRow pages[kPageCount] = {
        {SettingsPageOf(CommandGroups(kPowerPage)), "Блок питания ",
         "Данная страница позволяет управлять блоками питания и накалом катода ДИРОН."},
        {SettingsPageOf(CommandGroups(kCalibrPage)), "Калибровка",
         "Данная страница позволяет производить калибровку прибора."},
        {SettingsPageOf(CommandGroups(kKarotPage)), "Каротаж",
         "Данная страница настроек позволяет управлять массовыми группами, участвующими в "
         "режиме каротажа."},
        {BuildKarotChartPage(), "График каротажа",
         "Данная страница настроек позволяет управлять графиком каротажа."},
        {BuildSetupPage(), "Настройка",
         "Данная страница настроек позволяет выбирать порт связи с ДИРОН , управлять "
         "разверткой и нулевой линией. "},
        {BuildSpectrumPage(), "График спектра",
         "Данная страница настроек позволяет корректировать граници осец графика спектра."},
        {SettingsPageOf(CommandGroups(kNullLinePage)), "Нулевая линия", ""},
        {WitsPage = new TWitsSettingsPage, "WITS",
         "Данная страница настроек позволяет передавать состав газа приемникам WITS."},
        {AlarmsPage = new TAlarmSettingsPage(WorkFilePath(FormFileName())), "Тревоги",
         "Данная страница настроек позволяет задавать пороги тревог по газу."},
        {RigPage = new TRigFeedSettingsPage(WorkFilePath(FormFileName())), "Буровая",
         "Данная страница настроек позволяет принимать глубину и ходы насосов от станции ГТИ "
         "(WITS)."},
        {LagPage = new TLagSettingsPage, "Отставание",
         "Данная страница настроек позволяет рассчитывать отставание по конструкции скважины и "
         "насосам."},
    };
    for (const PageRow& row : pages) {
        // The "Нулевая линия" row has an empty hint, so no hint is set on that page.
        if (row.hint[0] != '\0')
            SetHint(row.page, QString::fromUtf8(row.hint));
        PageControl1->AddPage(row.page, QString::fromUtf8(row.caption));
    }
    // The port page changes nothing when chosen: the windows stay as the start-up shows them.
    PageControl1->SetCurrentIndex(kSetupPage);
    connect(PageControl1, &TPageControl::PageChanged, this,
            &TSetupMidiChildForm::PageControl1Change);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    PageControl1->setFixedWidth(kPageControlWidth);
    PageControl1->setMinimumHeight(kPageControlHeight);
    // The window takes the size of its content.
    setFixedSize(layout->sizeHint().expandedTo(QSize(kPageControlWidth, kPageControlHeight)));

    // The port the link starts on; nothing is opened here.
    ChooseStartPort();

    // Each page starts from its stored settings. On Apply, the settings are written back, a failed
    // write shows a warning, and the settings are still emitted, so the program uses them either
    // way.
    WitsPage->SetSettings(WitsSettings());
    connect(WitsPage, &TWitsSettingsPage::Applied, this, [this](const TWitsSettings& wits) {
        if (!SaveWitsSettings(WorkFilePath(FormFileName()), wits))
            ShowWarning(QStringLiteral("WITS"),
                        QStringLiteral("Не удалось записать настройки в %1.").arg(FormFileName()));
        emit WitsSettingsApplied(wits);
    });

    LagPage->SetSettings(LagSettings());
    connect(LagPage, &TLagSettingsPage::Applied, this, [this](const TLagSettings& lag) {
        if (!SaveLagSettingsFile(WorkFilePath(LagSettingsFileName()), lag))
            ShowWarning(
                QStringLiteral("Отставание"),
                QStringLiteral("Не удалось записать настройки в %1.").arg(LagSettingsFileName()));
        emit LagSettingsApplied(lag);
    });
}

TLagSettings TSetupMidiChildForm::LagSettings() const {
    // A damaged file gives empty settings: the page shows them, and "Применить" writes it anew.
    TLagSettings lag;
    QString ignored;
    // The error text is dropped. A failed read returns default-constructed settings rather than a
    // partly filled one.
    if (!ReadLagSettingsFile(WorkFilePath(LagSettingsFileName()), &lag, &ignored))
        return TLagSettings();
    return lag;
}

TWitsSettings TSetupMidiChildForm::WitsSettings() const {
    return LoadWitsSettings(WorkFilePath(FormFileName()));
}

TSetupMidiChildForm::~TSetupMidiChildForm() = default;

// The names of the controls whose state is stored with the form. The port combo is not among them;
// ChoosePort writes the chosen port under its own key.
QStringList TSetupMidiChildForm::StoredControls() {
    return {QStringLiteral("ActiveControl"), QStringLiteral("Edit1"),
            QStringLiteral("Edit2"),         QStringLiteral("Edit3"),
            QStringLiteral("Edit4"),         QStringLiteral("JvgCheckBox1"),
            QStringLiteral("JvgCheckBox3"),  QStringLiteral("JvgCheckBox4"),
            QStringLiteral("JvXPCheckbox1"), QStringLiteral("Xmax"),
            QStringLiteral("Xmin")};
}

// ---- pages ----

QList<QWidget*> TSetupMidiChildForm::CommandGroups(int page) {
    // Rows of other pages are skipped. A new box opens whenever a row's caption differs from the
    // last box's title. Each button is filed in buttons_ under its object name, which is how
    // BindButton and CommandButton find it.
    QList<QWidget*> groups;
    QGroupBox* group = nullptr;
    for (const TSettingsCommandButton& row : SettingsCommandButtons()) {
        if (row.Page != page)
            continue;
        const QString caption = QString::fromUtf8(row.Group);
        if (!group || group->title() != caption) {
            group = new QGroupBox(caption);
            auto* layout = new QVBoxLayout(group);
            layout->setContentsMargins(4, 2, 4, 4);
            layout->setSpacing(2);
            groups.append(group);
        }
        // Red flat buttons with italic text; blank and disabled until bound.
        auto* button = new QPushButton(group);
        button->setObjectName(QLatin1String(row.Button));
        button->setFlat(true);
        button->setFixedHeight(kButtonHeight);
        QFont font = button->font();
        font.setItalic(true);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::red);
        button->setPalette(palette);
        button->setEnabled(false);
        group->layout()->addWidget(button);
        buttons_.insert(button->objectName(), button);
    }
    return groups;
}

// ---- the windows it drives ----

void TSetupMidiChildForm::SetSpectrumChart(TSpectrumAxes* chart) {
    // A new chart takes the smoothing box's current state at once; a null chart only clears the
    // link.
    spectrumChart_ = chart;
    if (chart)
        chart->SetSmoothing(JvXPCheckbox2->isChecked());
}

void TSetupMidiChildForm::SetLoggingChart(TKarotChartAxes* chart) {
    loggingChart_ = chart;
}

// Out-of-range pages are ignored. PageControl1Change shows the registered windows.
void TSetupMidiChildForm::SetPageWindow(int page, QWidget* form) {
    if (page >= 0 && page < kPageCount)
        pageWindows_[page] = form;
}

// A missing button or a null action leaves things unchanged. follow copies the action's text,
// status tip and enabled state, and its tool tip only when that differs from the text: an action
// whose tip is just its text gives the button no tool tip. It runs once now and again on every
// change of the action.
void TSetupMidiChildForm::BindButton(const QString& buttonName, QAction* action) {
    QPushButton* button = buttons_.value(buttonName);
    if (!button || !action)
        return;
    auto follow = [button, action] {
        button->setText(action->text());
        button->setToolTip(action->toolTip() == action->text() ? QString() : action->toolTip());
        button->setStatusTip(action->statusTip());
        button->setEnabled(action->isEnabled());
    };
    follow();
    // The button is the context of these connections, so they end when the button is destroyed.
    connect(action, &QAction::changed, button, follow);
    connect(action, &QAction::enabledChanged, button, follow);
    // A window destroyed before this one takes its commands along.
    connect(action, &QObject::destroyed, button, [button] { button->setEnabled(false); });
    // The action is triggered only while it is enabled. The action is the context here, so a
    // destroyed action drops the connection.
    connect(button, &QPushButton::clicked, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
}

QPushButton* TSetupMidiChildForm::CommandButton(const QString& buttonName) const {
    return buttons_.value(buttonName);
}

// Every button name in table order, across all pages, whether or not it is bound.
QStringList TSetupMidiChildForm::CommandButtonNames() {
    QStringList names;
    for (const TSettingsCommandButton& row : SettingsCommandButtons())
        names.append(QLatin1String(row.Button));
    return names;
}

// For the word "Karot", the row "KarotActionUp" binds because it equals "Karot" + "ActionUp". The
// action is looked up by name among window's direct children only. When no such child exists,
// BindButton gets null and leaves the button blank. window must not be null.
void TSetupMidiChildForm::BindButtons(const QString& windowWord, const QObject* window) {
    for (const TSettingsCommandButton& row : SettingsCommandButtons()) {
        const QString button = QLatin1String(row.Button);
        if (button.startsWith(windowWord) && button.mid(windowWord.size()) == row.Action)
            BindButton(button, window->findChild<QAction*>(QLatin1String(row.Action),
                                                           Qt::FindDirectChildrenOnly));
    }
}

// ---- what others read ----

TLoggingCycleSettings TSetupMidiChildForm::LoggingCycleSettings() const {
    // The values are read from the controls each time this is called, so they always reflect the
    // page's current state.
    TLoggingCycleSettings settings;
    settings.CarPoint = CarPoint->value();
    settings.CarMajor = CarMajor->isChecked();
    settings.IntensityOnX = JvXPCheckbox3->isChecked();
    return settings;
}

int TSetupMidiChildForm::CarTimeOutMs() const {
    return CarTimeOut->value();
}

// ---- start-up steps ----

void TSetupMidiChildForm::ApplySpectrumAxisSettings() {
    // Does nothing before ApplyAllSettings. It runs the intensity auto-scale, the logarithm fix
    // and the fixed intensity bounds, then the mass auto-scale and the fixed mass bounds.
    if (!settingsReady_)
        return;
    JvgCheckBox4Click();
    JvgCheckBox3Click();
    ApplyIntensityBounds();
    JvgCheckBox1Click();
    ApplyMassBounds();
}

void TSetupMidiChildForm::ApplyAllSettings() {
    // settingsReady_ is set first, since every handler called afterwards returns early without it.
    // Each spectrum, page and logging-chart handler then runs once, so the charts and windows
    // follow the controls.
    settingsReady_ = true;
    JvgCheckBox1Click();
    JvgCheckBox3Click();
    JvgCheckBox4Click();
    ApplyIntensityBounds();
    ApplyMassBounds();
    // With the settings page itself current, as the constructor leaves it, this call changes
    // nothing.
    PageControl1Change();
    JvXPCheckbox1Click();
    YaxisChange();
}

void TSetupMidiChildForm::SelectPage(int page) {
    PageControl1->SetCurrentIndex(page);
}

// ---- pages and windows ----

void TSetupMidiChildForm::PageControl1Change() {
    // The settings page and pages without a registered window do nothing. A window inside an MDI
    // sub-window is shown through that frame and made the area's active one; any other window is
    // shown and raised directly.
    if (!settingsReady_)
        return;
    const int page = PageControl1->CurrentIndex();
    if (page < 0 || page >= kPageCount || page == kSetupPage || !pageWindows_[page])
        return;
    QWidget* form = pageWindows_[page];
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!sub) {
        form->showNormal();
        form->raise();
        return;
    }
    sub->showNormal();
    sub->raise();
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
}

bool TSetupMidiChildForm::eventFilter(QObject* watched, QEvent* event) {
    // Enter in Xmax, Xmin or CarPoint applies the logging chart's horizontal axis (the spin box
    // takes the typed text first).
    if (event->type() == QEvent::KeyPress &&
        (watched == Xmax || watched == Xmin || watched == CarPoint)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ApplyKarotAxis();
    }
    // The key is not consumed here; the base class's filter decides what happens next.
    return TMidiChildForm::eventFilter(watched, event);
}
