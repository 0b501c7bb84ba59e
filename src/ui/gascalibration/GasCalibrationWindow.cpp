/*
 * Builds the gas calibration form and runs its steps as a small state machine over step_. Start
 * checks that logging runs, checks the typed cylinder for span and verification, and clears the
 * average. TakeComposition then adds each cycle's peak heights until the progress maximum is
 * reached, and Finish and StoreStep apply the result to a copy of the calibration, asking about
 * unsettled signals and implausible sensitivities before the state stores it. The state's Changed
 * signal drives RefreshFromState. After Cancel or the end of a step, step_ is None again and
 * compositions are ignored.
 */
#include "ui/gascalibration/GasCalibrationWindow.h"

#include "ui/gascalibration/CalibrationGrid.h"

#include "core/analysis/GasAnalysis.h"
#include "core/gascalibration/CalibrationFit.h"
#include "core/gascalibration/CertificateCheck.h"
#include "core/gascalibration/GasCalibrationState.h"
#include "core/gascalibration/GasCalibrationStore.h"
#include "core/gascalibration/ZeroCheck.h"
#include "core/message/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The gases a certificate lists.
const QStringList kCertificateGases = {
    QStringLiteral("C1"),  QStringLiteral("C2"),  QStringLiteral("C3"),  QStringLiteral("iC4"),
    QStringLiteral("nC4"), QStringLiteral("iC5"), QStringLiteral("nC5"), QStringLiteral("CO2"),
    QStringLiteral("H2S"), QStringLiteral("O2"),  QStringLiteral("Ar"),  QStringLiteral("He"),
    QStringLiteral("H2")};

// Formats a fraction as a percent with two decimals in the user's locale, so 0.0537 gives 5.37.
QString Percent(double fraction) {
    return QLocale().toString(fraction * 100.0, 'f', 2);
}

} // namespace

