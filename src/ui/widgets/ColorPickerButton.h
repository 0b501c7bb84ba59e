#pragma once

#include <QColor>
#include <QToolButton>

// Colours as the tables store them: a 32-bit value with red in the low byte, then green, then
// blue; the high byte is ignored.
QColor ColorFromStored(quint32 value);
quint32 StoredFromColor(const QColor& color);

// A button that shows a colour and lets the operator pick another one from the colour dialog.
// Its "color" property is the chosen colour (the property the form storage keeps).
class TColorPickerButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QColor color READ Color WRITE SetColor NOTIFY ColorChanged)
public:
    explicit TColorPickerButton(QWidget* parent = nullptr);

    quint32 StoredColor() const { return StoredFromColor(color_); }
    QColor Color() const { return color_; }
    void SetStoredColor(quint32 value) { SetColor(ColorFromStored(value)); }
    void SetColor(const QColor& color);

signals:
    void ColorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PickColor();

    QColor color_{Qt::black};
};
