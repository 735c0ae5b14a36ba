// Controls a receptionist must reach, in each language, with the platform's font and a
// desktop's 10-point font, on a screen of 1024x768: every worked weekday of a repeated
// booking and its end date, and the buttons of the person window. Each control is measured
// where it stands: wholly inside every parent up to the window, under no sibling, its
// text as wide as the room its style gives the text, and reached by a click at its centre.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <string>
#include <tuple>

#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "cut_texts.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

QString nameOf(const QWidget* control) {
    return control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className())
                                           : control->objectName();
}

// Why the control is not seen whole where it stands, or an empty text: hidden, reaching
// out of a parent's area, or lying under a sibling drawn after it, at every level up to
// its window.
QString whatHidesIt(const QWidget* control) {
    for (const QWidget* w = control; !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (w->isHidden())
            return nameOf(w) + QStringLiteral(" is hidden");
        if (!parent->rect().contains(w->geometry())) {
            const QRect g = w->geometry();
            return QStringLiteral("%1 at %2,%3 %4x%5 reaches out of %6 (%7x%8)")
                .arg(nameOf(w))
                .arg(g.x())
                .arg(g.y())
                .arg(g.width())
                .arg(g.height())
                .arg(nameOf(parent))
                .arg(parent->width())
                .arg(parent->height());
        }
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(siblings.at(i));
            if (sibling != nullptr && !sibling->isWindow() && !sibling->isHidden() &&
                sibling->geometry().intersects(w->geometry()))
                return nameOf(w) + QStringLiteral(" lies under ") + nameOf(sibling);
        }
    }
    return {};
}

// The room the control's style gives its text, and the text shown in it.
QRect textRoom(const QWidget* control, QString& text) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        text = label->text();
        const int inset = label->margin() + std::max(label->indent(), 0);
        return label->contentsRect().adjusted(inset, 0, -inset, 0);
    }
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (button == nullptr)
        return {};
    text = button->text().remove(QLatin1Char('&'));
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    const QStyle::SubElement element =
        qobject_cast<const QCheckBox*>(button)      ? QStyle::SE_CheckBoxContents
        : qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents
                                                    : QStyle::SE_PushButtonContents;
    return button->style()->subElementRect(element, &option, button);
}

// The text the control shows, when its font needs more room for it than the control
// gives: "text needs w x h of w x h"; else an empty text. Labels and buttons only.
QString cutShownText(const QWidget* control) {
    if (qobject_cast<const QLabel*>(control) == nullptr &&
        qobject_cast<const QAbstractButton*>(control) == nullptr)
        return {};
    QString text;
    const QRect room = textRoom(control, text);
    const QFontMetrics metrics = control->fontMetrics();
    const QSize needed(metrics.horizontalAdvance(text), metrics.height());
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return {};
    return QStringLiteral("%1 \"%2\" needs %3x%4 of %5x%6")
        .arg(nameOf(control), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// The centre of the control in its window's coordinates, where a click lands on it.
QPoint centreInWindow(const QWidget* control) {
    return control->mapTo(control->window(), control->rect().center());
}

// Clicks the window at the control's centre, as the window system delivers a click: the
// window finds the control under the pointer.
void clickAtCentre(const QWidget* control) {
    QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      centreInWindow(control));
    QApplication::processEvents();
}

// The program on a receptionist's desk: an interface language, regional settings and the
// platform's font or a desktop's, on Tuesday 12/15/2026 at 11:00.
class ReceptionistDesk : public RunningProgram {
  protected:
    // `points` 0: the platform's default font.
    void setUpDesk(const char* language, const QLocale& region, int points) {
        RunningProgram::SetUp();
        language_ = QString::fromLatin1(language);
        font_ = QApplication::font();
        if (points > 0) {
            QFont desktop = font_;
            desktop.setPointSize(points);
            QApplication::setFont(desktop);
        }
        locale_ = QLocale();
        QLocale::setDefault(region);
        // Tuesday 12/15/2026: a run of 21 more days ends in the next year.
        vb::setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(11, 0)); });
        core::gStorageDateWarned = true;
    }
    void TearDown() override {
        RunningProgram::TearDown();
        QApplication::setFont(font_);
        QLocale::setDefault(locale_);
        vb::resetClock();
        core::gStorageDateWarned = false;
    }
    QString language() const { return language_; }
    std::string where() const {
        return language_.toStdString() + " (" + QLocale().name().toStdString() + ") at " +
               std::to_string(QApplication::font().pointSize()) + " pt";
    }
    // Starts the program; false when the screen is smaller than the one the windows are
    // laid out for.
    bool startOnScreen() {
        start(language());
        const QRect screen = calendarWindow().screen()->availableGeometry();
        return screen.width() >= 1024 && screen.height() >= 738;
    }
    // Opens a new appointment from the first cell of the day plan.
    editor::FrmTerminsuche& openNewAppointment() {
        calendar::FrmTerminliste& w = calendarWindow();
        const ui::GridModel& g = w.grid();
        const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.fixedRows()) + 3);
        QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QApplication::processEvents();
        return editor::frmTerminsuche();
    }
    void expectWholeOnScreen(const QWidget& window) {
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << nameOf(&window).toStdString() << " at " << window.frameGeometry().x() << ","
            << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x"
            << window.frameGeometry().height() << " in " << where();
    }
    void expectReachable(const QWidget* control) {
        EXPECT_EQ(whatHidesIt(control).toStdString(), "") << where();
        EXPECT_EQ(cutShownText(control).toStdString(), "") << where();
    }

    QString language_;
    QFont font_;
    QLocale locale_;
};

