#pragma once

// For the window tests only (they link the windows): the whole program logging a gas mixture on
// the simulated board.

#include "CalibrRanges.h"
#include "ProgramOnBoard.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

// The program in a fresh working folder, on a simulated board (warm, seed 3) that measures the
// mixture in mix.txt of that folder, which the test writes and may rewrite while the run goes:
// the board takes the new mixture within a second. Start() gives the calibration the masses the
// gas library needs (the demonstration ranges over m/z 12-58, or those of SetCalibration), makes
// one logging range ("Метан", m/z 15.5-16.5) and starts the logging run of all ranges with the
// cycles left to the test: Cycle() waits for a complete pass of the board and runs one cycle. Every
// box is recorded. The tables are emptied and the window closed at the end.
class MixtureRunFixture {
public:
    // boardOptions go to the simulator after the fixture's own (e.g. "--ideal").
    explicit MixtureRunFixture(QStringList boardOptions = {}) : boardOptions_(boardOptions) {}
    MixtureRunFixture(const MixtureRunFixture&) = delete;
    MixtureRunFixture& operator=(const MixtureRunFixture&) = delete;

    ~MixtureRunFixture() {
        if (program_) {
            program_->main.close();
            program_.reset();
        }
        ClearKarotTable();
        ClearCalibrTable();
    }

    // Writes mix.txt (e.g. "C1=20000\nC2=3000\n").
    bool WriteMixture(const QByteArray& text) {
        QFile mix(dir_.filePath(QStringLiteral("mix.txt")));
        if (!mix.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return mix.write(text) == text.size() && mix.flush();
    }

    // Writes mix.txt anew and waits until the board has taken it and begun a pass on it, so the
    // next cycle measures only the new mixture. The text must differ from the one before.
    bool SwitchMixture(const QByteArray& text, int timeoutMs = 30000) {
        const qsizetype taken = MixturesTaken();
        if (!WriteMixture(text))
            return Fail(QStringLiteral("mix.txt not written"));
        if (!QTest::qWaitFor([&] { return MixturesTaken() > taken; }, timeoutMs))
            return Fail(QStringLiteral("the board did not take the new mixture"));
        return SkipPass();
    }

    // The board, the program and the logging run, in that order; false (with the reason in
    // Failure()) when one could not be started. Call WriteMixture first.
    bool StartBoardAndProgram() {
        QStringList options = {QStringLiteral("--warm"), QStringLiteral("--seed"),
                               QStringLiteral("3"), QStringLiteral("--mix"),
                               dir_.filePath(QStringLiteral("mix.txt"))};
        program_ = std::make_unique<ProgramOnBoard>(options + boardOptions_, BoardLogPath());
        return program_->Start() || Fail(program_->Failure());
    }

    // Other calibrated ranges than the fixture's (before StartRun).
    void SetCalibration(std::vector<std::array<float, 2>> ranges) { calibration_ = ranges; }

    bool StartRun() {
        for (const std::array<float, 2>& range : calibration_) {
            if (!AppendBoardCalibr({range}, 2048))
                return Fail(QStringLiteral("calibration range not inserted"));
        }
        TKalibrMidiChildForm* karot = Karot();
        karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(15.5);
        karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(16.5);
        karot->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Метан"));
        karot->ActionNew->trigger();
        if (KarotCount() != 1)
            return Fail(QStringLiteral("logging range not made"));

        karot->SetCyclePeriod(24 * 3600 * 1000); // cycles by hand
        const QList<RecordingMessageService::Box>& boxes = program_->boxes.recorder.boxes;
        program_->boxes.recorder.boxes.clear();
        karot->ActionRunAll->trigger();
        // The board is loaded from the event loop; the run actions come back at the start's end.
        if (!QTest::qWaitFor([karot] { return karot->ActionRunAll->isEnabled(); }, 60000))
            return Fail(QStringLiteral("the start did not end"));
        if (!boxes.isEmpty())
            return Fail(QStringLiteral("box at the start: ") + boxes[0].text);
        // The first pass may have begun before the points were loaded: the first cycle waits for
        // the one after it.
        passes_ = Package().PassCount() + 1;
        return true;
    }

    bool Start() { return StartBoardAndProgram() && StartRun(); }

    // Waits until the board has completed a pass since the last cycle (or the start), then runs
    // one logging cycle.
    bool Cycle(int timeoutMs = 120000) {
        if (!QTest::qWaitFor([this] { return Package().PassCount() > passes_; }, timeoutMs))
            return Fail(QStringLiteral("no pass of the board within %1 ms").arg(timeoutMs));
        passes_ = Package().PassCount();
        Karot()->Timer1Timer();
        return true;
    }

    // Waits for a pass that began after this call, so the next cycle measures only what the
    // board is given from now on.
    bool SkipPass(int timeoutMs = 120000) {
        const quint64 now = Package().PassCount();
        if (!QTest::qWaitFor([&] { return Package().PassCount() >= now + 2; }, timeoutMs))
            return Fail(QStringLiteral("no pass of the board within %1 ms").arg(timeoutMs));
        passes_ = Package().PassCount() - 1;
        return true;
    }

    TMainMidiForm& Main() { return program_->main; }
    TKalibrMidiChildForm* Karot() { return Main().Child<TKalibrMidiChildForm>(); }
    TCodePackage& Package() { return Main().Instrument().Package; }
    SimulatorRunner& Board() { return program_->board; }
    // The boxes the program has shown since its start-up.
    const QList<RecordingMessageService::Box>& Boxes() const {
        return program_->boxes.recorder.boxes;
    }
    // The recorder of the boxes: the test may queue its answers.
    RecordingMessageService& Recorder() { return program_->boxes.recorder; }
    QString FilePath(const QString& name) const { return WorkFilePath(name); }
    const QString& Failure() const { return failure_; }

    // The program closes its windows and ends as it does for the operator.
    bool Close() {
        Main().close();
        const bool done = Main().ShutdownDone();
        program_.reset();
        return done;
    }

private:
    QString BoardLogPath() const { return dir_.filePath(QStringLiteral("board.log")); }
    // How many mixtures the board has said it took.
    qsizetype MixturesTaken() const {
        QFile log(BoardLogPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll().count("mixture from") : 0;
    }

    bool Fail(const QString& why) {
        failure_ = why;
        return false;
    }

    ScopedWorkDir dir_;
    QStringList boardOptions_;
    // The masses the library needs, as the demonstration calibration covers them.
    std::vector<std::array<float, 2>> calibration_ = {
        {11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}, {55.5f, 58.5f}};
    std::unique_ptr<ProgramOnBoard> program_;
    quint64 passes_ = 0;
    QString failure_;
};
