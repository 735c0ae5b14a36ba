// The windows a receptionist works in, in each language of the interface: no label,
// button or box shows its text cut.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <tuple>

#include "calendar/calendar_state.h"
#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "cut_texts.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/ui/elided_check_box.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"

namespace {

// The interface language and the point size of the font (0: the platform's default; a
// desktop's usual font is larger than the one the offscreen platform gives).
using LanguageAndFont = std::tuple<const char*, int>;

class CutLabels : public RunningProgram, public ::testing::WithParamInterface<LanguageAndFont> {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        font_ = QApplication::font();
        if (std::get<1>(GetParam()) > 0) {
            QFont desktop = font_;
            desktop.setPointSize(std::get<1>(GetParam()));
            QApplication::setFont(desktop);
        }
    }
    void TearDown() override {
        RunningProgram::TearDown();
        QApplication::setFont(font_);
        vb::resetClock();
        core::gStorageDateWarned = false;
    }
    // Starts the program with the example appointments on Wednesday 12/16/2026 at 11:00.
    // The test's clock is not the file times': the warning about that counts as given.
    void startOnWednesdayWithExamples() {
        vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(11, 0)); });
        core::gStorageDateWarned = true;
        start(language(), true);
    }
    static QString language() { return QString::fromLatin1(std::get<0>(GetParam())); }
    static std::string where() {
        return std::string(std::get<0>(GetParam())) + " at " +
               std::to_string(QApplication::font().pointSize()) + " pt";
    }
    QFont font_;

    static bool fitsScreen(const QWidget& window) {
        const QRect screen = window.screen()->availableGeometry();
        return screen.width() >= 1024 && screen.height() >= 738;
    }
    // Checks every tab of the window.
    void expectWhole(QWidget* window, const char* name) {
        const QStringList cut = CutTextsOnEveryTab(window);
        EXPECT_TRUE(cut.isEmpty()) << name << " in " << where() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_P(CutLabels, ReceptionistWindowsShowEveryTextWhole) {
    start(language());
    if (!fitsScreen(calendarWindow()))
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    PromptScript prompts;
    // A service whose name is longer than any box of a fixed width, as the practice
    // names it, read in again as after a change of the definitions.
    const QString longService =
        QStringLiteral("Langzeit-Blutdruckmessung über 24 Stunden mit Auswertung");
    core::gDB.execute(QStringLiteral("UPDATE Untersuchungen SET Name = ? WHERE Kennummer = 1"),
                      {vb::Variant(longService)});
    calendarWindow().menuReloadRessources->trigger();
    QApplication::processEvents();
    calendar::FrmTerminliste& w = calendarWindow();
    expectWhole(&w, "calendar");

    const ui::GridModel& g = w.grid();
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    appointment.btnShowReserveDetails->click();
    expectWhole(&appointment, "appointment");
    const auto* service = dynamic_cast<ui::ElidedCheckBox*>(appointment.chkUntersuchungen(1));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->text(), longService);
    EXPECT_TRUE(service->shownText().endsWith(QChar(0x2026))) << service->shownText().toStdString();
    appointment.close();

    // The appointment list of the empty new record asks for a name first.
    prompts.expectMessage(
        core::LoadText(1344).section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("%s"), 0, 0));
    w.menuPatient->trigger();
    expectWhole(&persons::frmAdressen(), "person");
    persons::frmAdressen().hide();

    w.menuPreferences->trigger();
    expectWhole(&settings::frmVorgaben(), "settings");
}

