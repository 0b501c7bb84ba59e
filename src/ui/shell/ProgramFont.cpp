/*
 * Sets the whole application's font to Liberation Sans, sans serif, at 11 pixels, with Arial
 * registered as its substitute.
 */
#include "ui/shell/ProgramFont.h"

#include <QApplication>
#include <QFont>

namespace {

const QString kFamily = QStringLiteral("Liberation Sans");
constexpr int kPixelSize = 11;

} // namespace

void UseProgramFont(QApplication& app) {
    QFont::insertSubstitution(kFamily, QStringLiteral("Arial"));
    QFont font(kFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kPixelSize);
    app.setFont(font);
}
