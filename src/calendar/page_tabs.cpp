/*
 * Draws the current tab unselected whenever the predicate given to setCurrentShown says the grid
 * shows another view; without a predicate the current tab is drawn selected as usual.
 */
#include "calendar/page_tabs.h"

#include <QStyleOptionTab>
#include <utility>

namespace calendar {

PageTabs::PageTabs(QWidget* parent) : QTabBar(parent) {}

void PageTabs::setCurrentShown(std::function<bool()> shown) {
    currentShown_ = std::move(shown);
    // Repaints at once, so the tabs follow the new predicate without waiting for another change.
    update();
}

int PageTabs::selectedTab() const {
    if (currentIndex() < 0 || (currentShown_ && !currentShown_()))
        return -1;
    return currentIndex();
}

void PageTabs::initStyleOption(QStyleOptionTab* option, int tabIndex) const {
    QTabBar::initStyleOption(option, tabIndex);
    // Runs once per tab, so while no tab is selected each one loses the selected state and its
    // neighbours' adjacency.
    if (selectedTab() >= 0)
        return;
    option->state &= ~QStyle::State_Selected;
    option->selectedPosition = QStyleOptionTab::NotAdjacent;
}

}  // namespace calendar
