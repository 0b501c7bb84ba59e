#include "ui/shell/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallRussianQtTranslations(QCoreApplication& application) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&application);
    // qtbase carries the dialogs and buttons; the qt_ru catalogue includes it on older systems.
    if (translator->load(QStringLiteral("qtbase_ru"), folder) ||
        translator->load(QStringLiteral("qt_ru"), folder)) {
        if (QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}
