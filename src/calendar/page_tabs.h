#pragma once

#include <QTabBar>
#include <functional>

class QStyleOptionTab;

namespace calendar {

// The calendar window's page tabs. The current tab is drawn selected only while the grid
// shows that page's own view: a view that belongs to no page (a person's appointments, a
// result list, one resource's week opened from a day plan) leaves every tab unselected,
// so no tab names a view that is not shown.
class PageTabs : public QTabBar {
    Q_OBJECT

  public:
    explicit PageTabs(QWidget* parent = nullptr);

    // Tells whether the grid shows the view of the current tab's page; asked whenever the
    // tabs are drawn.
    void setCurrentShown(std::function<bool()> shown);

    // The tab drawn selected: the current one while its page's view is shown, else -1.
    int selectedTab() const;

  protected:
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;

  private:
    std::function<bool()> currentShown_;
};

}  // namespace calendar
