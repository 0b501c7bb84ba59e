#pragma once

#include <QColor>
#include <QtGlobal>

// Colours are kept and passed around as 32-bit values with red in the low byte, green in the
// second and blue in the third (the form the range tables store). These convert them for drawing.
inline QColor ColorFromTColor(quint32 value) {
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

inline quint32 TColorFromColor(const QColor& colour) {
    return quint32(colour.red()) | (quint32(colour.green()) << 8) | (quint32(colour.blue()) << 16);
}

constexpr quint32 kTColorRed = 0x0000FFu;
constexpr quint32 kTColorGreen = 0x008000u;
constexpr quint32 kTColorYellow = 0x00FFFFu;
