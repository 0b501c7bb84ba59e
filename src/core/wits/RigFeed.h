#pragma once

#include "core/wits/WitsInputParser.h"
#include "core/wits/WitsInputSettings.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <array>
#include <optional>

// The rig as the drilling recorder last reported it, in metres, metres per hour and litres per
// minute whatever the feed's units. A quantity is empty when the feed never sent it, sent the
// null value, or has been silent for the silence time.
struct TRigReading {
    bool Alive = false;  // a frame came within the silence time
    QDateTime LastFrame; // when the last frame arrived (local time); invalid before the first
    QDateTime RigTime;   // the recorder's own date and time of that frame (0105/0106)
    std::optional<int> Activity;        // 0107
    std::optional<double> BitDepth;     // 0108, m
    std::optional<double> HoleDepth;    // 0110, m
    std::optional<double> Rop;          // 0113, m/h
    std::optional<double> Spm;          // 0123 + 0124 + 0125, strokes per minute
    std::optional<double> FlowIn;       // 0130, L/min
    std::optional<double> CumStrokes;   // 0137
    std::optional<double> LagStrokes;   // 0138
    std::optional<double> ReturnsDepth; // 0139, m
};

// The rig's state from its WITS level 0 feed: the bytes from the recorder's connection go to
// Take; Reading() tells the rig's state at any moment, and Changed() is emitted when a frame
// changes it or the feed falls silent. Every value keeps the time it arrived (Received).
class TRigFeed : public QObject {
    Q_OBJECT
public:
    explicit TRigFeed(QObject* parent = nullptr);

    // The items, the units, the null value and the silence time.
    void Apply(const TWitsInputSettings& settings);
    const TWitsInputSettings& Settings() const { return settings_; }

    // Bytes from the recorder, received now or at `receivedMs` (ms since the epoch).
    void Take(QByteArrayView bytes);
    void TakeAt(QByteArrayView bytes, qint64 receivedMs);
    // The connection was lost: a half-read frame is forgotten (the values stay).
    void ConnectionLost() { parser_.Reset(); }

    TRigReading Reading() const;
    TRigReading ReadingAt(qint64 nowMs) const;
    // When the quantity's last value arrived (ms since the epoch; 0 when none did).
    qint64 Received(TRigQuantity quantity) const { return values_[size_t(quantity)].ReceivedMs; }
    const TWitsInputCounts& Counts() const { return parser_.Counts(); }

signals:
    void Changed();

private:
    struct Value {
        double Metric = 0.0; // converted; NaN for null
        qint64 ReceivedMs = 0;
    };
    void Store(const TWitsInputFrame& frame);
    void ArmSilence();

    TWitsInputSettings settings_;
    TWitsInputParser parser_;
    std::array<Value, kRigQuantityCount> values_{};
    qint64 lastFrameMs_ = 0;
    QTimer silence_;
    std::vector<TWitsInputFrame> frames_;
};

// "Буровая: 1503,2 м, 12:34:56", "Буровая: глубина неизвестна, 12:30:01" (silent),
// "Буровая: нет данных" (nothing yet); `link` (e.g. "нет связи") follows when not empty.
QString RigStatusText(const TRigReading& reading, const QString& link = {});
