#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace core {

// The help viewer: one window for the whole run that shows the help pages, follows
// their links and goes back and forward through the pages seen.
class HelpWindow : public QWidget {
    Q_OBJECT
  public:
    // The one help window, created on first use.
    static HelpWindow* instance();

    // Shows the page (with its anchor) and brings the window to the front.
    void showPage(const QUrl& page);
    QUrl currentPage() const;

    QTextBrowser* browser() const { return browser_; }

  private:
    HelpWindow();

    QTextBrowser* browser_;
    QPushButton* btnBack_;
    QPushButton* btnForward_;
};

}  // namespace core
