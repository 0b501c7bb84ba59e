#pragma once

// For the window tests (tests/ui): the whole program on the simulated board measuring a known gas
// mixture, with a calibration over the masses of the gas library and one logging range, a logging
// run whose cycles a test ends one by one, and the concentrations of each cycle. Header only, as
// the test support library itself has no windows.

#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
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

#include <memory>

struct MixtureGas {
    const char* gas; // as the simulator names it: C1 ... nC5, CO2, N2, ...
    double ppm;
};

class LoggingRunOnBoard {
public:
    LoggingRunOnBoard() = default;
    LoggingRunOnBoard(const LoggingRunOnBoard&) = delete;
    LoggingRunOnBoard& operator=(const LoggingRunOnBoard&) = delete;
    ~LoggingRunOnBoard() {
        if (main_) {
            main_->close();
            main_.reset();
        }
        ClearKarotTable();
        ClearCalibrTable();
    }

    // Starts the board on the mixture (nitrogen the rest) and the program on it, with the
    // calibration ranges over m/z 11.5 ... 58.5 and the logging range "Метан" (15.5 ... 16.5).
    // Fails the test (check QTest::currentTestFailed()) when any step does not work.
    void Open(const QList<MixtureGas>& mixture) {
        {
            QFile mix(dir_.filePath(QStringLiteral("mix.txt")));
            QVERIFY(mix.open(QIODevice::WriteOnly));
            for (const MixtureGas& g : mixture) {
                if (QByteArray(g.gas) != "N2")
                    mix.write(QByteArray(g.gas) + '=' + QByteArray::number(g.ppm) + '\n');
            }
        }
        board_ = std::make_unique<SimulatorRunner>(
            QStringList{QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("3"),
                        QStringLiteral("--ideal"), QStringLiteral("--mix"),
                        dir_.filePath(QStringLiteral("mix.txt"))});
        QVERIFY2(board_->Started(), qPrintable(board_->ErrorText()));
        main_ = std::make_unique<TMainMidiForm>();
        main_->show();
        QVERIFY(main_->StartupDone());
        main_->Instrument().Link.SetPortName(board_->PortName());

        // The masses the library needs, as the demonstration calibration covers them.
        const float ranges[][2] = {{11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}, {55.5f, 58.5f}};
        for (const auto& m : ranges)
            QVERIFY(InsertCalibr(int(CalibrCount()), m[0], float(AmplitudeForMass(m[0])), m[1],
                                 float(AmplitudeForMass(m[1])), 0.164f, 1.0f, 65535, 5.0f, 1.0f,
                                 2048, 0, 0));
        TKalibrMidiChildForm* karot = main_->KalibrMidiChildForm();
        karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(15.5);
        karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(16.5);
        karot->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("Метан"));
        karot->ActionNew->trigger();
        QCOMPARE(KarotCount(), 1);
    }

    // Starts the logging run of all ranges, its cycles ended by EndCycle only; no box.
    void StartRun() {
        TKalibrMidiChildForm* karot = main_->KalibrMidiChildForm();
        karot->SetCyclePeriod(24 * 3600 * 1000);
        boxes.recorder.boxes.clear();
        karot->ActionRunAll->trigger();
        QCOMPARE(boxes.recorder.boxes.size(), 0);
        cycles_ = 0;
    }

    // Waits for the board's next complete pass and ends the cycle on it.
    void EndCycle() {
        ++cycles_;
        QTRY_VERIFY_WITH_TIMEOUT(main_->Instrument().Package.HistoryCount() >= cycles_ + 1, 120000);
        main_->KalibrMidiChildForm()->Timer1Timer();
    }

    void StopRun() { main_->ActionTerminateAll->trigger(); }

    // Closes the program; fails the test when it does not shut down.
    void Close() {
        main_->close();
        QVERIFY(main_->ShutdownDone());
        main_.reset();
    }

    TMainMidiForm& Main() { return *main_; }
    TKalibrMidiChildForm& Karot() { return *main_->KalibrMidiChildForm(); }
    // The run's data file name (the .gaz, in the working folder).
    QString RunFileName() { return Karot().Run().FileName(); }
    const ScopedWorkDir& Dir() const { return dir_; }

    ScopedMessageRecorder boxes;

private:
    ScopedWorkDir dir_;
    std::unique_ptr<SimulatorRunner> board_;
    std::unique_ptr<TMainMidiForm> main_;
    int cycles_ = 0;
};
