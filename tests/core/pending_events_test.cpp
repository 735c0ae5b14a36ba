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

    void startOperation() {
        operation = std::make_unique<core::ClosingCancels>(
            &window, [](const QKeyEvent& key) { return key.key() == Qt::Key_Escape; });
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
        if (spontaneous) {
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(window.windowHandle(), &event);
        } else {
            QApplication::sendEvent(window.windowHandle(), &event);
        }
        EXPECT_TRUE(operation->runPendingEvents());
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
    QApplication::sendEvent(field, &composed);
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(operation->runPendingEvents());
    EXPECT_EQ(field->text(), QString());
    operation.reset();
    EXPECT_EQ(field->text(), QStringLiteral("\u00FC"));
}

}  // namespace
