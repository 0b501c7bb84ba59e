/*
 * Tracks the link's condition from how each exchange ends and turns it into the indicator's words.
 * ExchangeEnded is the main input: an answer clears the condition, the failure count and the loss
 * time, while each failure counts another in a row and may change the condition. PortLost marks
 * the port missing between exchanges without touching the count. Text and LinkFailureText only
 * read this state or a cause.
 */
#include "core/link/LinkHealth.h"

void TLinkHealth::ExchangeEnded(bool answered, TLinkFailure cause, const QDateTime& started) {
    if (answered) {
        condition_ = TCondition::Normal;
        failuresInRow_ = 0;
        lostSince_ = {};
        return;
    }
    lastFailure_ = cause;
    // Post-increment: only the first failure of a run sets lostSince_, so failed exchanges started
    // at 10:00:01, 10:00:02 and 10:00:03 all report the loss from 10:00:01.
    if (failuresInRow_++ == 0)
        lostSince_ = started;
    // A port cause shows the port missing at once; a timeout reaches NoReply only on the third
    // failure in a row, and before that the condition stays as it was, so a port failure then a
    // timeout still reads PortMissing.
    if (cause == TLinkFailure::PortUnavailable || cause == TLinkFailure::PortDenied ||
        cause == TLinkFailure::PortLost)
        condition_ = TCondition::PortMissing;
    else if (failuresInRow_ >= kFailuresForNoReply)
        condition_ = TCondition::NoReply; // the port is there again, the board is not
}

void TLinkHealth::PortLost() {
    // The failure count and loss time are left as they are; only an answered exchange resets them.
    lastFailure_ = TLinkFailure::PortLost;
    condition_ = TCondition::PortMissing;
}

QString TLinkHealth::Text(const QString& portName) const {
    switch (condition_) {
    case TCondition::NoReply:
        return QStringLiteral("Нет связи с ДИРОН с ") + lostSince_.toString(u"hh:mm:ss");
    case TCondition::PortMissing:
        // A port without rights: the operator is not in the group of the serial devices.
        if (lastFailure_ == TLinkFailure::PortDenied)
            return QStringLiteral("Порт ") + portName +
                   QStringLiteral(" недоступен: нет прав (группа dialout)");
        return QStringLiteral("Порт ") + portName + QStringLiteral(" недоступен");
    case TCondition::Normal:
        break;
    }
    return QStringLiteral("Связь с ДИРОН");
}

QString LinkFailureText(TLinkFailure cause) {
    switch (cause) {
    case TLinkFailure::Timeout:
        return QStringLiteral("нет ответа");
    case TLinkFailure::PortUnavailable:
        return QStringLiteral("порт не открывается");
    case TLinkFailure::PortDenied:
        return QStringLiteral("нет прав на порт: добавьте пользователя в группу dialout "
                              "(sudo adduser $USER dialout) и войдите в систему заново");
    case TLinkFailure::PortLost:
        return QStringLiteral("порт пропал");
    case TLinkFailure::None:
        break;
    }
    return QStringLiteral("нет");
}
