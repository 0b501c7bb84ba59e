/*
 * Builds a form of line editors, one per key of LasWellKeys(), each labelled by position from
 * kLabels and filled from the matching TLasWell field through FieldOf. Well() reads the editors
 * back in the same order through SetLasWellValue, trimming each value. Editor finds an editor by
 * key. The label list, FieldOf's field list and LasWellKeys() are all indexed by position, so they
 * must stay in the same order and of the same length.
 */
#include "ui/logging/LasWellDialog.h"

#include "core/export/LasWellFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The labels of the fields in the order of LasWellKeys().
const char* const kLabels[] = {
    "Компания:",       "Скважина:",           "Месторождение:",
    "Местоположение:", "Сервисная компания:", "UWI (идентификатор скважины):",
    "Страна:"};

// index must be 0 to 6; it maps a position in LasWellKeys() to the matching field of the well.
QString FieldOf(const TLasWell& well, int index) {
    const QString* fields[] = {&well.Company, &well.Well, &well.Field,  &well.Location,
                               &well.Service, &well.Uwi,  &well.Country};
    return *fields[index];
}

} // namespace

TLasWellDialog::TLasWellDialog(const TLasWell& well, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LasWellDialog"));
    setWindowTitle(QStringLiteral("Экспорт в LAS"));
    auto* form = new QFormLayout;
    const QStringList keys = LasWellKeys();
    for (int k = 0; k < keys.size(); ++k) {
        auto* editor = new QLineEdit(FieldOf(well, k), this);
        // The editor's object name is its key, so it can be found by name as well as through
        // Editor.
        editor->setObjectName(keys[k]);
        editor->setMinimumWidth(260);
        form->addRow(QString::fromUtf8(kLabels[k]), editor);
        editors_.append(editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Renames the OK and Cancel buttons; accept and reject are connected to the dialog below.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Экспорт"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TLasWell TLasWellDialog::Well() const {
    TLasWell well;
    const QStringList keys = LasWellKeys();
    for (int k = 0; k < keys.size(); ++k)
        SetLasWellValue(well, keys[k], editors_[k]->text().trimmed());
    return well;
}

QLineEdit* TLasWellDialog::Editor(const QString& key) const {
    // For an unknown key, indexOf gives -1 and QList::value returns a default value out of range,
    // so the result is nullptr.
    return editors_.value(int(LasWellKeys().indexOf(key)));
}
