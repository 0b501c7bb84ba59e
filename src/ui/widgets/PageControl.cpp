/*
 * Pages sit in a stacked widget with a grid of checkable tool buttons below them as tabs, tied
 * together by one exclusive button group. AddPage uses the page index from the stack as the button
 * id and to place the button in the grid. A click switches the stack and emits PageChanged.
 * SetCurrentIndex switches the page and checks its tab without the signal, since setChecked does
 * not emit idClicked.
 */
#include "ui/widgets/PageControl.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TPageControl::TPageControl(int tabWidth, int tabHeight, int tabsPerRow, QWidget* parent)
    : QWidget(parent), tabWidth_(tabWidth), tabHeight_(tabHeight),
      tabsPerRow_(std::max(tabsPerRow, 1)), pages_(new QStackedWidget(this)),
      tabs_(new QGridLayout), group_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    pages_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(pages_, 1);
    tabs_->setContentsMargins(0, 0, 0, 0);
    tabs_->setSpacing(0);
    layout->addLayout(tabs_);
    group_->setExclusive(true);
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) {
        // A click on the tab already shown emits nothing.
        if (index == pages_->currentIndex())
            return;
        pages_->setCurrentIndex(index);
        emit PageChanged(index);
    });
}

int TPageControl::AddPage(QWidget* page, const QString& caption) {
    const int index = pages_->addWidget(page);
    auto* tab = new QToolButton(this);
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setFixedSize(tabWidth_, tabHeight_);
    tab->setAutoRaise(false);
    tab->setToolTip(page->toolTip());
    tab->setStatusTip(page->statusTip());
    group_->addButton(tab, index);
    // Tabs fill each row from the left; with 2 per row, page 4 goes to row 2, column 0.
    tabs_->addWidget(tab, index / tabsPerRow_, index % tabsPerRow_);
    // Only the first page added becomes current in the stack, so only its tab starts checked.
    if (index == pages_->currentIndex())
        tab->setChecked(true);
    return index;
}

int TPageControl::Count() const {
    return pages_->count();
}

int TPageControl::CurrentIndex() const {
    return pages_->currentIndex();
}

void TPageControl::SetCurrentIndex(int index) {
    // Out-of-range indices are ignored, so button(index) below finds a button.
    if (index < 0 || index >= pages_->count())
        return;
    pages_->setCurrentIndex(index);
    group_->button(index)->setChecked(true);
}

QWidget* TPageControl::Page(int index) const {
    return pages_->widget(index);
}

QToolButton* TPageControl::Tab(int index) const {
    return qobject_cast<QToolButton*>(group_->button(index));
}
