/*
 * Sends gas data as WITS frames to network receivers through a QTcpServer, and to an optional
 * serial line. Apply reopens the server and the port only when the settings changed or something
 * asked for is closed, then starts the heartbeat if either opened. Send formats a cycle's gas and
 * total gas frames once; Broadcast queues each for every TWitsClient and writes it to the serial
 * port, and FramesOut records the time and restarts the heartbeat timer, so heartbeats only fill
 * silences. ReportOnce logs every failure but shows the same text only once until an Apply opens
 * everything. DroppedFrames adds up frames lost by present and departed receivers and by a busy
 * serial line.
 */
#include "core/wits/WitsOutput.h"

#include "core/message/MessageService.h"
#include "core/wits/WitsClient.h"
#include "core/wits/WitsLog.h"

#include <QHostAddress>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("WITS");
// Bytes the serial line may hold unsent before new frames are dropped (a few frames).
constexpr qint64 kSerialBacklog = 2048;

// "localhost", in any case, listens on the IPv4 loopback; text that is not an address, empty text
// included, listens on every IPv4 interface, and so does any other host name.
QHostAddress ListenAddress(const QString& text) {
    if (text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    const QHostAddress address(text);
    return address.isNull() ? QHostAddress(QHostAddress::AnyIPv4) : address;
}

} // namespace

TWitsOutput::TWitsOutput(QObject* parent) : QObject(parent) {
    heartbeat_.setSingleShot(false);
    // A coarse timer may fire 5 % late: a 20 s period would become 21 s.
    heartbeat_.setTimerType(Qt::PreciseTimer);
    // The timer repeats, and FramesOut restarts it after each frame, so it fires only after a
    // silence of one period.
    connect(&heartbeat_, &QTimer::timeout, this, &TWitsOutput::SendHeartbeat);
}

TWitsOutput::~TWitsOutput() {
    // Clients, server and port are closed here, while the members they use still exist.
    Stop();
}

bool TWitsOutput::Apply(const TWitsSettings& settings) {
    // Applying the same settings again retries what did not open. A new receiver limit applies
    // to the next connections: those connected stay.
    TWitsSettings sameLimit = settings;
    // The old limit is copied in so that a change of MaxReceivers alone reopens nothing. Example:
    // going from 10 to 5 with 8 connected keeps all 8, and new ones are refused until fewer than 5
    // remain.
    sameLimit.MaxReceivers = settings_.MaxReceivers;
    const bool reopen = !(sameLimit == settings_) || (settings.TcpEnabled && !ListeningPort()) ||
                        (settings.SerialEnabled && !SerialOpen());
    settings_ = settings;
    if (!reopen)
        return true;
    // A reopen closes every receiver, so any change to the other settings disconnects all of them.
    Stop();
    bool ok = true;
    if (settings_.TcpEnabled)
        ok = StartServer() && ok;
    if (settings_.SerialEnabled)
        ok = OpenSerial() && ok;
    // The heartbeat runs only when something opened; Stop has already stopped it.
    if (Active())
        heartbeat_.start(HeartbeatTimerMs(settings_.EffectiveHeartbeatMs()));
    // The same trouble is reported again only after it was gone.
    if (ok)
        lastReport_.clear();
    emit StatusChanged();
    return ok;
}

void TWitsOutput::Stop() {
    heartbeat_.stop();
    for (TWitsClient* client : std::as_const(clients_)) {
        // Counts of departing clients move to droppedGone_, so DroppedFrames stays cumulative
        // across restarts.
        droppedGone_ += client->DroppedFrames();
        // Connections to this object are cut first, so nothing the client emits while being
        // deleted runs the Finished handler, which edits clients_, during this loop.
        client->disconnect(this);
        delete client;
    }
    const bool hadClients = !clients_.isEmpty();
    clients_.clear();
    delete server_;
    server_ = nullptr;
    if (serial_) {
        serial_->close();
        delete serial_;
        serial_ = nullptr;
    }
    // Emitted only when receivers went away; Apply emits its own StatusChanged after reopening.
    if (hadClients)
        emit StatusChanged();
}