// Every control is created before the signals are connected, and only then do SetBusy and
// RefreshFromState run, because both use the widgets built here.
TGasCalibrationForm::TGasCalibrationForm(TGasCalibrationState& state, std::function<bool()> running,
                                         QWidget* parent)
    : TMidiChildForm(-1, parent), state_(state), running_(std::move(running)) {
    setObjectName(QStringLiteral("GasCalibrationForm"));
    setWindowTitle(kGasCalibrationCaption);

    cycles_ = new QSpinBox(this);
    cycles_->setObjectName(QStringLiteral("SpinCycles"));
    // Start makes this value the progress maximum, so it sets how many compositions one step
    // averages.
    cycles_->setRange(2, 1000);
    cycles_->setValue(20);
    // The limit is in percent. ShowSpreads and Finish divide it by 100 to compare it with spread
    // fractions, so 5.0 means 0.05.
    spreadLimit_ = new QDoubleSpinBox(this);
    spreadLimit_->setObjectName(QStringLiteral("SpinSpreadLimit"));
    spreadLimit_->setRange(0.1, 100.0);
    spreadLimit_->setDecimals(1);
    spreadLimit_->setValue(5.0);
    maxAge_ = new QDoubleSpinBox(this);
    maxAge_->setObjectName(QStringLiteral("SpinMaxAge"));
    // Allows up to one year in hours (24 × 365 = 8760).
    maxAge_->setRange(1.0, 24.0 * 365);
    maxAge_->setDecimals(0);
    maxAge_->setValue(24.0);
    // Passed on as the form's own MaxAgeChanged signal. MaxAgeHours reads the spin box directly.
    connect(maxAge_, &QDoubleSpinBox::valueChanged, this, &TGasCalibrationForm::MaxAgeChanged);
    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("Циклов усреднения:"), cycles_);
    settings->addRow(QStringLiteral("Допустимый разброс сигнала, %:"), spreadLimit_);
    settings->addRow(QStringLiteral("Срок годности калибровки, ч:"), maxAge_);

    // Ноль
    zeroGas_ = new QComboBox(this);
    zeroGas_->setObjectName(QStringLiteral("ComboZeroGas"));
    // The item data holds the balance code that StepGases and StoreStep read through currentData.
    // The text is only what the operator sees.
    zeroGas_->addItem(QStringLiteral("Воздух"), kBalanceAir);
    zeroGas_->addItem(QStringLiteral("Азот"), kBalanceNitrogen);
    zeroButton_ = new QPushButton(QStringLiteral("Ноль"), this);
    zeroButton_->setObjectName(QStringLiteral("ButtonZero"));
    auto* zeroBox = new QGroupBox(QStringLiteral("Нулевой газ"), this);
    auto* zeroLayout = new QHBoxLayout(zeroBox);
    zeroLayout->addWidget(zeroGas_, 1);
    zeroLayout->addWidget(zeroButton_);

    // Поверочная смесь
    cylinders_ = new QComboBox(this);
    cylinders_->setObjectName(QStringLiteral("ComboCylinders"));
    cylinderName_ = new QLineEdit(this);
    cylinderName_->setObjectName(QStringLiteral("EditCylinderName"));
    cylinderNumber_ = new QLineEdit(this);
    cylinderNumber_->setObjectName(QStringLiteral("EditCylinderNumber"));
    cylinderDate_ = new QDateEdit(QDate::currentDate(), this);
    cylinderDate_->setObjectName(QStringLiteral("EditCylinderDate"));
    cylinderDate_->setCalendarPopup(true);
    balance_ = new QComboBox(this);
    balance_->setObjectName(QStringLiteral("ComboBalance"));
    // The order differs from the zero gas combo. ShowCylinder selects by data, not by index.
    balance_->addItem(QStringLiteral("Азот"), kBalanceNitrogen);
    balance_->addItem(QStringLiteral("Воздух"), kBalanceAir);
    certificate_ = MakeCalibrationGrid(this, QStringLiteral("GridCertificate"),
                                       {QStringLiteral("Газ"), QStringLiteral("ppm по паспорту")});
    // One row for each certificate gas. Column 0 holds the fixed names that ShowCylinder and
    // TypedCylinder match against, and column 1 the editable ppm.
    certificate_->setRowCount(int(kCertificateGases.size()));
    for (int row = 0; row < int(kCertificateGases.size()); ++row) {
        SetCalibrationCell(*certificate_, row, 0, kCertificateGases[row]);
        SetCalibrationCell(*certificate_, row, 1, QString(), true);
    }
    spanButton_ = new QPushButton(QStringLiteral("Поверочная смесь"), this);
    spanButton_->setObjectName(QStringLiteral("ButtonSpan"));
    verifyButton_ = new QPushButton(QStringLiteral("Проверка"), this);
    verifyButton_->setObjectName(QStringLiteral("ButtonVerify"));
    editCylinderButton_ = new QPushButton(QStringLiteral("Изменить паспорт"), this);
    editCylinderButton_->setObjectName(QStringLiteral("ButtonEditCylinder"));
    auto* cylinderBox = new QGroupBox(QStringLiteral("Баллон (паспорт)"), this);
    auto* cylinderForm = new QFormLayout;
    cylinderForm->addRow(QStringLiteral("Сохраненные:"), cylinders_);
    cylinderForm->addRow(QStringLiteral("Название:"), cylinderName_);
    cylinderForm->addRow(QStringLiteral("Номер:"), cylinderNumber_);
    cylinderForm->addRow(QStringLiteral("Дата паспорта:"), cylinderDate_);
    cylinderForm->addRow(QStringLiteral("Газ-разбавитель:"), balance_);
    // The edit of a stored certificate under the two steps: three buttons side by side would
    // widen the column and crowd the verification grid out of the window's default size.
    auto* cylinderButtons = new QGridLayout;
    cylinderButtons->addWidget(spanButton_, 0, 0);
    cylinderButtons->addWidget(verifyButton_, 0, 1);
    cylinderButtons->addWidget(editCylinderButton_, 1, 0, 1, 2);
    auto* cylinderLayout = new QVBoxLayout(cylinderBox);
    cylinderLayout->addLayout(cylinderForm);
    cylinderLayout->addWidget(certificate_, 1);
    cylinderLayout->addLayout(cylinderButtons);

    // Чистый газ
    pureGas_ = new QComboBox(this);
    pureGas_->setObjectName(QStringLiteral("ComboPureGas"));
    // Every library gas except the nitrogen balance is offered for a pure-gas step in nitrogen.
    for (const TLibraryGas& gas : state_.Library().Gases) {
        if (gas.ShortName != kBalanceNitrogen)
            pureGas_->addItem(gas.ShortName);
    }
    purePpm_ = new QDoubleSpinBox(this);
    purePpm_->setObjectName(QStringLiteral("SpinPurePpm"));
    purePpm_->setRange(1.0, 1e6);
    purePpm_->setDecimals(1);
    purePpm_->setValue(10000.0);
    pureButton_ = new QPushButton(QStringLiteral("Чистый газ"), this);
    pureButton_->setObjectName(QStringLiteral("ButtonPure"));
    auto* pureBox = new QGroupBox(QStringLiteral("Чистый газ в азоте"), this);
    auto* pureLayout = new QHBoxLayout(pureBox);
    pureLayout->addWidget(pureGas_);
    pureLayout->addWidget(new QLabel(QStringLiteral("ppm:"), this));
    pureLayout->addWidget(purePpm_, 1);
    pureLayout->addWidget(pureButton_);

    // The step going on.
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressStep"));
    // A range of 0..1 at value 0 shows an empty bar until Start sets the real cycle count.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    cancelButton_ = new QPushButton(QStringLiteral("Прервать"), this);
    cancelButton_->setObjectName(QStringLiteral("ButtonCancel"));
    stepLabel_ = new QLabel(this);
    stepLabel_->setObjectName(QStringLiteral("LabelStep"));
    stepLabel_->setWordWrap(true);
    spreads_ = MakeCalibrationGrid(this, QStringLiteral("GridSpread"),
                                   {QStringLiteral("Газ"), QStringLiteral("Разброс сигнала, %")});
    results_ = MakeCalibrationGrid(this, QStringLiteral("GridVerification"),
                                   {QStringLiteral("Газ"), QStringLiteral("Паспорт, ppm"),
                                    QStringLiteral("Измерено, ppm"),
                                    QStringLiteral("Отклонение, %"), QStringLiteral("Итог")});
    calibrationLabel_ = new QLabel(this);
    calibrationLabel_->setObjectName(QStringLiteral("LabelCalibration"));
    calibrationLabel_->setWordWrap(true);
    previous_ = new QComboBox(this);
    previous_->setObjectName(QStringLiteral("ComboPrevious"));
    restoreButton_ = new QPushButton(QStringLiteral("Вернуть"), this);
    restoreButton_->setObjectName(QStringLiteral("ButtonRestore"));
    auto* previousLayout = new QHBoxLayout;
    previousLayout->addWidget(new QLabel(QStringLiteral("Прежняя калибровка:"), this));
    previousLayout->addWidget(previous_, 1);
    previousLayout->addWidget(restoreButton_);

    auto* stepLayout = new QHBoxLayout;
    stepLayout->addWidget(progress_, 1);
    stepLayout->addWidget(cancelButton_);
    auto* left = new QVBoxLayout;
    left->addWidget(zeroBox);
    left->addWidget(cylinderBox, 1);
    left->addWidget(pureBox);
    auto* right = new QVBoxLayout;
    right->addLayout(settings);
    right->addLayout(stepLayout);
    right->addWidget(stepLabel_);
    right->addWidget(spreads_, 1);
    right->addWidget(results_, 1);
    right->addWidget(calibrationLabel_);
    right->addLayout(previousLayout);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    // Each step button goes through Start, which refuses the step while logging is stopped.
    connect(zeroButton_, &QPushButton::clicked, this, [this] { Start(TStep::Zero); });
    connect(spanButton_, &QPushButton::clicked, this, [this] { Start(TStep::Span); });
    connect(pureButton_, &QPushButton::clicked, this, [this] { Start(TStep::Pure); });
    connect(verifyButton_, &QPushButton::clicked, this, [this] { Start(TStep::Verify); });
    connect(cancelButton_, &QPushButton::clicked, this, &TGasCalibrationForm::Cancel);
    connect(editCylinderButton_, &QPushButton::clicked, this, &TGasCalibrationForm::EditCylinder);
    // activated fires only on the operator's choice, not when RefreshFromState clears and refills
    // the list, so refreshes do not overwrite the typed certificate.
    connect(cylinders_, &QComboBox::activated, this, [this](int index) {
        if (!state_.Current())
            return;
        if (const TCylinder* cylinder = state_.Current()->FindCylinder(cylinders_->itemText(index)))
            ShowCylinder(*cylinder);
    });
    // Does nothing while no earlier calibration is listed. After confirmation the state restores
    // the one named in the combo, and only a failure is handled here.
    connect(restoreButton_, &QPushButton::clicked, this, [this] {
        if (previous_->currentText().isEmpty())
            return;
        if (!AskYesNo(kGasCalibrationCaption,
                      QStringLiteral("Вернуть калибровку %1? Текущая сохранится рядом с датой.")
                          .arg(previous_->currentText())))
            return;
        QString error;
        if (!state_.Restore(previous_->currentText(), &error))
            ShowError(kGasCalibrationCaption, error);
    });
    // Each Changed from the state rebuilds the lists, the verification grid and the status label.
    connect(&state_, &TGasCalibrationState::Changed, this, &TGasCalibrationForm::RefreshFromState);
    // Starts idle, with the step buttons enabled and Cancel disabled.
    SetBusy(false);
    RefreshFromState();
    resize(790, 490);
}

