#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Resource lists that a parse could not read whole (an id beyond 16 bits such as
// "R9e9;", a service id below 0, more than 101 items), as an import, the SQL console or
// another program can write them. A fill meets such a list in every refill and a search
// in every slot it looks at; they are told once per thing the user did, not once per row.
namespace refdata {

// One list that a parse could not read.
struct UnreadableList {
    QString list;         // the text as stored
    QString error;        // the error's text ("Overflow")
    QString procedure;    // the parser that met it: "GetResFromString" or "GetResFromTestString"
    qint32 terminId = 0;  // the appointment whose list it is; 0 for a page's list or unknown
};

// Tells that a parse could not read a list:
// - while a QuietListReading of the running action is open, that one gathers it;
// - inside a user action (platform/ui/user_action.h), the action's end shows one warning
//   box that names every list the action could not read, each with its appointment's
//   date, time and person (read now, while the caller's database is open);
// - otherwise a warning box at once: "Fehler beim Zerlegen einer Ressourcen-Liste in
//   {procedure}:", the list and the error's text.
// The same list of the same appointment is named once per action.
void TellUnreadableList(const UnreadableList& unreadable);

// Gathers the lists that the running action cannot read while it lives, for work that
// no user asked for and that runs again and again (the refresh timer's refill, the
// appointment window's collision display at every change of a field): no box; its opener
// shows statusText() in a status line. One opened inside another of the same action
// hands its lists to the outer one when it ends.
class QuietListReading {
  public:
    QuietListReading();
    ~QuietListReading();
    QuietListReading(const QuietListReading&) = delete;
    QuietListReading& operator=(const QuietListReading&) = delete;

    // The status line that tells how many lists could not be read and where their
    // appointments are listed; "" when every list could be read.
    QString statusText() const;

  private:
    friend void TellUnreadableList(const UnreadableList& unreadable);
    quint64 action_;
    QList<UnreadableList> lists_;
};

}  // namespace refdata
