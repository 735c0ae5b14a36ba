/*
 * Checks that the calendar window's export menu entry and toolbar button carry their texts and
 * that each runs the view export hook installed through calendar::setViewExport, once per use.
 */
#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "window_fixture.h"

TEST_F(CalendarWindowTest, ExportMenuEntryAndButtonRunTheViewExport) {
    int exports = 0;
    calendar::setViewExport([&] { ++exports; });
    calendar::FrmTerminliste& w = window();
    EXPECT_EQ(w.menuExport->title(), QStringLiteral("Export..."));
    EXPECT_EQ(w.menuExport2Excel->text(), QStringLiteral("to a spreadsheet"));
    EXPECT_EQ(w.cmdExport2Excel->toolTip(), QStringLiteral("export to a spreadsheet"));
    ASSERT_TRUE(w.menuExport2Excel->isEnabled());
    ASSERT_TRUE(w.cmdExport2Excel->isEnabled());
    w.menuExport2Excel->trigger();
    w.cmdExport2Excel->click();
    // One call from the menu trigger and one from the button click.
    EXPECT_EQ(exports, 2);
}