// The interface language and the point size of the font (0: the platform's default).
using LanguageAndPoints = std::tuple<const char*, int>;

class ControlsInReach : public ReceptionistDesk,
                        public ::testing::WithParamInterface<LanguageAndPoints> {
  protected:
    void SetUp() override {
        // A receptionist's regional settings go with the language of the interface.
        const std::string language = std::get<0>(GetParam());
        setUpDesk(std::get<0>(GetParam()),
                  language == "DE"   ? QLocale(QLocale::German, QLocale::Germany)
                  : language == "SP" ? QLocale(QLocale::Spanish, QLocale::Spain)
                                     : QLocale(QLocale::English, QLocale::UnitedStates),
                  std::get<1>(GetParam()));
    }
};

TEST_P(ControlsInReach, EveryWorkedWeekdayOfARunAndItsEndDate) {
    if (!startOnScreen())
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    PromptScript prompts;
    // Every day of the week is worked.
    core::gDB.execute(QStringLiteral("UPDATE Wochentage SET enabled = -1"));
    calendarWindow().menuReloadRessources->trigger();
    QApplication::processEvents();
    editor::FrmTerminsuche& appointment = openNewAppointment();
    ASSERT_TRUE(appointment.isVisible());
    expectWholeOnScreen(appointment);

    clickAtCentre(appointment.btnShowReserveDetails);
    ASSERT_TRUE(appointment.frameReserveDetails->isVisible()) << where();
    // The pattern box taken away by the user comes back with the days typed.
    if (appointment.chkBasicPattern->isChecked())
        clickAtCentre(appointment.chkBasicPattern);
    ASSERT_FALSE(appointment.chkBasicPattern->isChecked()) << where();
    clickAtCentre(appointment.tbRepeatDays);
    ASSERT_TRUE(appointment.tbRepeatDays->hasFocus())
        << whatHidesIt(appointment.tbRepeatDays).toStdString();
    QTest::keyClicks(appointment.tbRepeatDays, QStringLiteral("21"));
    QApplication::processEvents();
    EXPECT_TRUE(appointment.chkBasicPattern->isChecked()) << "typing the days ticks the pattern";

    const QString endDate = language() == QLatin1String("EN")   ? QStringLiteral("01/05/2027")
                            : language() == QLatin1String("DE") ? QStringLiteral("05.01.2027")
                                                                : QStringLiteral("05/01/2027");
    EXPECT_EQ(appointment.lbRepeatEndDate->text(), endDate) << where();
    expectReachable(appointment.lbRepeatEndDate);

    for (int d = 1; d <= 7; ++d) {
        QCheckBox* day = appointment.chkWeekdays[d];
        SCOPED_TRACE(day->text().toStdString());
        ASSERT_FALSE(day->text().isEmpty());
        expectReachable(day);
        ASSERT_FALSE(day->isChecked());
        clickAtCentre(day);
        EXPECT_TRUE(day->isChecked()) << "a click at its centre ticks it in " << where();
    }
    // And a second click takes the tick away again.
    clickAtCentre(appointment.chkWeekdays[7]);
    EXPECT_FALSE(appointment.chkWeekdays[7]->isChecked()) << where();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    appointment.close();
}

