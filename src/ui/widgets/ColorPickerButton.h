#pragma once

#include "ui/spectrum/ChartColour.h"

#include <QColor>
#include <QToolButton>

// A button that shows a colour and lets the operator pick another one from the colour dialog.
// Its "color" property is the chosen colour (the property the form storage keeps).
class TColorPickerButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged)
public:
    explicit TColorPickerButton(QWidget* parent = nullptr);

    // The colour as the tables store it (red in the low byte).
    quint32 StoredColor() const { return TColorFromColor(color_); }
    QColor Color() const { return color_; }
    void SetStoredColor(quint32 value) { SetColor(ColorFromTColor(value)); }
    void SetColor(const QColor& color);

signals:
    void ColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PickColor();

    QColor color_{Qt::black};
};
