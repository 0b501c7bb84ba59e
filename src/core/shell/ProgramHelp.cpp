/*
 * Swaps the first word after a leading "Usage: " for the given name, and leaves any other help
 * text unchanged.
 */
#include "core/shell/ProgramHelp.h"

#include <QCommandLineParser>

QString HelpTextNamed(const QCommandLineParser& parser, const QString& program) {
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    if (text.startsWith(usage)) {
        const qsizetype end = text.indexOf(u' ', usage.size());
        if (end > 0)
            text.replace(usage.size(), end - usage.size(), program);
    }
    return text;
}