// The appointment window's panel of resources and services: no heading or box lies over
// another (a box drawn over the one above cuts its text).
TEST_P(CutLabels, ResourcePanelRowsLieApart) {
    start(language());
    if (!fitsScreen(calendarWindow()))
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    calendar::FrmTerminliste& w = calendarWindow();
    const ui::GridModel& g = w.grid();
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    QApplication::processEvents();
    QList<const QAbstractButton*> rows;
    for (const QAbstractButton* row :
         appointment.frameResources->findChildren<const QAbstractButton*>()) {
        if (row->isVisibleTo(appointment.frameResources))
            rows << row;
    }
    ASSERT_GE(rows.size(), 15) << "four headings, the services' heading, ten resources";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            EXPECT_FALSE(rows[i]->geometry().intersects(rows[j]->geometry()))
                << rows[i]->text().toStdString() << " and " << rows[j]->text().toStdString()
                << " in " << where();
        }
    }
    appointment.close();
}

// The lists that the calendar window shows, filled from the example appointments around
// Wednesday 12/16/2026 (the widest weekday, a two-digit month and day, 11:00 and later).
TEST_P(CutLabels, ListsShowEveryDateAndTimeWhole) {
    startOnWednesdayWithExamples();
    calendar::FrmTerminliste& w = calendarWindow();
    if (!fitsScreen(w))
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    PromptScript prompts;

    // A person's list: the user clicks one of the day's appointments first.
    ui::GridModel& g = w.grid();
    int row = g.fixedRows();
    while (row < g.rows() && w.TableCells.value(row, 1, 1) == 0)
        ++row;
    ASSERT_LT(row, g.rows());
    g.setTopRow(row);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(g.colPosPx(1) + 3, g.rowPosPx(row) + 3));

    const auto clickTab = [&w](int page) {
        return [&w, page] {
            QTest::mouseClick(w.TabStrip1, Qt::LeftButton, Qt::NoModifier,
                              w.TabStrip1->tabRect(page).center());
        };
    };
    const struct {
        const char* name;
        std::function<void()> open;
        int mode;
    } lists[] = {
        {"person's appointments", [&w] { w.btnShowPatientenTermine->click(); }, 1},
        {"vacation list", [&w] { w.menuUrlaubsplan->trigger(); }, 4},
        {"vacation plan", clickTab(3), 7},
        {"overview", clickTab(4), 10},
    };
    for (const auto& list : lists) {
        list.open();
        QApplication::processEvents();
        ASSERT_EQ(calendar::gTableMode, list.mode) << list.name;
        ASSERT_GT(g.rows(), g.fixedRows()) << list.name;
        const QStringList cut = CutCells(g);
        EXPECT_TRUE(cut.isEmpty()) << list.name << " in " << where() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
        expectWhole(&w, list.name);
    }
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

// At the narrowest width the calendar window is used at, the day plan's big date and
// the day's note show whole beside the date buttons and the resource picker.
TEST_P(CutLabels, NarrowCalendarShowsTheDateAndTheDayNoteWhole) {
    startOnWednesdayWithExamples();
    calendar::FrmTerminliste& w = calendarWindow();
    PromptScript prompts;
    w.showNormal();
    w.resize(640, 480);
    QApplication::processEvents();
    ASSERT_EQ(w.width(), 640);
    ASSERT_TRUE(w.lblDayDateBig->isVisible());
    ASSERT_FALSE(w.lblTagesnotiz->text().isEmpty());
    const QStringList cut = CutTexts(&w);
    EXPECT_TRUE(cut.isEmpty()) << where() << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    const QRect note = w.lblTagesnotiz->contentsRect();
    EXPECT_LE(w.lblTagesnotiz->heightForWidth(w.lblTagesnotiz->width()), w.lblTagesnotiz->height())
        << w.lblTagesnotiz->text().toStdString() << " in " << note.width() << " px";
    EXPECT_TRUE(w.centralWidget()->rect().contains(w.lblTagesnotiz->geometry()));
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CutLabels,
                         ::testing::Combine(::testing::Values("EN", "DE", "SP"),
                                            ::testing::Values(0, 10)),
                         [](const auto& info) {
                             const int points = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)) +
                                    (points > 0 ? "_" + std::to_string(points) + "pt" : "");
                         });

}  // namespace
