#pragma once

#include <QList>
#include <QWidget>

class QLabel;

// A status bar of fixed-width text panels side by side; the last panel takes the rest of the
// width (at least its own). Panels are addressed from 0, left to right.
class TStatusPanelBar : public QWidget {
    Q_OBJECT
public:
    struct PanelLayout {
        int width = 100;
        bool bevel = true;
    };

    TStatusPanelBar(const QList<PanelLayout>& panels, QWidget* parent = nullptr);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Texts of panels outside 0 ... PanelCount() - 1 are ignored (an empty text is read).
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    QLabel* Panel(int panel) const;

private:
    QList<QLabel*> panels_;
};
