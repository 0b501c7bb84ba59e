#pragma once

#include <QString>

class QCommandLineParser;

// The parser's help text with the usage line under the program's own name, however it was
// started (a path, a link, a test without an application object).
QString HelpTextNamed(const QCommandLineParser& parser, const QString& program);
