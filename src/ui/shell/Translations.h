#pragma once

class QCoreApplication;

// Makes Qt's own dialogs and buttons speak Russian ("Да" / "Нет", "Отмена", ...) with the Qt
// translations installed on the system. True when they were found and installed.
bool InstallRussianQtTranslations(QCoreApplication& application);
