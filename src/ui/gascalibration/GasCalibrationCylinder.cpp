// The cylinder's certificate in the gas calibration window: shown, read back as typed, compared
// with the stored one, and changed only as an explicit edit.
#include "ui/gascalibration/GasCalibrationWindow.h"

#include "ui/gascalibration/CalibrationGrid.h"

#include "core/gascalibration/CalibrationFit.h"
#include "core/gascalibration/CertificateCheck.h"
#include "core/gascalibration/GasCalibrationState.h"
#include "core/gascalibration/GasCalibrationStore.h"
#include "core/message/MessageService.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

// Fills the certificate form from a cylinder. Rows are matched by the gas name in column 0, so a
// listed gas that is missing from the certificate gets an empty cell that can still be edited.
void TGasCalibrationForm::ShowCylinder(const TCylinder& cylinder) {
    cylinderName_->setText(cylinder.Name);
    cylinderNumber_->setText(cylinder.Number);
    // An invalid date leaves the date editor showing what it already showed.
    if (cylinder.Date.isValid())
        cylinderDate_->setDate(cylinder.Date);
    // findData gives -1 for a balance the combo does not hold, and max turns that into the first
    // entry.
    balance_->setCurrentIndex(std::max(0, balance_->findData(cylinder.Balance)));
    for (int row = 0; row < certificate_->rowCount(); ++row) {
        const auto ppm = cylinder.Ppm.find(certificate_->item(row, 0)->text());
        SetCalibrationCell(
            *certificate_, row, 1,
            ppm == cylinder.Ppm.end() ? QString() : QLocale().toString(ppm->second, 'g', 10), true);
    }
}

// Reads the form back as typed text and lets CheckCertificate turn it into a cylinder. On failure
// it returns empty and writes the reason into *fault.
std::optional<TCylinder> TGasCalibrationForm::TypedCylinder(QString* fault) const {
    TCertificateText certificate;
    certificate.Name = cylinderName_->text();
    certificate.Number = cylinderNumber_->text();
    certificate.Date = cylinderDate_->date();
    certificate.Balance = balance_->currentData().toString();
    for (int row = 0; row < certificate_->rowCount(); ++row) {
        const QTableWidgetItem* item = certificate_->item(row, 1);
        // A row never written in column 1 has no item. Blank and whitespace-only cells are
        // skipped, so an empty row leaves that gas out of the certificate.
        const QString text = item ? item->text().trimmed() : QString();
        if (!text.isEmpty())
            certificate.Gases.push_back({certificate_->item(row, 0)->text(), text, row + 1});
    }
    TCertificateFault error;
    std::optional<TCylinder> cylinder = CheckCertificate(certificate, state_.Library(), &error);
    if (!cylinder)
        *fault = QStringLiteral("Паспорт баллона не принят: %1.").arg(error.Text);
    return cylinder;
}

// The stored certificate of the typed cylinder's name when the typed one differs from it.
QString TGasCalibrationForm::StoredDifference(const TCylinder& cylinder) const {
    // With no current calibration there is no stored certificate to differ from.
    if (!state_.Current())
        return QString();
    const TCylinder* stored = state_.Current()->FindCylinder(cylinder.Name);
    return stored ? CertificateDifference(*stored, cylinder) : QString();
}

// Saves the typed certificate only as an explicit edit. Invalid input gives a warning and an
// unchanged stored certificate gives a notice. Otherwise the operator is asked before the core
// EditCylinder rewrites a copy of the calibration and state_ stores it.
void TGasCalibrationForm::EditCylinder() {
    TakeTypedValues();
    QString fault;
    const std::optional<TCylinder> cylinder = TypedCylinder(&fault);
    if (!cylinder) {
        ShowWarning(kGasCalibrationCaption, fault);
        return;
    }
    const QString difference = StoredDifference(*cylinder);
    // stored separates a new name, which is simply saved, from a known name that has changed,
    // whose difference is shown in the question.
    const bool stored = state_.Current() && state_.Current()->FindCylinder(cylinder->Name);
    if (stored && difference.isEmpty()) {
        ShowInformation(kGasCalibrationCaption,
                        QStringLiteral("Паспорт баллона «%1» не изменился.").arg(cylinder->Name));
        return;
    }
    if (!AskYesNo(kGasCalibrationCaption,
                  stored ? QStringLiteral("Изменить паспорт баллона «%1» (%2)? Отклики газов будут "
                                          "пересчитаны, прежняя калибровка сохранится рядом с "
                                          "датой.")
                               .arg(cylinder->Name, difference)
                         : QStringLiteral("Сохранить паспорт баллона «%1»?").arg(cylinder->Name)))
        return;
    // With no current calibration, the edit starts from a default-constructed one.
    TGasCalibration calibration = state_.Current().value_or(TGasCalibration());
    QString error;
    // The core edit runs before Store, so a failed edit never reaches the state. Either failure
    // shows the error text it wrote.
    if (!::EditCylinder(calibration, *cylinder, StepTime(), state_.Library(), &error) ||
        !state_.Store(calibration, &error)) {
        ShowError(kGasCalibrationCaption, error);
        return;
    }
    stepLabel_->setText(QStringLiteral("Паспорт баллона «%1» сохранен.").arg(cylinder->Name));
}
