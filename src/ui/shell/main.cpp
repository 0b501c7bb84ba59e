#include "core/message/MessageService.h"
#include "core/shell/StartupOptions.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtMessageService.h"
#include "ui/shell/ShutdownSignals.h"
#include "ui/shell/Translations.h"

int main(int argc, char* argv[]) {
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