bool TWitsOutput::StartServer() {
    // The server exists before listen so that its error can be read; on failure it is deleted and
    // server_ is left null, so Active and ListeningPort report it closed.
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &TWitsOutput::AcceptClients);
    if (server_->listen(ListenAddress(settings_.Address), quint16(settings_.Port))) {
        qCInfo(WitsLog) << "listening on" << settings_.Address << server_->serverPort();
        return true;
    }
    const QString where = QStringLiteral("%1:%2").arg(settings_.Address).arg(settings_.Port);
    QString text;
    // The usual errors get a message saying what to do; others carry Qt's error text.
    switch (server_->serverError()) {
    case QAbstractSocket::AddressInUseError:
        text = QStringLiteral("Порт %1 уже занят другой программой: данные WITS по сети не "
                              "передаются. Выберите другой порт на странице настроек \"WITS\".")
                   .arg(where);
        break;
    case QAbstractSocket::SocketAccessError:
        text = QStringLiteral("Нет прав открыть порт %1: данные WITS по сети не передаются. "
                              "Выберите порт больше 1024.")
                   .arg(where);
        break;
    case QAbstractSocket::SocketAddressNotAvailableError:
        text = QStringLiteral("Адреса %1 нет у этого компьютера: данные WITS по сети не "
                              "передаются.")
                   .arg(settings_.Address);
        break;
    default:
        text = QStringLiteral("Не удалось открыть порт %1 для WITS (%2): данные WITS по сети не "
                              "передаются.")
                   .arg(where, server_->errorString());
        break;
    }
    delete server_;
    server_ = nullptr;
    ReportOnce(text);
    return false;
}

bool TWitsOutput::OpenSerial() {
    if (settings_.SerialPort.isEmpty()) {
        ReportOnce(QStringLiteral("Не выбран последовательный порт для WITS: данные WITS по "
                                  "последовательной линии не передаются."));
        return false;
    }
    serial_ = new QSerialPort(settings_.SerialPort, this);
    serial_->setBaudRate(settings_.SerialBaud);
    serial_->setDataBits(QSerialPort::Data8);
    serial_->setParity(QSerialPort::NoParity);
    serial_->setStopBits(QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
    // 8N1 without flow control is set before opening, so the port opens with it.
    if (serial_->open(QIODevice::ReadWrite)) {
        // The same rules as for a network receiver: what comes back is read and thrown away;
        // a line that stops is closed and reported once.
        connect(serial_, &QSerialPort::readyRead, this, [this] { serial_->readAll(); });
        connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            // Only ResourceError, the device going away, closes the port. Once serial_ is null,
            // later errors from the same object are ignored.
            if (e != QSerialPort::ResourceError || !serial_)
                return;
            const QString name = serial_->portName();
            serial_->close();
            // deleteLater, because the port is still emitting the signal being handled.
            serial_->deleteLater();
            serial_ = nullptr;
            ReportOnce(QStringLiteral("Последовательный порт %1 WITS перестал отвечать и закрыт.")
                           .arg(name));
            emit StatusChanged();
        });
        // The port opens with the settings above; a rate the port refuses shows here.
        if (serial_->baudRate() == settings_.SerialBaud)
            return true;
    }
    // Reached when open failed, or when it succeeded with a different baud rate; NoError then
    // means the rate was not taken.
    QString reason;
    switch (serial_->error()) {
    case QSerialPort::DeviceNotFoundError:
        reason = QStringLiteral("такого порта нет");
        break;
    case QSerialPort::PermissionError:
        reason = QStringLiteral("порт занят другой программой или нет прав");
        break;
    case QSerialPort::NoError:
        reason = QStringLiteral("порт не принимает скорость %1").arg(settings_.SerialBaud);
        break;
    default:
        reason = serial_->errorString();
        break;
    }
    // The port is deleted whether or not it opened.
    delete serial_;
    serial_ = nullptr;
    ReportOnce(QStringLiteral("Не удалось открыть последовательный порт %1 для WITS: %2. "
                              "Данные WITS по последовательной линии не передаются.")
                   .arg(settings_.SerialPort, reason));
    return false;
}

void TWitsOutput::ReportOnce(const QString& text) {
    qCWarning(WitsLog) << text;
    // Every failure is logged, but a text is shown only when it differs from the last; Apply
    // clears lastReport_ after a full success, so a trouble that comes back is shown again.
    if (text == lastReport_)
        return;
    lastReport_ = text;
    ShowError(kCaption, text);
}

