#include "core/pending_events.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Counts the events of one kind that reach an object.
class Arrivals : public QObject {
  public:
    Arrivals(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_)
            ++count;
        return false;
    }

  private:
    QEvent::Type type_;
};

// Hands `event` to the window as the window system does: spontaneous, to its QWindow.
void fromWindowSystem(QWidget& window, QEvent& event) {
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(window.windowHandle(), &event);
}

// A key pressed and released in the window, as the window system hands it over.
void typeKey(QWidget& window, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    fromWindowSystem(window, press);
    fromWindowSystem(window, release);
}

// A window with a text field that has the focus, shown, while a long operation that the user
// may stop by closing the window runs (`operation`).
class InputDuringAnOperation : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.setAcceptDrops(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        startOperation();
    }

    // Escape closes the window; Return is locked while the operation runs.
    void startOperation() {
        operation = std::make_unique<core::ClosingCancels>(
            &window, [](const QKeyEvent& key) { return key.key() == Qt::Key_Escape; },
            [](const QKeyEvent& key) { return key.key() == Qt::Key_Return; });
    }

    // Lets the operation's waiting events run, in which the window system hands `deliver`'s
    // input over (the user's input reaches the program only then); false once the user asked
    // to close the window.
    bool runWhile(const std::function<void()>& deliver) {
        QTimer::singleShot(0, qApp, deliver);
        return operation->runPendingEvents();
    }

    // How often `event` reached the window while the operation ran (its waiting events let
    // run once) and after it ended, delivered to the window as the window system delivers
    // it: spontaneous, or with `spontaneous` false as the application's own event. The next
    // operation starts then.
    struct Arrived {
        int during = 0;
        int after = 0;
    };
    Arrived deliverToTheWindow(QEvent& event, bool spontaneous) {
        Arrivals arrivals(window.windowHandle(), event.type());
        EXPECT_TRUE(runWhile([&] {
            if (spontaneous)
                fromWindowSystem(window, event);
            else
                QApplication::sendEvent(window.windowHandle(), &event);
        }));
        Arrived arrived{arrivals.count, 0};
        operation.reset();
        arrived.after = arrivals.count - arrived.during;
        startOperation();
        return arrived;
    }

    QWidget window;
    QLineEdit* field = nullptr;
    std::unique_ptr<core::ClosingCancels> operation;
};

// A context menu asked for by the keyboard and a gesture of a touchpad reach the window only
// once the operation has ended, as keys and clicks do.
TEST_F(InputDuringAnOperation, AContextMenuRequestAndAGestureWaitUntilTheOperationEnds) {
    const QPoint inside(5, 5);
    const QPointF at(inside);
    const std::function<std::unique_ptr<QEvent>()> kinds[] = {
        [&] {
            return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Keyboard, inside,
                                                       window.mapToGlobal(inside));
        },
        [&] {
            return std::make_unique<QNativeGestureEvent>(
                Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at,
                window.mapToGlobal(at), 0.5, QPointF());
        },
    };
    for (const auto& make : kinds) {
        const std::unique_ptr<QEvent> event = make();
        SCOPED_TRACE(testing::Message() << "event type " << event->type());
        const Arrived arrived = deliverToTheWindow(*event, true);
        EXPECT_EQ(arrived.during, 0);
        EXPECT_EQ(arrived.after, 1);
    }
}

// A drag from another program that enters, moves over or drops on the window is refused:
// its data ends with the drag, so it can't wait; nothing of it reaches the window, then or
// later.
TEST_F(InputDuringAnOperation, ADragFromOutsideIsRefused) {
    QMimeData data;
    data.setText(QStringLiteral("Muster"));
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    for (QDropEvent* event :
         {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move), &drop}) {
        SCOPED_TRACE(testing::Message() << "event type " << event->type());
        event->accept();
        // The window system hands a drag to the window as the application's own event.
        const Arrived arrived = deliverToTheWindow(*event, false);
        EXPECT_FALSE(event->isAccepted());
        EXPECT_EQ(arrived.during, 0);
        EXPECT_EQ(arrived.after, 0);
    }
}

// Text that an input method gives the field with the focus (a composed character) reaches it
// in its turn, once the operation has ended.
TEST_F(InputDuringAnOperation, TextOfAnInputMethodWaitsUntilTheOperationEnds) {
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00FC"));
    // The input method sends it to the field itself, not to the window.
    EXPECT_TRUE(runWhile([&] { QApplication::sendEvent(field, &composed); }));
    EXPECT_EQ(field->text(), QString());
    operation.reset();
    EXPECT_EQ(field->text(), QStringLiteral("\u00FC"));
}

// The program closes the window itself (the operation has stopped, and its caller closes
// the window): the close is the program's, not the user's, and is done at once.
TEST_F(InputDuringAnOperation, TheProgramsOwnCloseIsDoneAtOnce) {
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(operation->cancelled());
}

// Keys typed into the field, a locked Return among them, and a key typed into another
// window; then the operation ends by itself, or the user closes the window. The locked key
// is dropped, press and release; the others reach the field in order once the operation has
// ended, unless the user closed the window, whose keys go with it; the other window's key
// arrives whatever happens.
TEST_F(InputDuringAnOperation, ALockedKeyIsDroppedAndTheKeysOfAClosedWindowGoWithIt) {
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "the window closed" : "the operation ended");
        field->clear();
        other.clear();
        int returns = 0;
        const QMetaObject::Connection counted =
            QObject::connect(field, &QLineEdit::returnPressed, [&returns] { ++returns; });
        Arrivals releases(window.windowHandle(), QEvent::KeyRelease);
        EXPECT_EQ(runWhile([&] {
                      typeKey(window, Qt::Key_A, QStringLiteral("a"));
                      typeKey(window, Qt::Key_Return, QStringLiteral("\r"));
                      typeKey(window, Qt::Key_B, QStringLiteral("b"));
                      typeKey(other, Qt::Key_C, QStringLiteral("c"));
                      if (closed) {
                          QCloseEvent request;
                          fromWindowSystem(window, request);
                      }
                  }),
                  !closed);
        EXPECT_EQ(field->text(), QString());
        EXPECT_EQ(other.text(), QString());
        operation.reset();
        EXPECT_EQ(field->text(), closed ? QString() : QStringLiteral("ab"));
        EXPECT_EQ(other.text(), QStringLiteral("c"));
        EXPECT_EQ(returns, 0);
        EXPECT_EQ(releases.count, closed ? 0 : 2);
        QObject::disconnect(counted);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        startOperation();
    }
}

}  // namespace