// These must match the object names given to the settings spin boxes in the constructor.
QStringList TGasCalibrationForm::StoredControls() {
    return {QStringLiteral("SpinCycles"), QStringLiteral("SpinSpreadLimit"),
            QStringLiteral("SpinMaxAge")};
}

double TGasCalibrationForm::MaxAgeHours() const {
    return maxAge_->value();
}

void TGasCalibrationForm::SetBusy(bool busy) {
    // Every button that starts a step or changes the stored calibration is off during a step, so
    // nothing else begins before Finish or Cancel.
    for (QWidget* control :
         std::initializer_list<QWidget*>{zeroButton_, spanButton_, pureButton_, verifyButton_,
                                         editCylinderButton_, restoreButton_})
        control->setEnabled(!busy);
    cancelButton_->setEnabled(busy);
}

void TGasCalibrationForm::RefreshFromState() {
    // Rebuilt from scratch, so after each refresh it lists just the current calibration's
    // cylinders.
    cylinders_->clear();
    if (state_.Current()) {
        for (const TCylinder& cylinder : state_.Current()->Cylinders)
            cylinders_->addItem(cylinder.Name);
        // The typed certificate is replaced only while the name field is empty, so a refresh after
        // a step keeps what the operator typed. The span cylinder is preferred, and otherwise the
        // first stored one is used.
        if (cylinderName_->text().isEmpty() && !state_.Current()->Cylinders.empty()) {
            const QString name = state_.Current()->Span ? state_.Current()->Span->Cylinder
                                                        : state_.Current()->Cylinders[0].Name;
            if (const TCylinder* cylinder = state_.Current()->FindCylinder(name))
                ShowCylinder(*cylinder);
        }
        // A stale verification is still shown, but greyed out by ShowVerification.
        if (state_.Current()->LastVerification)
            ShowVerification(*state_.Current()->LastVerification,
                             state_.Current()->VerificationStale());
    }
    previous_->clear();
    previous_->addItems(PreviousCalibrationFiles(state_.FilePath()));
    calibrationLabel_->setText(
        CalibrationStatus(state_, QDateTime::currentDateTime(), MaxAgeHours()).Text);
}

