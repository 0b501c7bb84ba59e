/*
 * Wires a TCP and a serial WITS input into one TRigFeed and folds their states into the status
 * line. Received bytes and lost connections go to the feed. The feed's changes and both inputs'
 * state changes all surface as StatusChanged.
 */
#include "core/wits/RigInput.h"

#include "core/wits/WitsSerialInput.h"
#include "core/wits/WitsTcpInput.h"

TRigInput::TRigInput(QObject* parent)
    : QObject(parent), feed_(new TRigFeed(this)), tcp_(new TWitsTcpInput(this)),
      serial_(new TWitsSerialInput(this)) {
    // feed_ is the context object, so these forwards end when the feed is destroyed.
    connect(tcp_, &TWitsTcpInput::Received, feed_, [this](const QByteArray& b) { feed_->Take(b); });
    connect(serial_, &TWitsSerialInput::Received, feed_,
            [this](const QByteArray& b) { feed_->Take(b); });
    connect(tcp_, &TWitsTcpInput::Lost, feed_, &TRigFeed::ConnectionLost);
    connect(serial_, &TWitsSerialInput::Lost, feed_, &TRigFeed::ConnectionLost);
    connect(feed_, &TRigFeed::Changed, this, &TRigInput::StatusChanged);
    connect(tcp_, &TWitsTcpInput::StateChanged, this, &TRigInput::StatusChanged);
    connect(serial_, &TWitsSerialInput::StateChanged, this, &TRigInput::StatusChanged);
}

// Both links are closed here, before the child objects are destroyed along with this one.
TRigInput::~TRigInput() {
    Stop();
}

void TRigInput::Apply(const TWitsInputSettings& settings) {
    // The first Apply opens whatever is enabled. Later calls restart a connection only when its
    // own fields changed, so a change of units leaves both links up.
    const bool reopenTcp = !applied_ || settings.TcpEnabled != settings_.TcpEnabled ||
                           settings.Host != settings_.Host || settings.Port != settings_.Port;
    const bool reopenSerial = !applied_ || settings.SerialEnabled != settings_.SerialEnabled ||
                              settings.SerialPort != settings_.SerialPort ||
                              settings.SerialBaud != settings_.SerialBaud;
    settings_ = settings;
    applied_ = true;
    feed_->Apply(settings);
    if (reopenTcp) {
        tcp_->Stop();
        if (settings.TcpEnabled)
            tcp_->Start(settings.Host, settings.Port);
    }
    if (reopenSerial) {
        serial_->Stop();
        if (settings.SerialEnabled)
            serial_->Start(settings.SerialPort, settings.SerialBaud);
    }
    emit StatusChanged();
}

void TRigInput::Stop() {
    tcp_->Stop();
    serial_->Stop();
}

QString TRigInput::StatusText() const {
    if (!settings_.TcpEnabled && !settings_.SerialEnabled)
        return {};
    QString trouble;
    // A TCP trouble is reported first; a closed serial port is reported only when TCP is off.
    if (settings_.TcpEnabled && !tcp_->Connected())
        trouble = QStringLiteral("нет связи");
    else if (settings_.SerialEnabled && !serial_->Open() && !settings_.TcpEnabled)
        trouble = QStringLiteral("порт закрыт");
    return RigStatusText(feed_->Reading(), trouble);
}
