/*
 * Builds a row of labels from the panel layouts, each addressed by its index.
 */
#include "ui/windowbase/StatusPanelBar.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusPanelBar::TStatusPanelBar(const QList<PanelLayout>& panels, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(2);
    // Every label except the last has a fixed width. The last one has the stretch and an Ignored
    // horizontal policy, so a long text cannot widen the bar, while its minimum width is still
    // kept.
    for (int i = 0; i < panels.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        label->setFrameShape(panels[i].bevel ? QFrame::Panel : QFrame::NoFrame);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        label->setIndent(2);
        const bool last = i == panels.size() - 1;
        if (last) {
            label->setMinimumWidth(panels[i].width);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            layout->addWidget(label, 1);
        } else {
            label->setFixedWidth(panels[i].width);
            layout->addWidget(label);
        }
        panels_.append(label);
    }
    // The height comes from the font plus 6 pixels of margin and frame; for example, a 16-pixel
    // font line gives a bar 22 pixels high.
    const int height = fontMetrics().height() + 6;
    setFixedHeight(height);
}

void TStatusPanelBar::SetPanelText(int panel, const QString& text) {
    if (QLabel* label = Panel(panel))
        label->setText(text);
}

QString TStatusPanelBar::PanelText(int panel) const {
    const QLabel* label = Panel(panel);
    return label ? label->text() : QString();
}

QLabel* TStatusPanelBar::Panel(int panel) const {
    // An out-of-range index returns null, which SetPanelText turns into a no-op and PanelText into
    // an empty string.
    return panel >= 0 && panel < panels_.size() ? panels_[panel] : nullptr;
}