// The current time cut to whole seconds, so 12:00:05.734 becomes 12:00:05.000.
QDateTime TGasCalibrationForm::StepTime() {
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

// The gases whose spreads a step watches: the zero gas's names, the cylinder's composition for
// span and verification, or the single pure gas. The list is empty when idle.
QStringList TGasCalibrationForm::StepGases() const {
    switch (step_) {
    case TStep::Zero:
        return ZeroGasNames(zeroGas_->currentData().toString());
    case TStep::Span:
    case TStep::Verify: {
        QStringList gases;
        // Start sets stepCylinder_ only for Span and Verify, so for those steps it is present
        // here.
        if (stepCylinder_) {
            for (const auto& entry : stepCylinder_->Composition())
                gases << entry.first;
        }
        return gases;
    }
    case TStep::Pure:
        return {stepGas_};
    case TStep::None:
        break;
    }
    return {};
}

// Refuses the step while logging is stopped or the typed cylinder is not accepted. Otherwise it
// freezes the step's inputs, clears the average and sets the form busy, and the cycles arriving in
// TakeComposition drive the rest.
void TGasCalibrationForm::Start(TStep step) {
    TakeTypedValues();
    // An empty running_ function skips this check.
    if (running_ && !running_()) {
        ShowWarning(kGasCalibrationCaption,
                    QStringLiteral("Шаги калибровки идут по циклам каротажа: запустите каротаж."));
        return;
    }
    // Cleared first so that a zero or pure step never carries a cylinder left from an earlier
    // step.
    stepCylinder_.reset();
    if (step == TStep::Span || step == TStep::Verify) {
        QString fault;
        stepCylinder_ = TypedCylinder(&fault);
        if (!stepCylinder_) {
            ShowWarning(kGasCalibrationCaption, fault);
            return;
        }
        // Verification needs a usable calibration. This is checked after the certificate, so an
        // unaccepted certificate is reported first.
        if (step == TStep::Verify && (!state_.Current() || !state_.Current()->Usable())) {
            ShowWarning(kGasCalibrationCaption,
                        QStringLiteral("Проверять нечего: калибровки по поверочной смеси нет."));
            return;
        }
        // A stored certificate changes only when the operator says so.
        const QString difference = StoredDifference(*stepCylinder_);
        // A verification never changes a stored certificate, so a differing one stops it. A span
        // goes on only with the operator's consent, and ApplySpan then gets the typed certificate.
        if (!difference.isEmpty()) {
            if (step == TStep::Verify) {
                ShowWarning(kGasCalibrationCaption,
                            QStringLiteral("Паспорт баллона «%1» отличается от сохраненного (%2). "
                                           "Проверка идет по сохраненному паспорту: выберите его, "
                                           "измените паспорт кнопкой «Изменить паспорт» или дайте "
                                           "баллону другое название.")
                                .arg(stepCylinder_->Name, difference));
                return;
            }
            if (!AskYesNo(kGasCalibrationCaption,
                          QStringLiteral("Паспорт баллона «%1» отличается от сохраненного (%2). "
                                         "Сохранить новый паспорт с этим шагом?")
                              .arg(stepCylinder_->Name, difference)))
                return;
        }
    }
    // The pure gas and ppm are taken for every step, but only Pure steps read them, in StepGases
    // and StoreStep.
    stepGas_ = pureGas_->currentText();
    stepPpm_ = purePpm_->value();
    step_ = step;
    // Starts from an empty average, so no cycle from an earlier or cancelled step counts.
    average_.Clear();
    progress_->setRange(0, cycles_->value());
    progress_->setValue(0);
    // Indexed by the TStep value: None gives the empty name, Zero index 1, up to Verify at index
    // 4. The list must follow the enum's order.
    static const QStringList kNames = {QString(), QStringLiteral("Ноль"),
                                       QStringLiteral("Поверочная смесь"),
                                       QStringLiteral("Чистый газ"), QStringLiteral("Проверка")};
    stepLabel_->setText(
        QStringLiteral("%1: усреднение %2 циклов...").arg(kNames[int(step)]).arg(cycles_->value()));
    // The spread grid is emptied for the new step. The verification grid keeps its rows until a
    // state refresh shows a newer one.
    spreads_->setRowCount(0);
    SetBusy(true);
}

// Ignored when idle. Otherwise the step is dropped with its partial average, which the next Start
// clears.
void TGasCalibrationForm::Cancel() {
    if (step_ == TStep::None)
        return;
    step_ = TStep::None;
    stepLabel_->setText(QStringLiteral("Шаг прерван."));
    SetBusy(false);
}

void TGasCalibrationForm::TakeComposition(const TGasComposition& composition) {
    // Compositions arrive every cycle. Only those that come during a step and carry heights count.
    if (step_ == TStep::None || composition.Heights.empty())
        return;
    average_.Add(composition.Heights);
    // Kept at or under the bar's maximum. With 20 cycles, the 20th composition shows 20 of 20 and
    // calls Finish.
    progress_->setValue(std::min(average_.Count(), progress_->maximum()));
    ShowSpreads();
    if (average_.Count() >= progress_->maximum())
        Finish();
}

// Recomputes each watched gas's spread from the whole average so far and shows in red those above
// the limit. For example, 6.20 against a 5.0 limit is red because 0.062 > 0.05.
void TGasCalibrationForm::ShowSpreads() {
    const std::vector<TGasSpread> spreads =
        GasSignalSpreads(average_, StepGases(), state_.Library());
    spreads_->setRowCount(int(spreads.size()));
    const double limit = spreadLimit_->value() / 100.0;
    for (int row = 0; row < int(spreads.size()); ++row) {
        const TGasSpread& spread = spreads[size_t(row)];
        SetCalibrationCell(*spreads_, row, 0, spread.Gas);
        SetCalibrationCell(*spreads_, row, 1, Percent(spread.Spread), false,
                           spread.Spread > limit ? QColor(Qt::red) : QColor());
    }
}

void TGasCalibrationForm::Finish() {
    // The mean of all averaged cycles is the step's result and is passed to StoreStep.
    const std::map<int, double> mean = average_.Mean();
    const double limit = spreadLimit_->value() / 100.0;
    QStringList unsettled;
    // Same spreads as the last ShowSpreads. Every gas above the limit is named in one question,
    // for example "C1 6.20 %".
    for (const TGasSpread& spread : GasSignalSpreads(average_, StepGases(), state_.Library())) {
        if (spread.Spread > limit)
            unsettled << QStringLiteral("%1 %2 %").arg(spread.Gas, Percent(spread.Spread));
    }
    // The buttons come back before any dialog, so the form is usable again whichever way the
    // operator answers.
    SetBusy(false);
    if (!unsettled.isEmpty() &&
        !AskYesNo(kGasCalibrationCaption,
                  QStringLiteral("Сигнал не установился: разброс %1 выше %2 %. Сохранить "
                                 "результат шага?")
                      .arg(unsettled.join(QStringLiteral(", ")),
                           QLocale().toString(spreadLimit_->value(), 'f', 1)))) {
        // Declining drops the step without touching the stored calibration.
        step_ = TStep::None;
        stepLabel_->setText(QStringLiteral("Результат шага не сохранен: сигнал не установился."));
        return;
    }
    // step_ is reset only after StoreStep, because StoreStep switches on it.
    StoreStep(mean);
    step_ = TStep::None;
}

// Applies the finished step to a copy of the current calibration, or a default one, then asks
// about implausible sensitivities and stores the copy. Every early return leaves the state
// unchanged.
void TGasCalibrationForm::StoreStep(const std::map<int, double>& mean) {
    TGasCalibration calibration = state_.Current().value_or(TGasCalibration());
    const QDateTime now = StepTime();
    const TGasLibrary& library = state_.Library();
    QString error;
    bool done = false;
    QString doneText;
    QStringList checked; // the gases whose fitted sensitivity is looked at
    switch (step_) {
    case TStep::Zero: {
        const QString zeroGas = zeroGas_->currentData().toString();
        // Other gases seen in the zero gas need the operator's consent before the zero is applied.
        const std::vector<TForeignGas> foreign = ForeignGasesInZero(average_, zeroGas, library);
        if (!foreign.empty() &&
            !AskYesNo(kGasCalibrationCaption,
                      QStringLiteral("В нулевом газе видны другие газы:\n%1\nОни станут фоном и "
                                     "будут вычитаться из каждого следующего цикла. Сохранить "
                                     "ноль все же?")
                          .arg(ForeignGasesText(foreign)))) {
            stepLabel_->setText(
                QStringLiteral("Ноль не сохранен: в нулевом газе видны другие газы."));
            return;
        }
        done = ApplyZero(calibration, MakeZeroRecord(mean, zeroGas, library, now), library, &error);
        doneText = QStringLiteral("Ноль сохранен.");
        break;
    }
    case TStep::Span:
        done = ApplySpan(calibration, *stepCylinder_, mean, now, library, &error);
        doneText =
            QStringLiteral("Отклики газов по смеси «%1» сохранены.").arg(stepCylinder_->Name);
        // After a span, every certificate gas is checked for plausibility. A zero or verification
        // leaves checked empty.
        for (const auto& entry : stepCylinder_->Ppm)
            checked << entry.first;
        break;
    case TStep::Pure:
        done = ApplyPureGas(calibration, stepGas_, stepPpm_, mean, now, library, &error);
        doneText = QStringLiteral("Спектр газа %1 сохранен.").arg(stepGas_);
        checked << stepGas_;
        break;
    case TStep::Verify:
        done = ApplyVerification(calibration, *stepCylinder_, mean, now, library, &error);
        // done is tested first, so LastVerification is read only after ApplyVerification reports
        // success.
        doneText = done && calibration.LastVerification->Passed()
                       ? QStringLiteral("Проверка пройдена.")
                       : QStringLiteral("Проверка не пройдена.");
        break;
    // Only Finish calls StoreStep, and Finish runs only during a step.
    case TStep::None:
        return;
    }
    if (!done) {
        stepLabel_->setText(QStringLiteral("Шаг не выполнен."));
        ShowError(kGasCalibrationCaption, error);
        return;
    }
    // The fitted sensitivities of the checked gases are compared with the library's. Any listed
    // here need the operator's consent before the step is stored.
    const std::vector<TGasSensitivity> far =
        ImplausibleSensitivities(calibration, checked, library);
    if (!far.empty() &&
        !AskYesNo(kGasCalibrationCaption,
                  QStringLiteral("Чувствительность далека от библиотечной (более чем в %1 раза):\n"
                                 "%2\nПроверьте паспорт, баллон и газ. Сохранить результат шага?")
                      .arg(kPlausibleSensitivityFactor, 0, 'f', 0)
                      .arg(SensitivitiesText(far)))) {
        stepLabel_->setText(
            QStringLiteral("Результат шага не сохранен: чувствительность далека от библиотечной."));
        return;
    }
    // Only here does the step reach the state, and the error shown is the one Store wrote.
    if (!state_.Store(calibration, &error)) {
        stepLabel_->setText(QStringLiteral("Калибровка не сохранена."));
        ShowError(kGasCalibrationCaption, error);
        return;
    }
    stepLabel_->setText(doneText);
}

// Grey wins over red: a stale verification shows every row grey with the stale note instead of
// pass or fail.
void TGasCalibrationForm::ShowVerification(const TVerification& verification, bool stale) {
    results_->setRowCount(int(verification.Gases.size()));
    const QLocale locale;
    for (int row = 0; row < int(verification.Gases.size()); ++row) {
        const TVerifiedGas& gas = verification.Gases[size_t(row)];
        const QColor color = stale ? QColor(Qt::gray) : gas.Passed() ? QColor() : QColor(Qt::red);
        SetCalibrationCell(*results_, row, 0, gas.Gas);
        // Certified and measured ppm show one decimal, and the deviation shows two.
        SetCalibrationCell(*results_, row, 1, locale.toString(gas.Certified, 'f', 1));
        SetCalibrationCell(*results_, row, 2, locale.toString(gas.Measured, 'f', 1));
        SetCalibrationCell(*results_, row, 3, locale.toString(gas.DeviationPercent(), 'f', 2),
                           false, color);
        // The tolerance is looked up per gas and prints without decimals, so 10.0 shows as ±10 %.
        SetCalibrationCell(*results_, row, 4,
                           stale ? QStringLiteral("устарела: отклики изменены после проверки")
                           : gas.Passed() ? QStringLiteral("норма")
                                          : QStringLiteral("вне допуска ±%1 %")
                                                .arg(VerificationLimitPercent(gas.Gas), 0, 'f', 0),
                           false, color);
    }
}
