/*
 * Holds the program's current calibration and whether the working folder's file was unusable, and
 * turns each change into a write to disk followed by the Changed signal. LoadWorkFile reads
 * through the store; Store and Restore write through it and replace current_ only after the write
 * succeeds, so a failed write leaves both the calibration and faulty_ as they were.
 * CalibrationStatus only reads this state to build the text and red flag for display.
 */
#include "core/gascalibration/GasCalibrationState.h"

#include "core/files/WorkDir.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/gascalibration/GasCalibrationStore.h"

#include <QLocale>

#include <cmath>

TGasCalibrationState::TGasCalibrationState(TGasLibrary library, QObject* parent)
    : QObject(parent), library_(std::move(library)) {}

void TGasCalibrationState::LoadWorkFile() {
    bool present = false;
    current_ = LoadWorkGasCalibration(&present);
    // A missing file gives no calibration and no fault; only a file that exists but gave nothing
    // is faulty.
    faulty_ = present && !current_;
    emit Changed();
}

std::optional<TCalibratedResponses> TGasCalibrationState::ForAnalysis() const {
    if (!current_ || !current_->Usable())
        return std::nullopt;
    return current_->ForAnalysis();
}

QString TGasCalibrationState::FilePath() const {
    return WorkFilePath(kGasCalibrationFileName);
}

namespace {

// Whether `now` differs from `was` in more than a verification changes: its result and a
// cylinder it added.
bool ChangedBeyondVerification(const TGasCalibration& was, TGasCalibration now) {
    // The comparison goes through the file text, so any field the file holds counts. The
    // verification is dropped from both, and so are cylinders of `now` whose name `was` lacks. A
    // cylinder that `now` lost still counts as a change.
    TGasCalibration before = was;
    before.LastVerification.reset();
    now.LastVerification.reset();
    std::erase_if(now.Cylinders,
                  [&](const TCylinder& cylinder) { return !was.FindCylinder(cylinder.Name); });
    return GasCalibrationText(before) != GasCalibrationText(now);
}

} // namespace

bool TGasCalibrationState::Store(const TGasCalibration& calibration, QString* error) {
    // A verification adds to the calibration it checked; a step that changes the responses or
    // a certificate makes a new one, and the file of the one before is kept.
    const bool renewed = !current_ || ChangedBeyondVerification(*current_, calibration);
    // A faulty file on disk is not kept as a dated copy, only overwritten.
    if (!SaveGasCalibration(FilePath(), calibration, renewed && !faulty_, error))
        return false;
    current_ = calibration;
    faulty_ = false;
    emit Changed();
    return true;
}

bool TGasCalibrationState::Restore(const QString& previousName, QString* error) {
    std::optional<TGasCalibration> restored =
        RestorePreviousCalibration(FilePath(), previousName, error);
    if (!restored)
        return false;
    // Restore has already written the file, so memory follows disk and the fault is cleared.
    current_ = std::move(restored);
    faulty_ = false;
    emit Changed();
    return true;
}

namespace {

QString AgeText(qint64 seconds) {
    // A calibration time later than `now` shows as 0 minutes. For 150 minutes the result is "2 ч
    // 30 мин". For 200000 s the minutes are 3333, at least 48 h, giving 3333/1440 = 2 days and
    // 3333/60 % 24 = 7 h.
    const qint64 minutes = std::max<qint64>(0, seconds / 60);
    if (minutes < 60)
        return QStringLiteral("%1 мин").arg(minutes);
    if (minutes < 48 * 60)
        return QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1 сут %2 ч").arg(minutes / 1440).arg(minutes / 60 % 24);
}

} // namespace

TCalibrationStatus CalibrationStatus(const TGasCalibrationState& state, const QDateTime& now,
                                     double maxAgeHours) {
    TCalibrationStatus status;
    if (state.FileFaulty()) {
        status.Text = QStringLiteral("Файл калибровки %1 не загружен: концентрации по библиотеке "
                                     "газов, без калибровки.")
                          .arg(kGasCalibrationFileName);
        status.Alarm = true;
        return status;
    }
    const std::optional<TGasCalibration>& calibration = state.Current();
    if (!calibration || !calibration->Usable()) {
        status.Text = QStringLiteral("Калибровки по газу нет: концентрации по библиотеке газов.");
        status.Alarm = true;
        return status;
    }
    // Positive when `now` is later than the calibration.
    const qint64 age = calibration->Time.secsTo(now);
    status.Text =
        QStringLiteral("Калибровка по газу: %1 назад (%2).")
            .arg(AgeText(age), calibration->Time.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    // The age alarm is set first; for maxAgeHours 24 it fires above 86400 s.
    status.Alarm = double(age) > maxAgeHours * 3600.0;
    const std::optional<TVerification>& verification = calibration->LastVerification;
    // Without a verification or a worst gas the alarm stays as the age left it.
    if (!verification || !verification->Worst()) {
        status.Text += QStringLiteral(" Проверки не было.");
        return status;
    }
    // A stale check leaves the alarm as the age set it.
    if (calibration->VerificationStale()) {
        // It checked responses that are no longer used: neither passed nor failed.
        status.Text += QStringLiteral(" Проверка %1 устарела: отклики газов изменены после нее.")
                           .arg(verification->Time.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        return status;
    }
    const TVerifiedGas& worst = *verification->Worst();
    status.Text += QStringLiteral(" Проверка %1: худшее отклонение %2 %3 % (допуск ±%4 %).")
                       .arg(verification->Time.toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                            worst.Gas, QLocale().toString(worst.DeviationPercent(), 'f', 1))
                       .arg(VerificationLimitPercent(worst.Gas), 0, 'f', 0);
    // A failed check turns the alarm on; a pass never clears an age alarm.
    if (!verification->Passed())
        status.Alarm = true;
    return status;
}
