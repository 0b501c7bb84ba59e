#include "ui/shell/SettingsWindow.h"

#include "core/files/WorkDir.h"
#include "core/link/DeviceLink.h"
#include "core/logging/KarotChartAxes.h"
#include "core/logging/KarotSpan.h"
#include "core/message/MessageService.h"
#include "core/shell/PortChoice.h"
#include "core/shell/StartupOptions.h"
#include "core/spectrum/ChartLock.h"
#include "core/spectrum/SpectrumAxes.h"
#include "core/text/FloatText.h"
#include "ui/alarms/AlarmSettingsPage.h"
#include "ui/shell/Hint.h"
#include "ui/shell/WitsSettingsPage.h"
#include "ui/widgets/PageControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutexLocker>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kPageControlWidth = 195;
constexpr int kPageControlHeight = 304;
constexpr int kTabWidth = 95;
constexpr int kTabHeight = 18;
constexpr int kButtonHeight = 22;
constexpr double kLogMinimum = 0.00001;

const QString kBoundsCaption = QStringLiteral("Ошибка границ");
const QString kIntensityBoundsText =
    QStringLiteral("Максимальное значение оси У должно \nбыть больше минимального значения.");
const QString kMassBoundsText =
    QStringLiteral("Максимальное значение оси X должно \nбыть больше минимального значения.");
const QString kLogHint = QStringLiteral(
    "Установите галочку для включения режима логарифмирования оси Y (интенсивности).");
const QString kPortKey = QStringLiteral("ComComboBox2.Text");
// The port a device link names before anyone has chosen one.
const QString kLinkDefaultPort = QStringLiteral("COM1");

// The port list is read again whenever the operator opens it: ports come and go.
class PortComboBox : public QComboBox {
public:
    PortComboBox(std::function<void()> beforePopup, QWidget* parent)
        : QComboBox(parent), beforePopup_(std::move(beforePopup)) {}

protected:
    void showPopup() override {
        beforePopup_();
        QComboBox::showPopup();
    }

private:
    std::function<void()> beforePopup_;
};

QStringList SystemPortNames() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return names;
}

// A bound as the operator typed it: the locale's decimal form, or else the point form.
bool ReadBound(const QLineEdit* edit, double& value) {
    const QString text = edit->text().trimmed();
    bool ok = false;
    value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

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

QCheckBox* CheckBox(const char* name, const QString& text, bool checked, const QString& hint,
                    QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    if (!hint.isEmpty())
        SetHint(box, hint);
    return box;
}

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
    const PageRow pages[kPageCount] = {
        {BuildPowerPage(), "Блок питания ",
         "Данная страница позволяет управлять блоками питания и накалом катода ДИРОН."},
        {BuildCalibrPage(), "Калибровка",
         "Данная страница позволяет производить калибровку прибора."},
        {BuildKarotPage(), "Каротаж",
         "Данная страница настроек позволяет управлять массовыми группами, участвующими в "
         "режиме каротажа."},
        {BuildKarotChartPage(), "График каротажа",
         "Данная страница настроек позволяет управлять графиком каротажа."},
        {BuildSetupPage(), "Настройка",
         "Данная страница настроек позволяет выбирать порт связи с ДИРОН , управлять "
         "разверткой и нулевой линией. "},
        {BuildSpectrumPage(), "График спектра",
         "Данная страница настроек позволяет корректировать граници осец графика спектра."},
        {BuildNullLinePage(), "Нулевая линия", ""},
        {WitsPage = new TWitsSettingsPage, "WITS",
         "Данная страница настроек позволяет передавать состав газа приемникам WITS."},
        {AlarmsPage = new TAlarmSettingsPage(WorkFilePath(FormFileName())), "Тревоги",
         "Данная страница настроек позволяет задавать пороги тревог по газу."},
    };
    for (const PageRow& row : pages) {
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

    // The port the link starts on; nothing is opened here. A link that names a port other than
    // its own default was told one before (the command line, or whoever owns the instrument):
    // that port stays for this run.
    QString told = StartupPortName();
    if (told.isEmpty() && link_.PortName() != kLinkDefaultPort)
        told = link_.PortName();
    link_.SetPortName(StartPortName(told, StoredPortName(), SystemPortNames(), link_.PortName()));
    RefreshPorts();

    WitsPage->SetSettings(WitsSettings());
    connect(WitsPage, &TWitsSettingsPage::Applied, this, [this](const TWitsSettings& wits) {
        if (!SaveWitsSettings(WorkFilePath(FormFileName()), wits))
            ShowWarning(QStringLiteral("WITS"),
                        QStringLiteral("Не удалось записать настройки в %1.").arg(FormFileName()));
        emit WitsSettingsApplied(wits);
    });
}

TWitsSettings TSetupMidiChildForm::WitsSettings() const {
    return LoadWitsSettings(WorkFilePath(FormFileName()));
}

TSetupMidiChildForm::~TSetupMidiChildForm() = default;

QStringList TSetupMidiChildForm::StoredControls() {
    return {QStringLiteral("ActiveControl"), QStringLiteral("Edit1"),
            QStringLiteral("Edit2"),         QStringLiteral("Edit3"),
            QStringLiteral("Edit4"),         QStringLiteral("JvgCheckBox1"),
            QStringLiteral("JvgCheckBox3"),  QStringLiteral("JvgCheckBox4"),
            QStringLiteral("JvXPCheckbox1"), QStringLiteral("Xmax"),
            QStringLiteral("Xmin")};
}

// ---- pages ----

QWidget* TSetupMidiChildForm::ButtonGroup(const QString& caption, const QStringList& buttonNames) {
    auto* group = new QGroupBox(caption);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    for (const QString& name : buttonNames) {
        // Red flat buttons with italic text; blank and disabled until bound.
        auto* button = new QPushButton(group);
        button->setObjectName(name);
        button->setFlat(true);
        button->setFixedHeight(kButtonHeight);
        QFont font = button->font();
        font.setItalic(true);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::red);
        button->setPalette(palette);
        button->setEnabled(false);
        layout->addWidget(button);
        buttons_.insert(name, button);
    }
    return group;
}

