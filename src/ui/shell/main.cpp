#include "core/message/MessageService.h"
#include "core/shell/StartupOptions.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtMessageService.h"
#include "ui/shell/ShutdownSignals.h"
#include "ui/shell/Translations.h"

#include "DironVersion.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    // The command line is read before the application object exists: --help, --version and a
    // wrong option print their text on a plain terminal, without a display.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        int exitCode = 0;
        const std::optional<TStartupOptions> options = ParseStartupOptions(arguments, exitCode);
        if (!options)
            return exitCode;
        if (options->ShowVersion) {
            std::fputs("diron " DIRON_VERSION "\n" DIRON_VERSION_NOTICE, stdout);
            return 0;
        }
    }

    TDironApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("diron"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DIRON_VERSION));

    // Command line: --workdir, --simulate, --port (shell/StartupOptions.h). The port chosen
    // there is StartupPortName(); it goes to the device link when the instrument is created.
    int exitCode = 0;
    if (!ApplyStartupOptions(exitCode))
        return exitCode;

    InstallRussianQtTranslations(app);
    QtMessageService messages;
    InstallMessageService(&messages);

    int result = 0;
    try {
        TMainMidiForm window;
        TShutdownSignals shutdownSignals;
        QObject::connect(&shutdownSignals, &TShutdownSignals::ShutdownRequested, &window,
                         &TMainMidiForm::RequestShutdown);
        FormStorage::ShowRestored(&window);
        result = app.exec();
    } catch (...) {
        ShowCurrentException();
        result = 1;
    }
    InstallMessageService(nullptr);
    return result;
}
