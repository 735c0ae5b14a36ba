/*
 * Extends the week-view fixture with seven visible overview pages, each given its own page type
 * and day count, installs the model, and adds a tab per page. showPage switches the current page
 * and tab without emitting tab signals, and rowTexts collects one grid row's texts for comparison.
 */
#include "overview_fixture.h"

#include <QSignalBlocker>
#include <QTabBar>

#include "refdata/reference_model.h"

namespace {

// Starts from a day-plan page with the given resources, then overrides its type and day count and
// makes it visible.
refdata::PageRec overviewPage(const QString& name, int type, const QString& resources, int days) {
    refdata::PageRec p = dayPlanPage(name, resources);
    p.PageType = static_cast<quint8>(type);
    p.DisplayDays = static_cast<qint16>(days);
    p.Visible = refdata::kTrue;
    return p;
}

}  // namespace

void OverviewTest::SetUp() {
    WeekViewTest::SetUp();
    model()
        .page(kRoughPage, overviewPage(QStringLiteral("Rough"), 7, QStringLiteral("D3;D4;"), 7))
        .page(kCoarsePage, overviewPage(QStringLiteral("Coarse"), 10, QStringLiteral("D3;D4;"), 6))
        .page(kYearPage, overviewPage(QStringLiteral("Year"), 15, QStringLiteral("D3;D4;"), 0))
        .page(kMonthsPage, overviewPage(QStringLiteral("Months"), 16, QString(), 0))
        .page(kSequencePage, overviewPage(QStringLiteral("Seq"), 17, QStringLiteral("D3;D4;"), 7))
        .page(kDaySequencePage, overviewPage(QStringLiteral("Day seq"), 18, QString(), 0))
        .page(kAllSequencePage, overviewPage(QStringLiteral("All seq"), 19, QString(), 0));
    installModel();
    for (int page = 1; page <= kAllSequencePage; ++page) {
        window().TabStrip1->addTab(refdata::gPages.value(page).Name);
        // setTabData addresses the tab at index `page`, so each page's tab must land at the index
        // equal to its number.
        window().TabStrip1->setTabData(page, page);
    }
}

void OverviewTest::showPage(int page) {
    window().CurrentPageId = static_cast<qint16>(page);
    // The blocker keeps tab-change handlers from running, so the page id set above is the only
    // change made.
    const QSignalBlocker quiet(window().TabStrip1);
    window().TabStrip1->setCurrentIndex(page);
}

QStringList OverviewTest::rowTexts(int row) {
    QStringList texts;
    // Covers every column, so the list is as long as the grid is wide.
    for (int c = 0; c < grid().cols(); ++c) {
        texts.append(text(row, c));
    }
    return texts;
}