namespace {

QWidget* PageOf(const QList<QWidget*>& groups) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    for (QWidget* group : groups)
        layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

} // namespace

QWidget* TSetupMidiChildForm::BuildPowerPage() {
    return PageOf(
        {ButtonGroup(QStringLiteral("Общее питание"),
                     {QStringLiteral("PowerActionOn"), QStringLiteral("PowerActionOff")}),
         ButtonGroup(QStringLiteral("Накал катода"), {QStringLiteral("PowerActionNakalOn"),
                                                      QStringLiteral("PowerActionNakalOff")})});
}

QWidget* TSetupMidiChildForm::BuildCalibrPage() {
    return PageOf(
        {ButtonGroup(QStringLiteral("Диапазон масс ..."),
                     {QStringLiteral("CalibrActionNew"), QStringLiteral("CalibrActionConfig"),
                      QStringLiteral("CalibrActionDelete")}),
         ButtonGroup(
             QStringLiteral("Переместить диапазон ..."),
             {QStringLiteral("CalibrActionForward"), QStringLiteral("CalibrActionBackward")}),
         ButtonGroup(
             QStringLiteral("Диапазон на графике ..."),
             {QStringLiteral("CalibrActionPrintGroup"), QStringLiteral("CalibrActionClearSeries")}),
         ButtonGroup(
             QStringLiteral("Запуск по диапазону(ам) ..."),
             {QStringLiteral("CalibrActionStartGroup"), QStringLiteral("CalibrActionStartAll")})});
}

