#pragma once

// The calibration window on its own, in a fresh working folder, with the instrument, the status
// panels, the scan commands and the spectrum chart it works with.

#include "FakeStatusPanels.h"
#include "RecordingScanCommands.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTableWidget>
#include <QTest>

#include <memory>

inline constexpr double kVoltsPerMass = 7.194 * 4 * 0.12575 * 0.002;

// Tests derive from it and call CloseWindow() from their cleanup().
class CalibrWindowFixture {
protected:
    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TInstrument> instrument_;
    std::unique_ptr<FakeStatusPanels> panels_;
    std::unique_ptr<RecordingScanCommands> commands_;
    std::unique_ptr<TChartMidiChildForm> chart_;
    std::unique_ptr<TCalibrMidiChildForm> window_;

    // A fresh working folder, table and window; `ranges` ranges of 10 a.m.u. are stored first
    // (range k from 10 (k + 1) to 10 (k + 1) + 5, colour k + 1).
    void OpenWindow(int ranges = 0) {
        window_.reset();
        chart_.reset();
        commands_.reset();
        instrument_.reset();
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        for (int k = 0; k < ranges; ++k) {
            const float start = 10.0f * (k + 1);
            QVERIFY(InsertCalibr(k, start, float(AmplitudeForMass(start)), start + 5,
                                 float(AmplitudeForMass(start + 5)), 0.164f, 2.0f, 65535, 0.3f,
                                 1.0f, 4096, 0, quint32(k + 1)));
        }
        QVERIFY(SaveCalibrTable());
        ClearCalibrTable();
        ScopedMessageRecorder loadBoxes; // an empty table file is reported while loading
        instrument_ = std::make_unique<TInstrument>();
        panels_ = std::make_unique<FakeStatusPanels>();
        // ActionStart starts the scan of the loaded points as the main window does.
        commands_ = std::make_unique<RecordingScanCommands>();
        commands_->OnTerminateAll = [this] {
            if (window_)
                window_->GrafUpdateTimer()->stop();
            instrument_->Scan.StopPolling();
        };
        commands_->OnStart = [this] {
            return commands_->dataLoaded && instrument_->Scan.StartScan();
        };
        chart_ = std::make_unique<TChartMidiChildForm>(*instrument_, *panels_);
        window_ = std::make_unique<TCalibrMidiChildForm>(*instrument_, *panels_, *commands_);
        window_->SetChartWindow(chart_.get());
        QCOMPARE(int(CalibrCount()), ranges);
    }

    template <typename T> T* Control(const char* name) {
        T* control = window_->findChild<T*>(QLatin1String(name));
        if (!control)
            qWarning("no control %s", name);
        return control;
    }
    QDoubleSpinBox* Edit(const char* name) { return Control<QDoubleSpinBox>(name); }
    QAction* Action(const char* name) { return Control<QAction>(name); }
    QTableWidget* Grid() { return Control<QTableWidget>("GridKalibr"); }

    QList<float> StartMasses() {
        QList<float> masses;
        for (int i = 0; i < int(CalibrCount()); ++i)
            masses.append(CalibrAt(i).StartMass());
        return masses;
    }

    QByteArray TableFile() {
        QFile file(WorkFilePath(QStringLiteral("CalibrData.dat")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void CloseWindow() {
        window_.reset();
        chart_.reset();
        commands_.reset();
        panels_.reset();
        instrument_.reset();
        ClearCalibrTable();
        dir_.reset();
    }
};
