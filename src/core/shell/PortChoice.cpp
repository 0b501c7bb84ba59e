/*
 * Chooses the serial port to start on by a fixed order of precedence, and builds the list offered
 * for choice so that the port in use stays selectable.
 */
#include "core/shell/PortChoice.h"

QString StartPortName(const QString& commandLine, const QString& stored, const QStringList& listed,
                      const QString& current) {
    if (!commandLine.isEmpty())
        return commandLine;
    if (!stored.isEmpty())
        return stored;
    if (!listed.isEmpty())
        return listed.first();
    return current;
}

QStringList OfferedPortNames(const QStringList& listed, const QString& inUse) {
    QStringList names = listed;
    if (!inUse.isEmpty() && !names.contains(inUse))
        names.append(inUse);
    return names;
}
