#include "ui/widgets/FieldEditors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

QLabel* MakeFieldCaption(QWidget* parent, const QString& text, int width) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->setWordWrap(false);
    // Short lines in the small type of the captions.
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    label->setFixedWidth(width);
    return label;
}

QDoubleSpinBox* MakeDoubleEdit(QWidget* parent, const char* name, double minimum, double maximum,
                               double step, int decimals, double initial) {
    auto* edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDecimals(decimals);
    edit->setRange(minimum, maximum);
    edit->setSingleStep(step);
    edit->setValue(initial);
    edit->setKeyboardTracking(false);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QComboBox* MakeYesNoChoice(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems({QStringLiteral("Да"), QStringLiteral("Нет")});
    combo->setCurrentIndex(0);
    return combo;
}

QSpinBox* MakeIntegerEdit(QWidget* parent, const char* name, int minimum, int maximum, int step,
                          int initial) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(minimum, maximum);
    edit->setSingleStep(step);
    edit->setValue(initial);
    edit->setKeyboardTracking(false);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
