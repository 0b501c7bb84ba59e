/*
 * Shows the rig input's status text in a label, refreshing on each StatusChanged and hiding itself
 * while the text is empty.
 */
#include "ui/shell/RigStatusPanel.h"

#include "core/wits/RigInput.h"

TRigStatusPanel::TRigStatusPanel(TRigInput& input, QWidget* parent)
    : QLabel(parent), input_(input) {
    setObjectName(QStringLiteral("RigStatusPanel"));
    connect(&input_, &TRigInput::StatusChanged, this, &TRigStatusPanel::Show);
    Show();
}

void TRigStatusPanel::Show() {
    const QString text = input_.StatusText();
    setText(text);
    setVisible(!text.isEmpty());
}
