/*
 * Tests the form registry. registerForm keeps a list of windows without duplicates, window
 * activation and deactivation events set gActiveMainForm and gLastFormName, and findForm looks a
 * form up by object name regardless of case. A deleted window drops out of the registry, and
 * unloadAllForms and unloadForm close and delete registered windows, even ones whose close only
 * hides them. TearDown resets the registry so that no test's windows or globals carry into the
 * next.
 */
#include "platform/ui/form_registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

namespace {

class FormRegistryTest : public ::testing::Test {
  protected:
    void TearDown() override { ui::resetFormRegistry(); }
};

// A window with no parent on the heap, deleted by the test or by unloading.
QWidget* window(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

TEST_F(FormRegistryTest, ActivationNamesTheActiveWindowDeactivationTheWindowLeft) {
    // QPointer turns null once its window is deleted, which lets the test see that unloading
    // deleted it.
    QPointer<QWidget> calendar = window(QStringLiteral("frmTerminliste"));
    QPointer<QWidget> picker = window(QStringLiteral("frmCalendar"));
    ui::registerForm(calendar);
    ui::registerForm(picker);
    ui::registerForm(picker);  // twice changes nothing
    EXPECT_EQ(ui::registeredForms().size(), 2);

    QEvent activate(QEvent::WindowActivate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(picker, &activate);
    EXPECT_EQ(ui::gActiveMainForm, picker.data());
    // Activation sets the active form but not the last form name: no window has been left yet.
    EXPECT_EQ(ui::gLastFormName, "");
    QApplication::sendEvent(picker, &deactivate);
    QApplication::sendEvent(calendar, &activate);
    // The name comes from the picker's deactivation, upper-cased, not from the calendar's
    // activation.
    EXPECT_EQ(ui::gLastFormName, "FRMCALENDAR");
    EXPECT_EQ(ui::gActiveMainForm, calendar.data());
    QApplication::sendEvent(calendar, &deactivate);
    EXPECT_EQ(ui::gLastFormName, "FRMTERMINLISTE");

    // The lookup matches object names regardless of case.
    EXPECT_EQ(ui::findForm(QStringLiteral("FRMCALENDAR")), picker.data());
    EXPECT_EQ(ui::findForm(QStringLiteral("frmVorgaben")), nullptr);

    delete calendar;
    // Deleting the active form clears gActiveMainForm and drops it from the registry.
    EXPECT_EQ(ui::gActiveMainForm, nullptr);
    EXPECT_EQ(ui::registeredForms(), QList<QWidget*>({picker.data()}));
    delete picker;
    EXPECT_TRUE(ui::registeredForms().isEmpty());
}

// Hides itself when closed unless all windows are being unloaded.
class HidingWindow : public QWidget {
  protected:
    void closeEvent(QCloseEvent* event) override {
        // gUnloadingAll is true only while windows are being unloaded, and it is false again
        // afterwards.
        if (!ui::gUnloadingAll) {
            event->ignore();
            hide();
        }
    }
};

TEST_F(FormRegistryTest, UnloadingAllClosesEvenWindowsThatOnlyHide) {
    QPointer<QWidget> hiding = new HidingWindow;
    hiding->setObjectName(QStringLiteral("frmTerminsuche"));
    QPointer<QWidget> plain = window(QStringLiteral("frmAdressen"));
    ui::registerForm(hiding);
    ui::registerForm(plain);
    hiding->show();
    hiding->close();
    // The plain close only hid the window, so it still exists.
    EXPECT_FALSE(hiding.isNull());

    ui::unloadAllForms();
    EXPECT_TRUE(hiding.isNull());
    EXPECT_TRUE(plain.isNull());
    EXPECT_FALSE(ui::gUnloadingAll);
    EXPECT_TRUE(ui::registeredForms().isEmpty());

    // One window alone; a window that is not registered is left alone.
    QWidget stranger;
    // An unregistered window is left alone, which matters here because it lives on the stack.
    ui::unloadForm(&stranger);
    QPointer<QWidget> one = new HidingWindow;
    ui::registerForm(one);
    // Unloading one registered window deletes it even though its close event only hides it.
    ui::unloadForm(one);
    EXPECT_TRUE(one.isNull());
}

}  // namespace
