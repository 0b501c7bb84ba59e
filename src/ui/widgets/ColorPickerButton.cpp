/*
 * A tool button that paints its colour as a framed swatch and opens the colour dialog when
 * clicked. Every change of the colour goes through SetColor, which emits ColorChanged only when
 * the kept colour really differs.
 */
#include "ui/widgets/ColorPickerButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

TColorPickerButton::TColorPickerButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &TColorPickerButton::PickColor);
}

void TColorPickerButton::SetColor(const QColor& color) {
    // The colour is converted to the stored form and back, so what is kept and compared is only
    // what that form holds.
    const QColor rgb = ColorFromTColor(TColorFromColor(color));
    if (rgb == color_)
        return;
    color_ = rgb;
    update();
    emit ColorChanged(color_);
}

void TColorPickerButton::PickColor() {
    const QColor picked = QColorDialog::getColor(color_, this);
    // A cancelled dialog returns an invalid colour, which leaves the colour as it was.
    if (picked.isValid())
        SetColor(picked);
}

void TColorPickerButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    const QRect swatch = rect().adjusted(5, 5, -6, -6);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(color_);
    painter.drawRect(swatch);
}