QWidget* TSetupMidiChildForm::BuildKarotPage() {
    return PageOf(
        {ButtonGroup(QStringLiteral("Диапазон масс ..."),
                     {QStringLiteral("KarotActionNew"), QStringLiteral("KarotActionSetup"),
                      QStringLiteral("KarotActionDelete")}),
         ButtonGroup(QStringLiteral("Переместить диапазон ..."),
                     {QStringLiteral("KarotActionUp"), QStringLiteral("KarotActionDown")}),
         ButtonGroup(
             QStringLiteral("Диапазон на графике ..."),
             {QStringLiteral("KarotActionPrintGroup"), QStringLiteral("KarotActionClearGroup")}),
         ButtonGroup(
             QStringLiteral("Запуск по диапазону(ам) ..."),
             {QStringLiteral("KarotActionRunGroup"), QStringLiteral("KarotActionRunAll")})});
}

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
    Yaxis->addItems(KarotSpanItems());
    Yaxis->setCurrentIndex(0);
    SetHint(Yaxis, QStringLiteral("Размер видимой области оси Y"));
    connect(Yaxis, &QComboBox::currentIndexChanged, this, &TSetupMidiChildForm::YaxisChange);
    spanLayout->addWidget(Yaxis);
    layout->addWidget(spanGroup);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    CarTimeOut = new QSpinBox(page);
    CarTimeOut->setObjectName(QStringLiteral("CarTimeOut"));
    CarTimeOut->setRange(1000, 60000);
    CarTimeOut->setSingleStep(1000);
    CarTimeOut->setValue(3000);
    // The period changes when the operator confirms it, not at every digit typed.
    CarTimeOut->setKeyboardTracking(false);
    SetHint(CarTimeOut, QStringLiteral("Левая граница оси X"));
    connect(CarTimeOut, &QSpinBox::valueChanged, this, &TSetupMidiChildForm::CarTimeOutChanged);
    grid->addWidget(Caption(QStringLiteral("Обновление, мс "), page), 0, 0);
    grid->addWidget(CarTimeOut, 0, 1);

    CarPoint = new QSpinBox(page);
    CarPoint->setObjectName(QStringLiteral("CarPoint"));
    CarPoint->setRange(3, 15);
    CarPoint->setSingleStep(2);
    CarPoint->setValue(5);
    SetHint(CarPoint, QStringLiteral("Левая граница оси X"));
    grid->addWidget(Caption(QStringLiteral("Точек в массиве"), page), 1, 0);
    grid->addWidget(CarPoint, 1, 1);
    layout->addLayout(grid);

    CarMajor = CheckBox("CarMajor", QStringLiteral("Обработка"), true, QString(), page);
    layout->addWidget(CarMajor);

    auto* scaleGroup = new QGroupBox(QStringLiteral("Шкала Х (процент)"), page);
    auto* scale = new QGridLayout(scaleGroup);
    scale->setContentsMargins(4, 2, 4, 4);
    scale->setSpacing(2);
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
    Xmax = bound("Xmax", 100000.0, 100.0, QStringLiteral("Правая граница оси X"));
    Xmin = bound("Xmin", 100.0, 0.0001, QStringLiteral("Левая граница оси X"));
    scale->addWidget(Caption(QStringLiteral("Максимум "), scaleGroup), 0, 0);
    scale->addWidget(Xmax, 0, 1);
    scale->addWidget(Caption(QStringLiteral("Минимум "), scaleGroup), 1, 0);
    scale->addWidget(Xmin, 1, 1);
    layout->addWidget(scaleGroup);

    JvXPCheckbox1 =
        CheckBox("JvXPCheckbox1", QStringLiteral("Логарифмирование"), false, kLogHint, page);
    JvXPCheckbox3 =
        CheckBox("JvXPCheckbox3", QStringLiteral("Интенсивность по оси Х"), false, kLogHint, page);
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

QWidget* TSetupMidiChildForm::BuildSetupPage() {
    auto* portGroup = new QGroupBox(QStringLiteral("Порт  связи"));
    auto* portLayout = new QVBoxLayout(portGroup);
    portLayout->setContentsMargins(4, 2, 4, 4);
    ComComboBox2 = new PortComboBox([this] { RefreshPorts(); }, portGroup);
    ComComboBox2->setObjectName(QStringLiteral("ComComboBox2"));
    SetHint(ComComboBox2, QStringLiteral("Позволяет выбрать COM порт для связи с ДИРОН."));
    connect(ComComboBox2, &QComboBox::activated, this,
            [this](int index) { ChoosePort(ComComboBox2->itemText(index)); });
    portLayout->addWidget(ComComboBox2);

    // Read by the spectrum chart's drawing.
    JvXPCheckbox2 =
        CheckBox("JvXPCheckbox2", QStringLiteral("Сглаживание спектра"), false, kLogHint, nullptr);
    connect(JvXPCheckbox2, &QCheckBox::toggled, this, [this](bool on) {
        if (spectrumChart_)
            spectrumChart_->SetSmoothing(on);
    });
    return PageOf({portGroup,
                   ButtonGroup(QStringLiteral("Развертка"), {QStringLiteral("MainActionStart"),
                                                             QStringLiteral("MainActionStop")}),
                   JvXPCheckbox2});
}

QWidget* TSetupMidiChildForm::BuildSpectrumPage() {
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
        layout->addWidget(Caption(QStringLiteral("Максимум"), group), row, 0);
        layout->addWidget(Caption(QStringLiteral("Минимум "), group), row, 1);
        layout->addWidget(maximum, row + 1, 0);
        layout->addWidget(minimum, row + 1, 1);
        return group;
    };
    JvgCheckBox4 = CheckBox("JvgCheckBox4", QStringLiteral("Автомасштабирование"), false,
                            QStringLiteral("Установите галочку для автоматического задания границ "
                                           "оси Y (интенсивности)."),
                            nullptr);
    JvgCheckBox3 = CheckBox("JvgCheckBox3", QStringLiteral("Логарифм"), false, kLogHint, nullptr);
    Edit4 = BoundEdit("Edit4", QStringLiteral("1"),
                      QStringLiteral("Установите максимальное значение шкалы Y (интенсивности) и "
                                     "нажмите клавишу 'Enter'."),
                      nullptr);
    Edit3 = BoundEdit("Edit3", QStringLiteral("0"),
                      QStringLiteral("Установите минимальное значение шкалы Y (интенсивности) и "
                                     "нажмите клавишу 'Enter'."),
                      nullptr);
    JvgCheckBox1 = CheckBox("JvgCheckBox1", QStringLiteral("Автомасштабирование"), false,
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

    return PageOf(
        {axisGroup(QStringLiteral("Ось интенсивности"), {JvgCheckBox4, JvgCheckBox3}, Edit4, Edit3),
         axisGroup(QStringLiteral("Ось масс"), {JvgCheckBox1}, Edit1, Edit2)});
}

