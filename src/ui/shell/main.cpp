#include "shell/StartupOptions.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);

    // Command line: --workdir, --simulate, --port (shell/StartupOptions.h). The port chosen
    // there is StartupPortName(); it goes to the device link when the instrument is created.
    int exitCode = 0;
    if (!ApplyStartupOptions(exitCode))
        return exitCode;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("MainMidiForm"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
