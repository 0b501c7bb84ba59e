#pragma once

#include "core/message/MessageService.h"

#include <QString>

// What the operator sees of a recorded message box: its icon and buttons (the kind), caption and
// text, as one value, so that a test checks a box in one QCOMPARE and a failure prints all three.
struct TBoxFields {
    MessageKind Kind = MessageKind::Plain;
    QString Caption;
    QString Text;

    bool operator==(const TBoxFields&) const = default;
};

TBoxFields BoxFields(const RecordingMessageService::Box& box);

// For QCOMPARE's failure message.
char* toString(const TBoxFields& box);