TEST_P(ControlsInReach, EveryButtonOfThePersonWindow) {
    if (!startOnScreen())
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    PromptScript prompts;
    calendarWindow().menuPatient->trigger();
    QApplication::processEvents();
    persons::FrmAdressen& person = persons::frmAdressen();
    ASSERT_TRUE(person.isVisible());
    expectWholeOnScreen(person);

    int buttons = 0;
    for (const QAbstractButton* button : person.findChildren<const QAbstractButton*>()) {
        if (!button->isVisible() || button->window() != &person)
            continue;
        ++buttons;
        SCOPED_TRACE(nameOf(button).toStdString());
        expectReachable(button);
    }
    EXPECT_GE(buttons, 13 + 2 + 26)
        << "the top row (no invoicing program here), the search buttons and the letters";

    // A click at the centre of the take-over button reaches it: the empty record asks for
    // a name.
    ASSERT_EQ(person.btnPassData[0]->text(), core::LoadText(1319));
    prompts.expectMessage(
        core::LoadText(1344).section(QLatin1Char('\n'), 0, 0).section(QStringLiteral("%s"), 0, 0));
    clickAtCentre(person.btnPassData[0]);
    EXPECT_EQ(prompts.pending(), 0U) << where();
    person.hide();
}

// The rows of the alarm tab: the distance with its step buttons, its unit and the words
// after it; the alarm's date and time with theirs. Each control in reach, the unit list as
// wide as its longest unit, and a click at each control's centre reaches it.
TEST_P(ControlsInReach, EveryControlOfTheAlarmTab) {
    if (!startOnScreen())
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    PromptScript prompts;
    editor::FrmTerminsuche& appointment = openNewAppointment();
    ASSERT_TRUE(appointment.isVisible());
    QTabBar* tabs = appointment.SSTab2->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(appointment.SSTab2->currentIndex(), 1);

    for (const QWidget* control : std::initializer_list<const QWidget*>{
             appointment.Label1[11], appointment.tbAlarmDaysDist, appointment.btnAlarmDaysStep[1],
             appointment.btnAlarmDaysStep[0], appointment.listAlarmTimeUnit, appointment.Label1[9],
             appointment.Label1[2], appointment.tbAlarmDatum, appointment.lbAlarmTag,
             appointment.btnAlarmDatumStep[1], appointment.btnAlarmDatumStep[0],
             appointment.tbAlarmZeit, appointment.btnAlarmZeitStep[1],
             appointment.btnAlarmZeitStep[0], appointment.Label1[10]}) {
        SCOPED_TRACE(nameOf(control).toStdString());
        expectReachable(control);
    }
    QComboBox* unit = appointment.listAlarmTimeUnit;
    ASSERT_EQ(unit->count(), 3);
    int longest = 0;
    for (int i = 0; i < unit->count(); ++i)
        longest = std::max(longest, unit->fontMetrics().horizontalAdvance(unit->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(unit);
    const QRect room = unit->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, unit);
    EXPECT_GE(room.width(), longest) << "the unit list in " << where();

    // The unit list opens at a click and takes the days; "+" then sets the alarm a day
    // before the appointment, "-" takes the day away again.
    clickAtCentre(unit);
    ASSERT_TRUE(unit->view()->isVisible()) << "a click at the unit list's centre in " << where();
    QTest::keyClick(unit->view(), Qt::Key_Home);
    QTest::keyClick(unit->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(unit->currentIndex(), 0) << where();
    clickAtCentre(appointment.btnAlarmDaysStep[1]);
    EXPECT_EQ(appointment.tbAlarmDaysDist->text(), QStringLiteral("1")) << where();
    clickAtCentre(appointment.btnAlarmDaysStep[0]);
    EXPECT_EQ(appointment.tbAlarmDaysDist->text(), QStringLiteral("0")) << where();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    appointment.close();
}

INSTANTIATE_TEST_SUITE_P(Languages, ControlsInReach,
                         ::testing::Combine(::testing::Values("EN", "DE", "SP"),
                                            ::testing::Values(0, 10)),
                         [](const auto& info) {
                             const int points = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param)) +
                                    (points > 0 ? "_" + std::to_string(points) + "pt" : "");
                         });