void TWitsOutput::AcceptClients() {
    // server_ is checked on every turn because a handler run during the loop may have changed it.
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        // The limit counts receivers still connected. Example: MaxReceivers 4 with 4 connected
        // refuses a fifth; once one leaves, the next is accepted.
        if (clients_.size() >= settings_.MaxReceivers) {
            // Each receiver costs a descriptor, buffers and a share of every frame: a flood of
            // connections must not take the program's resources.
            ++refused_;
            // Logs refusals 1, 100, 200 and so on, so a flood of connections does not flood the
            // log.
            if (refused_ == 1 || refused_ % 100 == 0)
                qCWarning(WitsLog) << "receiver refused (" << settings_.MaxReceivers
                                   << "connected):" << socket->peerAddress().toString()
                                   << "refused so far:" << refused_;
            // abort drops the connection at once without sending anything; deleteLater frees the
            // socket once the event loop returns.
            socket->abort();
            socket->deleteLater();
            emit StatusChanged();
            continue;
        }
        auto* client = new TWitsClient(socket, this);
        connect(client, &TWitsClient::Finished, this, [this](TWitsClient* gone) {
            // removeOne fails when the client is no longer listed, so a second Finished from it
            // does nothing.
            if (!clients_.removeOne(gone))
                return;
            qCInfo(WitsLog) << "receiver left:" << gone->PeerText();
            droppedGone_ += gone->DroppedFrames();
            // deleteLater, because the client is still emitting Finished.
            gone->deleteLater();
            emit StatusChanged();
        });
        clients_.append(client);
        qCInfo(WitsLog) << "receiver joined:" << client->PeerText();
        emit StatusChanged();
    }
}

bool TWitsOutput::Active() const {
    return (server_ && server_->isListening()) || SerialOpen();
}

quint16 TWitsOutput::ListeningPort() const {
    return server_ && server_->isListening() ? server_->serverPort() : 0;
}

bool TWitsOutput::SerialOpen() const {
    return serial_ && serial_->isOpen();
}

qint64 TWitsOutput::DroppedFrames() const {
    // Adds the frames lost by departed receivers, by the serial line and by each present receiver.
    qint64 dropped = droppedGone_ + serialDropped_;
    for (const TWitsClient* client : clients_)
        dropped += client->DroppedFrames();
    return dropped;
}

qint64 TWitsOutput::PendingBytes() const {
    qint64 pending = 0;
    for (const TWitsClient* client : clients_)
        pending += client->PendingBytes();
    return pending;
}

void TWitsOutput::Send(const TGasComposition& composition) {
    // While nothing is open no frame is formatted and the sequence number does not move.
    if (!Active())
        return;
    // sequence_ is incremented before use, so the first gas frame is numbered 1; Apply and Stop
    // never reset it.
    Broadcast(WitsGasFrame(composition, ++sequence_, settings_.Frame, Context().laggedDepth));
    Broadcast(WitsTotalGasFrame(composition, settings_.Frame));
    FramesOut();
}

void TWitsOutput::SendHeartbeat() {
    // The timer runs only while the output is active, since Apply starts it only then and Stop
    // stops it.
    Broadcast(WitsHeartbeatFrame(settings_.Frame));
    FramesOut();
}

void TWitsOutput::Broadcast(const QByteArray& frame) {
    // Every receiver only queues the frame: the network takes it when the event loop finds each
    // socket ready. A receiver may leave while frames are handed out.
    const QList<TWitsClient*> clients = clients_;
    for (TWitsClient* client : clients)
        client->Push(frame);
    if (SerialOpen()) {
        // A frame is written whole or dropped whole: when more than kSerialBacklog bytes wait
        // unsent, it is counted in serialDropped_ instead, so the backlog stays near 2048 bytes.
        if (serial_->bytesToWrite() <= kSerialBacklog)
            serial_->write(frame);
        else
            ++serialDropped_;
    }
    // Counts each frame once, however many receivers it went to.
    ++framesSent_;
}

void TWitsOutput::FramesOut() {
    lastFrame_ = QDateTime::currentDateTime();
    // The heartbeat period counts from the last frame of any kind.
    heartbeat_.start(HeartbeatTimerMs(settings_.EffectiveHeartbeatMs()));
    emit StatusChanged();
}

int HeartbeatTimerMs(int periodMs) {
    // Example: 20000 ms gives 20000 - min(500, 500) = 19500; 10000 ms gives 10000 - 250 = 9750;
    // 60000 ms gives 60000 - min(1500, 500) = 59500.
    return periodMs - std::min(periodMs / 40, 500);
}

QString WitsStatusText(int clients, const QDateTime& lastFrame, qint64 refused) {
    QString text = QStringLiteral("WITS: %1 клиент(ов)").arg(clients);
    // An invalid lastFrame means no frame went out yet, so the time is left out.
    if (lastFrame.isValid())
        text += QStringLiteral(", %1").arg(lastFrame.toString(QStringLiteral("HH:mm:ss")));
    if (refused > 0)
        text += QStringLiteral(", отказано %1").arg(refused);
    return text;
}
