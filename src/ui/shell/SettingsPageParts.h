#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QWidget;

// What the pages of the settings window are made of.

// A page: the group boxes and controls one under the other, the rest of the height left empty.
QWidget* SettingsPageOf(const QList<QWidget*>& groups);
QLabel* SettingsCaption(const QString& text, QWidget* parent);
QCheckBox* SettingsCheckBox(const char* name, const QString& text, bool checked,
                            const QString& hint, QWidget* parent);
// The hint of the check boxes of the logarithmic axes (and of the smoothing).
QString SettingsLogHint();
