#include "ui/widgets/FieldEditors.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// The name, limits, step and initial value of a spin edit, its value confirmed (no keyboard
// tracking) and aligned to the right.
template <typename Edit, typename Value>
Edit* SetUpSpinEdit(Edit* edit, const char* name, Value minimum, Value maximum, Value step,
                    Value initial) {
    edit->setObjectName(QLatin1String(name));
    edit->setRange(minimum, maximum);
    edit->setSingleStep(step);
    edit->setValue(initial);
    edit->setKeyboardTracking(false);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

} // namespace

QGridLayout* MakeFieldRowLayout(QWidget* panel) {
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(2);
    return layout;
}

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
    // The decimals first: the limits and the value are rounded to them.
    edit->setDecimals(decimals);
    return SetUpSpinEdit(edit, name, minimum, maximum, step, initial);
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
    return SetUpSpinEdit(new QSpinBox(parent), name, minimum, maximum, step, initial);
}
