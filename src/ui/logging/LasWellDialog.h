#pragma once

#include "core/export/LasWriter.h"

#include <QDialog>

class QLineEdit;

// "Экспорт в LAS": the well header the operator enters for the LAS files of a run (company,
// well, field, location, service company, UWI, country). It opens with the values given and
// hands back what was entered when the operator presses "Экспорт".
class TLasWellDialog : public QDialog {
    Q_OBJECT
public:
    explicit TLasWellDialog(const TLasWell& well, QWidget* parent = nullptr);

    TLasWell Well() const;
    // The editor of a field of LasWellKeys() ("company", "well", ...).
    QLineEdit* Editor(const QString& key) const;

private:
    QList<QLineEdit*> editors_; // in the order of LasWellKeys()
};