// A receptionist's regional settings: the interface language (whose new database sets the
// clock: 12 hours with "A" and "P" in English, else 24 hours), the region, and how a date
// reads there (a pattern of QDate::toString).
struct RegionalSetting {
    const char* name;
    const char* language;
    QLocale region;
    const char* datePattern;
    bool twelveHours;
};

class AppointmentBoxes : public ReceptionistDesk,
                         public ::testing::WithParamInterface<std::tuple<RegionalSetting, int>> {
  protected:
    void SetUp() override {
        setUpDesk(setting().language, setting().region, std::get<1>(GetParam()));
    }
    static const RegionalSetting& setting() { return std::get<0>(GetParam()); }

    // Types the text into the box as the user does (clicked at its centre, its text
    // replaced) and leaves it with Enter, or with Tab where Enter saves the appointment or
    // means nothing.
    void typeInto(QLineEdit* box, const QString& text, Qt::Key leave = Qt::Key_Return) {
        clickAtCentre(box);
        ASSERT_TRUE(box->hasFocus())
            << nameOf(box).toStdString() << ": " << whatHidesIt(box).toStdString();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, leave);
        QApplication::processEvents();
    }
    // The box holds `shown` and shows it whole, in reach.
    void expectShownWhole(const QLineEdit* box, const QString& shown) {
        SCOPED_TRACE(nameOf(box).toStdString());
        EXPECT_EQ(box->text(), shown) << where();
        EXPECT_EQ(CutBoxText(box).toStdString(), "")
            << "\"" << shown.toStdString() << "\" in " << where();
        EXPECT_EQ(whatHidesIt(box).toStdString(), "") << where();
    }
};

// The widest of the texts in the font.
QString widest(const QFontMetrics& metrics, const QStringList& texts) {
    QString wide;
    for (const QString& text : texts) {
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(wide))
            wide = text;
    }
    return wide;
}