QWidget* TSetupMidiChildForm::BuildNullLinePage() {
    return PageOf(
        {ButtonGroup(QStringLiteral("Диапазон масс ..."),
                     {QStringLiteral("NullActionNew"), QStringLiteral("NullActionSetup"),
                      QStringLiteral("NullActionDelete")}),
         ButtonGroup(QStringLiteral("Переместить диапазон ..."),
                     {QStringLiteral("NullActionForward"), QStringLiteral("NullActionBackward")}),
         ButtonGroup(QStringLiteral("Нулевую линию..."),
                     {QStringLiteral("MainActionSaveNullLine"),
                      QStringLiteral("MainActionDropNullLine")})});
}

// ---- the windows it drives ----

void TSetupMidiChildForm::SetSpectrumChart(TSpectrumAxes* chart) {
    spectrumChart_ = chart;
    if (chart)
        chart->SetSmoothing(JvXPCheckbox2->isChecked());
}

void TSetupMidiChildForm::SetLoggingChart(TKarotChartAxes* chart) {
    loggingChart_ = chart;
}

void TSetupMidiChildForm::SetPageWindow(int page, QWidget* form) {
    if (page >= 0 && page < kPageCount)
        pageWindows_[page] = form;
}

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
    connect(action, &QAction::changed, button, follow);
    connect(action, &QAction::enabledChanged, button, follow);
    // A window destroyed before this one takes its commands along.
    connect(action, &QObject::destroyed, button, [button] { button->setEnabled(false); });
    connect(button, &QPushButton::clicked, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
}

QPushButton* TSetupMidiChildForm::CommandButton(const QString& buttonName) const {
    return buttons_.value(buttonName);
}

QStringList TSetupMidiChildForm::CommandButtonNames() {
    return {QStringLiteral("PowerActionOn"),           QStringLiteral("PowerActionOff"),
            QStringLiteral("PowerActionNakalOn"),      QStringLiteral("PowerActionNakalOff"),
            QStringLiteral("CalibrActionNew"),         QStringLiteral("CalibrActionConfig"),
            QStringLiteral("CalibrActionDelete"),      QStringLiteral("CalibrActionForward"),
            QStringLiteral("CalibrActionBackward"),    QStringLiteral("CalibrActionPrintGroup"),
            QStringLiteral("CalibrActionClearSeries"), QStringLiteral("CalibrActionStartGroup"),
            QStringLiteral("CalibrActionStartAll"),    QStringLiteral("KarotActionNew"),
            QStringLiteral("KarotActionSetup"),        QStringLiteral("KarotActionDelete"),
            QStringLiteral("KarotActionUp"),           QStringLiteral("KarotActionDown"),
            QStringLiteral("KarotActionPrintGroup"),   QStringLiteral("KarotActionClearGroup"),
            QStringLiteral("KarotActionRunGroup"),     QStringLiteral("KarotActionRunAll"),
            QStringLiteral("MainActionStart"),         QStringLiteral("MainActionStop"),
            QStringLiteral("NullActionNew"),           QStringLiteral("NullActionSetup"),
            QStringLiteral("NullActionDelete"),        QStringLiteral("NullActionForward"),
            QStringLiteral("NullActionBackward"),      QStringLiteral("MainActionSaveNullLine"),
            QStringLiteral("MainActionDropNullLine")};
}

// ---- what others read ----

TLoggingCycleSettings TSetupMidiChildForm::LoggingCycleSettings() const {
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
    if (!settingsReady_)
        return;
    JvgCheckBox4Click();
    JvgCheckBox3Click();
    ApplyIntensityBounds();
    JvgCheckBox1Click();
    ApplyMassBounds();
}

