#pragma once

// The calibration window on its own, in a fresh working folder, with the instrument, the status
// panels, the scan commands and the spectrum chart it works with.

#include "ScanWindowFixture.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "ui/calibration/CalibrWindow.h"

#include <QFile>
#include <QTableWidget>

inline constexpr double kVoltsPerMass = 7.194 * 4 * 0.12575 * 0.002;

// Tests derive from it and call CloseWindow() from their cleanup().
class CalibrWindowFixture : protected ScanWindowFixture<TCalibrMidiChildForm> {
protected:
    // A fresh working folder, table and window; `ranges` ranges of 10 a.m.u. are stored first
    // (range k from 10 (k + 1) to 10 (k + 1) + 5, colour k + 1).
    void OpenWindow(int ranges = 0) {
        QVERIFY(OpenWorkDir());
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
        MakeWindow();
        commands_->OnTerminateAll = [this] {
            if (window_)
                window_->GrafUpdateTimer()->stop();
            instrument_->Scan.StopPolling();
        };
        QCOMPARE(int(CalibrCount()), ranges);
    }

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
        ScanWindowFixture::CloseWindow();
        ClearCalibrTable();
        dir_.reset();
    }
};
