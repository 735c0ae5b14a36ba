/*
 * Keeps one help window per run in a guarded pointer. instance creates the window on first use;
 * because it deletes itself on close, the pointer turns null and the next call builds a new one.
 * The back and forward buttons follow the browser's history signals, and the window title follows
 * each page that is loaded.
 */
#include "core/help_window.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/window_utils.h"

namespace core {

HelpWindow* HelpWindow::instance() {
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
    }
    return window;
}

HelpWindow::HelpWindow()
    : browser_(new QTextBrowser(this)),
      btnBack_(new QPushButton(QStringLiteral("<"), this)),
      btnForward_(new QPushButton(QStringLiteral(">"), this)) {
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    browser_->setObjectName(QStringLiteral("browser"));
    // Links to external targets open in the system browser instead of this window.
    browser_->setOpenExternalLinks(true);
    btnBack_->setObjectName(QStringLiteral("btnBack"));
    btnForward_->setObjectName(QStringLiteral("btnForward"));
    // Both buttons stay disabled until the browser reports history in their direction.
    btnBack_->setEnabled(false);
    btnForward_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBack_);
    buttons->addWidget(btnForward_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(720, 640);

    connect(btnBack_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(btnForward_, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, btnBack_, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, btnForward_, &QPushButton::setEnabled);
    // The window title takes the document title of each page as it loads.
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser_->documentTitle()); });
}

void HelpWindow::showPage(const QUrl& page) {
    browser_->setSource(page);
    ShowFormRestored(this);
}

QUrl HelpWindow::currentPage() const {
    return browser_->source();
}

}  // namespace core