void TSetupMidiChildForm::ApplyAllSettings() {
    settingsReady_ = true;
    JvgCheckBox1Click();
    JvgCheckBox3Click();
    JvgCheckBox4Click();
    ApplyIntensityBounds();
    ApplyMassBounds();
    PageControl1Change();
    JvXPCheckbox1Click();
    YaxisChange();
}

void TSetupMidiChildForm::SelectPage(int page) {
    PageControl1->SetCurrentIndex(page);
}

// ---- spectrum axes ----

void TSetupMidiChildForm::SetBoundEditsActive(QLineEdit* a, QLineEdit* b, bool active) {
    for (QLineEdit* edit : {a, b}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base,
                         active ? QColor(Qt::white) : palette.color(QPalette::Button));
        edit->setPalette(palette);
        edit->setEnabled(active);
    }
}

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

void TSetupMidiChildForm::JvgCheckBox4Click() {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    if (JvgCheckBox4->isChecked()) {
        SetBoundEditsActive(Edit3, Edit4, false);
        spectrumChart_->SetIntensityAutoScale(true);
    } else {
        spectrumChart_->SetIntensityAutoScale(false);
        ApplySpectrumBounds(Edit3, Edit4, true);
    }
}

void TSetupMidiChildForm::JvgCheckBox1Click() {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    if (JvgCheckBox1->isChecked()) {
        SetBoundEditsActive(Edit2, Edit1, false);
        spectrumChart_->SetMassAutoScale(true);
    } else {
        spectrumChart_->SetMassAutoScale(false);
        ApplySpectrumBounds(Edit2, Edit1, false);
    }
}

void TSetupMidiChildForm::JvgCheckBox3Click() {
    if (!settingsReady_ || !spectrumChart_)
        return;
    QMutexLocker lock(&ChartLock());
    TSpectrumAxes& chart = *spectrumChart_;
    // A logarithmic axis needs bounds above zero.
    const QString tiny = FormatGeneral(kLogMinimum);
    if (!(chart.IntensityMaximum() > 0) && !(chart.IntensityMinimum() > 0)) {
        Edit4->setText(QStringLiteral("1"));
        Edit3->setText(tiny);
        chart.SetIntensityBounds(kLogMinimum, 1.0);
    }
    if (chart.IntensityMinimum() < 0) {
        Edit3->setText(tiny);
        chart.SetIntensityBounds(kLogMinimum, chart.IntensityMaximum());
    }
    chart.SetIntensityLogarithmic(JvgCheckBox3->isChecked());
}

// ---- pages and windows ----

void TSetupMidiChildForm::PageControl1Change() {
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

// ---- logging chart ----

void TSetupMidiChildForm::YaxisChange() {
    if (!loggingChart_)
        return;
    QMutexLocker lock(&loggingChart_->KarotChartLock());
    loggingChart_->SetKarotSpan(Yaxis->currentIndex());
}

void TSetupMidiChildForm::JvXPCheckbox1Click() {
    if (!settingsReady_ || !loggingChart_)
        return;
    QMutexLocker lock(&loggingChart_->KarotChartLock());
    loggingChart_->SetPercentLogarithmic(JvXPCheckbox1->isChecked());
}

void TSetupMidiChildForm::ApplyKarotAxis() {
    if (!settingsReady_ || !loggingChart_)
        return;
    TakeTypedValues();
    QMutexLocker lock(&loggingChart_->KarotChartLock());
    loggingChart_->ApplyKarotPercentAxis(Yaxis->currentIndex(), JvXPCheckbox1->isChecked(),
                                         float(Xmin->value()), float(Xmax->value()));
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
    return TMidiChildForm::eventFilter(watched, event);
}

// ---- serial port ----

QString TSetupMidiChildForm::StoredPortName() const {
    QSettings settings(WorkFilePath(FormFileName()), QSettings::IniFormat);
    return settings.value(FormSection() + u'/' + kPortKey).toString();
}

void TSetupMidiChildForm::RefreshPorts() {
    const QStringList names = OfferedPortNames(SystemPortNames(), link_.PortName());
    QSignalBlocker block(ComComboBox2);
    ComComboBox2->clear();
    ComComboBox2->addItems(names);
    ComComboBox2->setCurrentIndex(names.indexOf(link_.PortName()));
}

void TSetupMidiChildForm::ChoosePort(const QString& name) {
    if (name.isEmpty())
        return;
    // An open port is closed and opened again under the new name.
    link_.SetPortName(name);
    // Remembered for the next start at once.
    QSettings settings(WorkFilePath(FormFileName()), QSettings::IniFormat);
    settings.setValue(FormSection() + u'/' + kPortKey, name);
    settings.sync();
}
