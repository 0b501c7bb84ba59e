#pragma once

#include <QString>
#include <QStringList>

// The serial port the program starts on: the one the command line chose (--port, --simulate)
// for this run; else the operator's stored choice; else the first port the system lists; else
// the port the link already names.
QString StartPortName(const QString& commandLine, const QString& stored, const QStringList& listed,
                      const QString& current);

// The ports offered for choice: the system's ports, then the port in use when the system does not
// list it (a pseudo-terminal of the simulated board, a path given with --port).
QStringList OfferedPortNames(const QStringList& listed, const QString& inUse);
