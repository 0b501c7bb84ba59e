#pragma once

#include "core/analysis/CompositionOutput.h"
#include "core/gascalibration/CycleAverage.h"
#include "core/gascalibration/GasCalibration.h"
#include "ui/windowbase/MidiChildForm.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TGasCalibrationState;

inline const QString kGasCalibrationCaption = QStringLiteral("Калибровка по газу");

// "Калибровка по газу": the four steps of a calibration with standard gases, taken in any order
// while a logging run goes on. Ноль (the zero gas flows), Поверочная смесь (a certified cylinder:
// its certificate typed in or picked from those stored), Чистый газ (one gas in nitrogen) and
// Проверка (the cylinder measured as an unknown) each average the peak heights of the next N
// cycles, showing their progress and the spread of each gas's signal; a spread above the limit
// asks before the step is stored, and so do other gases in the zero gas and a fitted sensitivity
// far from the library's. A certificate is checked as it is typed in; a stored one changes only
// with "Изменить паспорт" (or a span step the operator confirms), never with a verification. The
// calibration goes to GasCalibration.ini at once, and an earlier one can be taken back.
class TGasCalibrationForm : public TMidiChildForm, public TCompositionOutput {
    Q_OBJECT
public:
    // `running` says whether a logging run goes on.
    TGasCalibrationForm(TGasCalibrationState& state, std::function<bool()> running,
                        QWidget* parent = nullptr);

    // The controls the form file keeps.
    static QStringList StoredControls();
    // The calibration's age above which "Состав газа" shows it in red, in hours.
    double MaxAgeHours() const;

    // One cycle's composition: its heights count for the step going on.
    void TakeComposition(const TGasComposition& composition) override;

    QPushButton* ZeroButton() const { return zeroButton_; }
    QPushButton* SpanButton() const { return spanButton_; }
    QPushButton* PureButton() const { return pureButton_; }
    QPushButton* VerifyButton() const { return verifyButton_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* StepLabel() const { return stepLabel_; }
    QTableWidget* ResultGrid() const { return results_; }

signals:
    void MaxAgeChanged();

private:
    enum class TStep { None, Zero, Span, Pure, Verify };

    void Start(TStep step);
    void Cancel();
    void Finish();
    void StoreStep(const std::map<int, double>& mean);
    std::optional<TCylinder> TypedCylinder(QString* fault) const;
    QString StoredDifference(const TCylinder& cylinder) const;
    void EditCylinder();
    static QDateTime StepTime();
    void ShowCylinder(const TCylinder& cylinder);
    void ShowSpreads();
    void ShowVerification(const TVerification& verification, bool stale);
    void RefreshFromState();
    QStringList StepGases() const;
    void SetBusy(bool busy);

    TGasCalibrationState& state_;
    std::function<bool()> running_;
    TStep step_ = TStep::None;
    TCycleAverage average_;
    std::optional<TCylinder> stepCylinder_;
    QString stepGas_;
    double stepPpm_ = 0.0;

    QSpinBox* cycles_;
    QDoubleSpinBox* spreadLimit_;
    QDoubleSpinBox* maxAge_;
    QComboBox* zeroGas_;
    QComboBox* cylinders_;
    QLineEdit* cylinderName_;
    QLineEdit* cylinderNumber_;
    QDateEdit* cylinderDate_;
    QComboBox* balance_;
    QTableWidget* certificate_;
    QComboBox* pureGas_;
    QDoubleSpinBox* purePpm_;
    QPushButton* zeroButton_;
    QPushButton* spanButton_;
    QPushButton* pureButton_;
    QPushButton* verifyButton_;
    QPushButton* editCylinderButton_;
    QPushButton* cancelButton_;
    QComboBox* previous_;
    QPushButton* restoreButton_;
    QProgressBar* progress_;
    QLabel* stepLabel_;
    QTableWidget* spreads_;
    QTableWidget* results_;
    QLabel* calibrationLabel_;
};
