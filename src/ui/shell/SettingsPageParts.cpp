/*
 * Small builders shared by the settings pages: a page that stacks widgets, a caption label, a
 * named check box with an optional hint, and the hint text shared by the logarithm boxes.
 */
#include "ui/shell/SettingsPageParts.h"

#include "ui/windowbase/Hint.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

// Widgets are stacked top to bottom with 3-pixel margins and spacing. The final stretch takes the
// spare height, so the groups sit at the top. The page has no parent; whoever takes it owns it.
QWidget* SettingsPageOf(const QList<QWidget*>& groups) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    for (QWidget* group : groups)
        layout->addWidget(group);
    layout->addStretch(1);
    return page;
}

QLabel* SettingsCaption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// The object name is set from the Latin-1 name. An empty hint skips SetHint.
QCheckBox* SettingsCheckBox(const char* name, const QString& text, bool checked,
                            const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    if (!hint.isEmpty())
        SetHint(box, hint);
    return box;
}

QString SettingsLogHint() {
    return QStringLiteral(
        "Установите галочку для включения режима логарифмирования оси Y (интенсивности).");
}
