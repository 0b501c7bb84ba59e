/*
 * Keeps the latest value of each rig quantity from the WITS parser, converted to metric units and
 * stamped with its arrival time. TakeAt runs the bytes through the parser and stores each frame's
 * values. When a frame came, it rearms a single-shot silence timer and emits Changed. The timer
 * emits Changed again once the silence time has passed, so listeners see the feed go dead.
 * ReadingAt gives no values once the last frame is older than the silence time.
 */
#include "core/wits/RigFeed.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kLitresPerGallon = 3.785411784;

// The factor to metric units of a quantity sent in `units`.
double ToMetric(TRigQuantity quantity, TRigUnits units) {
    if (units == TRigUnits::Metric)
        return 1.0;
    switch (quantity) {
    case TRigQuantity::BitDepth:
    case TRigQuantity::HoleDepth:
    case TRigQuantity::Rop:
    case TRigQuantity::ReturnsDepth:
        // Outside metric units, depths and ROP are scaled by 0.3048 and flow by the litres in a
        // gallon; every other quantity keeps a factor of 1.
        return kMetresPerFoot;
    case TRigQuantity::FlowIn:
        return kLitresPerGallon;
    default:
        return 1.0;
    }
}

// 0105 as YYMMDD or YYYYMMDD, 0106 as HHMMSS.
QDateTime RigDateTime(double date, double time) {
    if (!std::isfinite(date) || !std::isfinite(time) || date < 0 || time < 0)
        return {};
    const qint64 d = qint64(std::llround(date));
    const qint64 t = qint64(std::llround(time));
    // For example, date 240315 gives year 24, which is shifted to 2024, month 3 and day 15. The
    // date 20240315 gives 2024 directly, and time 123456 gives 12:34:56.
    int year = int(d / 10000);
    if (year < 100)
        year += 2000;
    const QDate day(year, int(d / 100 % 100), int(d % 100));
    const QTime clock(int(t / 10000), int(t / 100 % 100), int(t % 100));
    if (!day.isValid() || !clock.isValid())
        return {};
    return QDateTime(day, clock);
}

} // namespace

// The default settings go through Apply so the parser gets their items and null value. No silence
// timer starts, because no frame has come yet.
TRigFeed::TRigFeed(QObject* parent) : QObject(parent), parser_({}, -9999.0) {
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, &TRigFeed::Changed);
    Apply(settings_);
}

void TRigFeed::Apply(const TWitsInputSettings& settings) {
    settings_ = settings;
    parser_.SetItems(QList<int>(settings.Items.begin(), settings.Items.end()));
    parser_.SetNullValue(settings.NullValue);
    // A new silence time moves the pending deadline; before the first frame there is no deadline
    // to move.
    if (lastFrameMs_ != 0)
        ArmSilence();
}

void TRigFeed::Take(QByteArrayView bytes) {
    TakeAt(bytes, QDateTime::currentMSecsSinceEpoch());
}

void TRigFeed::TakeAt(QByteArrayView bytes, qint64 receivedMs) {
    const qint64 framesBefore = parser_.Counts().Frames;
    // frames_ is reused across calls, so it is cleared before the parser fills it with this batch.
    frames_.clear();
    parser_.Feed(bytes, receivedMs, frames_);
    for (const TWitsInputFrame& frame : frames_)
        Store(frame);
    if (parser_.Counts().Frames == framesBefore)
        return;
    // A repeated frame still tells that the recorder is there.
    lastFrameMs_ = receivedMs;
    ArmSilence();
    emit Changed();
}

void TRigFeed::Store(const TWitsInputFrame& frame) {
    for (const TWitsInputValue& v : frame.Values) {
        const auto quantity = TRigQuantity(v.Slot);
        Value& value = values_[size_t(v.Slot)];
        value.Metric = v.Value * ToMetric(quantity, settings_.Units);
        value.ReceivedMs = v.ReceivedMs;
    }
}

void TRigFeed::ArmSilence() {
    const qint64 left =
        lastFrameMs_ + settings_.SilenceSeconds * 1000LL - QDateTime::currentMSecsSinceEpoch();
    // The timer fires 1 ms after the deadline, when ReadingAt's strict comparison already reports
    // the feed as not alive. With a 30 s silence time and a frame just now, the timer is set to
    // 30001 ms. A deadline already past gives 0, and one hour is the cap.
    silence_.start(int(std::clamp<qint64>(left + 1, 0, 3600 * 1000)));
}

TRigReading TRigFeed::Reading() const {
    return ReadingAt(QDateTime::currentMSecsSinceEpoch());
}

TRigReading TRigFeed::ReadingAt(qint64 nowMs) const {
    TRigReading r;
    if (lastFrameMs_ == 0)
        return r;
    r.LastFrame = QDateTime::fromMSecsSinceEpoch(lastFrameMs_);
    r.Alive = nowMs - lastFrameMs_ < settings_.SilenceSeconds * 1000LL;
    if (!r.Alive)
        return r;
    auto get = [this](TRigQuantity q) -> std::optional<double> {
        const Value& v = values_[size_t(q)];
        if (v.ReceivedMs == 0 || std::isnan(v.Metric))
            return std::nullopt;
        return v.Metric;
    };
    if (const auto activity = get(TRigQuantity::Activity))
        r.Activity = int(std::lround(*activity));
    r.BitDepth = get(TRigQuantity::BitDepth);
    r.HoleDepth = get(TRigQuantity::HoleDepth);
    r.Rop = get(TRigQuantity::Rop);
    for (TRigQuantity pump : {TRigQuantity::Spm1, TRigQuantity::Spm2, TRigQuantity::Spm3}) {
        if (const auto spm = get(pump))
            r.Spm = r.Spm.value_or(0.0) + *spm;
    }
    r.FlowIn = get(TRigQuantity::FlowIn);
    r.CumStrokes = get(TRigQuantity::CumStrokes);
    r.LagStrokes = get(TRigQuantity::LagStrokes);
    r.ReturnsDepth = get(TRigQuantity::ReturnsDepth);
    const auto date = get(TRigQuantity::Date);
    const auto time = get(TRigQuantity::Time);
    if (date && time)
        r.RigTime = RigDateTime(*date, *time);
    return r;
}

QString RigStatusText(const TRigReading& reading, const QString& link) {
    QString text = QStringLiteral("Буровая: ");
    if (!reading.LastFrame.isValid()) {
        text += QStringLiteral("нет данных");
    } else {
        if (reading.Alive && reading.HoleDepth) {
            // "2000,5", never "2 000,5" or "2,000.5".
            QLocale locale;
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            text += QStringLiteral("%1 м").arg(locale.toString(*reading.HoleDepth, 'f', 1));
        } else
            text += QStringLiteral("глубина неизвестна");
        text += QStringLiteral(", %1").arg(reading.LastFrame.toString(QStringLiteral("HH:mm:ss")));
    }
    if (!link.isEmpty())
        text += QStringLiteral(" (%1)").arg(link);
    return text;
}