// Every date, time and duration box of the appointment window, each holding the widest
// text it can hold in the region's formats (typed by the user, and as the program writes
// it), shows it whole; so do the weekday names beside the dates.
TEST_P(AppointmentBoxes, EveryDateTimeAndDurationShowsWhole) {
    if (!startOnScreen())
        GTEST_SKIP() << "the windows are laid out for screens of 1024x768 and more";
    PromptScript prompts;
    editor::FrmTerminsuche& appointment = openNewAppointment();
    ASSERT_TRUE(appointment.isVisible());
    const QFontMetrics metrics = appointment.tbDatum[0]->fontMetrics();

    // The widest date of the next year, on the widest weekday among those.
    const QString datePattern = QString::fromLatin1(setting().datePattern);
    QDate day(2027, 1, 1);
    for (QDate d = day; d.year() == 2027; d = d.addDays(1)) {
        const int width = metrics.horizontalAdvance(d.toString(datePattern));
        const int dayWidth = metrics.horizontalAdvance(setting().region.toString(d, u"ddd"));
        if (width > metrics.horizontalAdvance(day.toString(datePattern)) ||
            (width == metrics.horizontalAdvance(day.toString(datePattern)) &&
             dayWidth > metrics.horizontalAdvance(setting().region.toString(day, u"ddd"))))
            day = d;
    }
    const QString date = day.toString(datePattern);
    // The widest time of day, typed on the 24-hour clock; the widest duration "h:nn".
    QStringList times, typedTimes, durations;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const QTime time(minute / 60, minute % 60);
        typedTimes << time.toString(u"HH:mm");
        times << (setting().twelveHours ? time.toString(u"h:mm ap").toUpper().chopped(1)
                                        : time.toString(u"HH:mm"));
        durations << time.toString(u"H:mm");
    }
    const QString time = widest(metrics, times);
    const QString typedTime = typedTimes.at(times.indexOf(time));
    const QString duration = widest(metrics, durations);

    typeInto(appointment.tbDatum[0], date);
    expectShownWhole(appointment.tbDatum[0], date);
    typeInto(appointment.tbDatum[1], date);
    expectShownWhole(appointment.tbDatum[1], date);
    for (const QLabel* weekday : {appointment.lbTag[0], appointment.lbTag[1]}) {
        SCOPED_TRACE(nameOf(weekday).toStdString());
        expectReachable(weekday);
    }
    typeInto(appointment.tbZeit[0], typedTime);
    expectShownWhole(appointment.tbZeit[0], time);
    typeInto(appointment.tbZeit[1], typedTime);
    expectShownWhole(appointment.tbZeit[1], time);
    // The split interval of the booking options: a time, as the program writes one.
    clickAtCentre(appointment.btnShowReserveDetails);
    ASSERT_TRUE(appointment.frameReserveDetails->isVisible());
    typeInto(appointment.tbSplitIntervall, typedTime, Qt::Key_Tab);
    expectShownWhole(appointment.tbSplitIntervall, time);
    for (const QWidget* after :
         std::initializer_list<const QWidget*>{appointment.Label2, appointment.btnIntervallStep[0],
                                               appointment.btnIntervallStep[1]}) {
        SCOPED_TRACE(nameOf(after).toStdString());
        expectReachable(after);
    }
    typeInto(appointment.tbDauer, duration);
    expectShownWhole(appointment.tbDauer, duration);

    // The alarm on the appointment's begin: its date typed, its time taken from the begin.
    QTabBar* tabs = appointment.SSTab2->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(appointment.SSTab2->currentIndex(), 1);
    typeInto(appointment.tbAlarmDatum, date, Qt::Key_Tab);
    // Tab led to the alarm's time; it is left as it is.
    ASSERT_TRUE(appointment.tbAlarmZeit->hasFocus());
    QTest::keyClick(appointment.tbAlarmZeit, Qt::Key_Tab);
    expectShownWhole(appointment.tbAlarmDatum, date);
    expectShownWhole(appointment.tbAlarmZeit, time);
    expectReachable(appointment.lbAlarmTag);
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    appointment.close();
}

INSTANTIATE_TEST_SUITE_P(
    Regions, AppointmentBoxes,
    ::testing::Combine(
        ::testing::Values(RegionalSetting{"US", "EN",
                                          QLocale(QLocale::English, QLocale::UnitedStates),
                                          "MM/dd/yyyy", true},
                          RegionalSetting{"DE", "DE", QLocale(QLocale::German, QLocale::Germany),
                                          "dd.MM.yyyy", false},
                          RegionalSetting{"SP", "SP", QLocale(QLocale::Spanish, QLocale::Spain),
                                          "dd/MM/yyyy", false},
                          // The C locale, with the English interface of minimal installations.
                          RegionalSetting{"C", "EN", QLocale::c(), "dd/MM/yyyy", true}),
        ::testing::Values(0, 10)),
    [](const auto& info) {
        const int points = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) +
               (points > 0 ? "_" + std::to_string(points) + "pt" : "");
    });

}  // namespace
