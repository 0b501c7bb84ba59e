#pragma once

#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QStackedWidget;
class QToolButton;

// A page control whose tabs lie below the pages in as many rows as their fixed width needs (a
// narrow panel of seven pages shows its tabs two by two). Selecting a page from the program
// (SetCurrentIndex) is silent; the operator's click on a tab emits PageChanged.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    TPageControl(int tabWidth, int tabHeight, int tabsPerRow, QWidget* parent = nullptr);

    // Adds a page with its tab caption; returns its index.
    int AddPage(QWidget* page, const QString& caption);
    int Count() const;
    int CurrentIndex() const;
    void SetCurrentIndex(int index);
    QWidget* Page(int index) const;
    QToolButton* Tab(int index) const;

signals:
    // The operator chose another page.
    void PageChanged(int index);

private:
    int tabWidth_;
    int tabHeight_;
    int tabsPerRow_;
    QStackedWidget* pages_;
    QGridLayout* tabs_;
    QButtonGroup* group_;
};
