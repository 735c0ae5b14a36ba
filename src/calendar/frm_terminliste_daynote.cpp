// The note of the day above the grid: loading, the editor in place and its save.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTextCursor>
#include <cmath>
#include <map>
#include <optional>

#include "calendar/day_note.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/refresh_failures.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/guarded_timer.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"

namespace calendar {

void FrmTerminliste::ConnectDayNote() {
    connect(tbTagesnotiz, &QPlainTextEdit::textChanged, this, [this] {
        // The editor holds at most 255 characters, like the column.
        if (tbTagesnotiz->toPlainText().size() > 255) {
            tbTagesnotiz->setPlainText(tbTagesnotiz->toPlainText().left(255));
            tbTagesnotiz->moveCursor(QTextCursor::End);
        }
        ui::guarded([this] { tbTagesnotiz_Change(); });
    });
    // Their events come through the window's filter of the program's events (DayNoteEvent),
    // once each: a filter of their own would pass a key or a lost focus on a second time.
    lblTagesnotiz->setCursor(Qt::PointingHandCursor);
    lbTagesnotizCaption->setCursor(Qt::PointingHandCursor);
    lblTagesnotiz->setWordWrap(true);
    lblTagesnotiz->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lbTagesnotizCaption->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
}

bool FrmTerminliste::DayNoteEvent(QObject* watched, QEvent* event) {
    if (watched == lblTagesnotiz && event->type() == QEvent::MouseButtonRelease) {
        ui::guarded([this] { lblTagesnotiz_Click(); });
        return true;
    }
    if (watched == lbTagesnotizCaption && event->type() == QEvent::MouseButtonRelease) {
        ui::guarded([this] { lbTagesnotizCaption_Click(); });
        return true;
    }
    if (watched == imgAttention && event->type() == QEvent::MouseButtonRelease) {
        ui::guarded([this] { imgAttention_Click(); });
        return true;
    }
    // A note hidden with its view leaves the label: a view that shows the label again names no
    // day's note before its fill has read its own.
    if (watched == lblTagesnotiz && event->type() == QEvent::HideToParent) {
        lblTagesnotiz->clear();
        return false;
    }
    // The focus the editor loses as it is hidden (by its own save) asks for no second save: a
    // save that failed is told once.
    if (watched == tbTagesnotiz && event->type() == QEvent::FocusOut && tbTagesnotiz->isVisible()) {
        ui::guarded([this] { tbTagesnotiz_LostFocus(); });
        return false;
    }
    if (watched == tbTagesnotiz && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        ui::guarded([this, key] {
            tbTagesnotiz_KeyUp(key->key() == Qt::Key_Escape ? 27 : key->key(),
                               static_cast<int>(key->modifiers()));
        });
        return false;
    }
    return false;
}

void FrmTerminliste::mousePressEvent(QMouseEvent* event) {
    ui::guarded([this] { Form_Click(); });
    QMainWindow::mousePressEvent(event);
}

namespace {

// The status line's word on a click on the label while it shows no day's note.
constexpr int kTextDayNoteUnread = 4320;
constexpr int kTextNoDayChosen = 4321;

}  // namespace

void FrmTerminliste::GetTagesnotiz(vb::OleDate Day) {
    DayNoteChanged = false;
    if (Day <= 0) {
        ClearTagesnotiz(false);
        return;
    }
    DayNote note;
    if (ReadTagesnotiz(Day, note)) {
        ShowTagesnotiz(Day, note);
    }
}

bool FrmTerminliste::ReadTagesnotiz(vb::OleDate Day, DayNote& note, bool* unreachable) {
    if (!core::gDB_Open_Temp()) {
        ClearTagesnotiz(true);
        return false;
    }
    try {
        note = LoadDayNote(core::gDB, Day);
        return true;
    } catch (const std::exception& failure) {
        if (unreachable) {
            const auto* error = dynamic_cast<const db::DbError*>(&failure);
            *unreachable = error && core::CannotReachDatabase(*error);
        }
        if (core::ShowInRefresh(std::current_exception())) {
            const ui::ErrorDetails details = ui::errorDetails(std::current_exception());
            ui::MsgBox(QStringLiteral("Error in GetTagesnotiz :\r\n") + details.text, ui::vbOKOnly);
        }
        ClearTagesnotiz(true);
        return false;
    }
}

void FrmTerminliste::ShowTagesnotiz(vb::OleDate Day, const DayNote& note) {
    DayNoteChanged = false;
    DayNoteTerminId = note.terminId;
    DayNoteDay = std::floor(Day);
    DayNoteUnread = false;
    // A text typed for this day that could not be saved stays before the stored note, marked,
    // whatever days were shown meanwhile.
    if (const std::optional<QString> unsaved = UnsavedDayNote(DayNoteDay)) {
        ShowUnsavedDayNote(*unsaved);
        return;
    }
    lblTagesnotiz->setText(note.text);
}

void FrmTerminliste::ShowUnsavedDayNote(const QString& text) {
    KeepUnsavedDayNote(DayNoteDay, text);
    lblTagesnotiz->setText(core::LoadText(4389, {QStringLiteral("%s"), text}));
}

void FrmTerminliste::ClearTagesnotiz(bool unread) {
    DayNoteChanged = false;
    DayNoteTerminId = -1;
    DayNoteDay = 0;
    DayNoteUnread = unread;
    lblTagesnotiz->clear();
}

vb::OleDate FrmTerminliste::ShownDayNoteDay() const {
    if (gTableMode == 0 || lbTagesnotizCaption->isHidden()) {
        return 0;
    }
    // The year plans show the note of the day last clicked, the other views their date's.
    const bool yearPlan = gTableMode == 15 || gTableMode == 16;
    return yearPlan && CellDate > 0 ? CellDate : core::gCurrentDate;
}

void FrmTerminliste::lblTagesnotiz_Click() {
    if (core::gReadOnly || !lbTagesnotizCaption->isVisible()) {
        return;
    }
    // Without a day's note read there is no day to save a text to: the editor stays closed,
    // so that nothing typed is shown as a note and dropped.
    if (DayNoteDay <= 0) {
        StatusBar1->showMessage(
            core::LoadText(DayNoteUnread ? kTextDayNoteUnread : kTextNoDayChosen));
        return;
    }
    tbTagesnotiz->setGeometry(lblTagesnotiz->geometry());
    // A text that could not be saved is taken up again, as not stored yet: leaving the editor
    // tries to store it again.
    const std::optional<QString> unsaved = UnsavedDayNote(DayNoteDay);
    core::gIgnoreEvents = true;
    tbTagesnotiz->setPlainText(unsaved ? *unsaved : lblTagesnotiz->text());
    core::gIgnoreEvents = false;
    if (unsaved) {
        DayNoteChanged = true;
    }
    // What is typed goes after the note.
    tbTagesnotiz->moveCursor(QTextCursor::End);
    tbTagesnotiz->show();
    tbTagesnotiz->raise();
    tbTagesnotiz->setFocus();
}

void FrmTerminliste::lbTagesnotizCaption_Click() {
    if (tbTagesnotiz->isVisible()) {
        tbTagesnotiz_LostFocus();
    } else {
        lblTagesnotiz_Click();
    }
}

void FrmTerminliste::Form_Click() {
    if (tbTagesnotiz->isVisible()) {
        tbTagesnotiz_LostFocus();
    }
}

void FrmTerminliste::tbTagesnotiz_Change() {
    if (!core::gIgnoreEvents) {
        DayNoteChanged = true;
    }
}

void FrmTerminliste::tbTagesnotiz_KeyUp(int KeyCode, int /*Shift*/) {
    if (KeyCode == 27) {
        tbTagesnotiz_LostFocus();
    }
    // The refresh waits a full interval after the last key typed.
    if (Timer3->isActive()) {
        Timer3->start();
    }
}

void FrmTerminliste::SaveOpenDayNote() {
    if (tbTagesnotiz->isVisible()) {
        tbTagesnotiz_LostFocus();
    }
}

bool FrmTerminliste::TypingDayNote() const {
    return tbTagesnotiz->isVisible() && DayNoteChanged;
}

bool FrmTerminliste::MayEndWithUnsavedDayNotes() {
    SaveOpenDayNote();
    const std::map<vb::OleDate, QString> notes = UnsavedDayNotes();
    if (notes.empty()) {
        return true;
    }
    QStringList lines;
    for (const auto& [day, text] : notes) {
        const vb::Variant date = vb::Variant::fromDate(day);
        lines << vb::Format(date, QStringLiteral("Ddd")) + QLatin1Char(' ') +
                     vb::Format(date, core::gDateFormat) + QStringLiteral(": ") + text;
    }
    const int answer =
        ui::MsgBox(core::LoadText(4460, {QStringLiteral("%s"), lines.join(QLatin1Char('\n'))}),
                   ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    if (answer != ui::vbYes) {
        return false;
    }
    DiscardUnsavedDayNotes();
    return true;
}

void FrmTerminliste::tbTagesnotiz_LostFocus() {
    tbTagesnotiz->hide();
    if (!DayNoteChanged) {
        return;
    }
    // The editor gives its lines with LF only; the note keeps Windows line breaks (CR LF),
    // which the cleaning trims at either end.
    QString typed = tbTagesnotiz->toPlainText();
    typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString text = CleanDayNoteText(typed);
    core::gIgnoreEvents = true;
    tbTagesnotiz->setPlainText(text);
    core::gIgnoreEvents = false;
    // The text belongs to the day it was loaded for; a label that shows no day's note
    // stores nothing (and the editor does not open on it).
    if (core::gReadOnly || DayNoteDay <= 0) {
        return;
    }
    // Until it is stored, the label shows the text as not saved, never as the day's note; it
    // stays for the next save to try again (DayNoteChanged stays set).
    if (!core::gDB_Open_Temp()) {
        ShowUnsavedDayNote(text);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DayNoteSave result = SaveDayNote(core::gDB, DayNoteDay, text, vb::Now());
    QApplication::restoreOverrideCursor();
    if (!result.saved()) {
        ShowUnsavedDayNote(text);
        ui::MsgBox(result.error, ui::vbExclamation);
        return;
    }
    ForgetUnsavedDayNote(DayNoteDay);
    lblTagesnotiz->setText(text);
    DayNoteTerminId = result.terminId;
    // Stored: leaving the editor unchanged later must not write this text over a newer
    // note of another workstation.
    DayNoteChanged = false;
    if ((gTableMode == 15 || gTableMode == 16) && SelectedResource < 0) {
        ActualizeTable(0);
    }
}

}  // namespace calendar
