#include "refdata/unreadable_lists.h"

#include <QStringList>
#include <algorithm>
#include <exception>
#include <vector>

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/text_utils.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompts.h"
#include "platform/ui/user_action.h"
#include "platform/vb/format.h"
#include "refdata/column_values.h"

namespace refdata {

namespace {

constexpr int kTextHeading = 3950;
constexpr int kTextMore = 3951;
constexpr int kTextHowToMend = 3952;
constexpr int kTextStatus = 3953;

// The box names this many lists; the others are counted.
constexpr int kListsNamed = 20;
// A list is named with this many characters at most (a list of 102 items is long).
constexpr qsizetype kListCharsShown = 60;

const QString kCrLf = QStringLiteral("\r\n");

// The lists that an action tells at its end, each with its appointment's date, time and
// person.
struct ActionLists {
    quint64 action = 0;
    QList<UnreadableList> lists;
    QStringList owners;
};

std::vector<ActionLists>& actionLists() {
    static std::vector<ActionLists> lists;
    return lists;
}

std::vector<QuietListReading*>& quietReadings() {
    static std::vector<QuietListReading*> readings;
    return readings;
}

// Adds the list unless the same list of the same appointment is there already; gives
// whether it did.
bool addNew(QList<UnreadableList>& lists, const UnreadableList& unreadable) {
    for (const UnreadableList& known : lists) {
        if (known.terminId == unreadable.terminId && known.list == unreadable.list) {
            return false;
        }
    }
    lists << unreadable;
    return true;
}

// "12.03.2026 10:00  Roth, Max": the appointment as the box names it; "" when it can't be
// read (the lists are named by their text alone then).
QString ownerText(qint32 terminId) {
    if (terminId <= 0 || !core::gDBIsOpen || !core::gDB.isOpen()) {
        return QString();
    }
    try {
        const db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral(
                "SELECT Datum_Beginn, Patient_Id, Name FROM Termine WHERE Kennummer = ?;"),
            db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(terminId)});
        if (rs.eof()) {
            return QString();
        }
        const vb::Variant begin = rs.value(QStringLiteral("Datum_Beginn"));
        const qint32 personId =
            static_cast<qint32>(columnNumber(rs.value(QStringLiteral("Patient_Id"))));
        const QString person = personId > 0 ? core::GetPatName(personId)
                                            : columnText(rs.value(QStringLiteral("Name")));
        QString when;
        if (!begin.isNull()) {
            when = vb::Format(begin, core::gDateFormat) + QLatin1Char(' ') +
                   vb::Format(begin, core::gTimeFormat);
        }
        return (when + QStringLiteral("  ") + person).trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}

QString shownList(const QString& list) {
    const QString shown = core::ReplaceLineBreaks(list);
    return shown.size() > kListCharsShown ? shown.left(kListCharsShown) + QStringLiteral("...")
                                          : shown;
}

QString boxText(const ActionLists& told) {
    const QList<UnreadableList>& lists = told.lists;
    QStringList lines;
    for (qsizetype i = 0; i < lists.size() && i < kListsNamed; ++i) {
        QString line =
            shownList(lists[i].list) + QStringLiteral("  (") + lists[i].error + QLatin1Char(')');
        if (!told.owners[i].isEmpty()) {
            line = told.owners[i] + QStringLiteral(":  ") + line;
        }
        lines << line;
    }
    QString text = core::LoadText(kTextHeading) + kCrLf + kCrLf + lines.join(kCrLf);
    if (lists.size() > kListsNamed) {
        text += kCrLf + core::LoadText(kTextMore, {QStringLiteral("%s"),
                                                   QString::number(lists.size() - kListsNamed)});
    }
    return text + kCrLf + kCrLf + core::LoadText(kTextHowToMend);
}

// The box of the action that ends.
void tellAtActionEnd(quint64 action) {
    std::vector<ActionLists>& all = actionLists();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->action == action) {
            const ActionLists told = std::move(*it);
            all.erase(it);
            ui::MsgBox(boxText(told), ui::vbExclamation | ui::vbOKOnly);
            return;
        }
    }
}

void showAtOnce(const UnreadableList& unreadable) {
    ui::MsgBox(QStringLiteral("Fehler beim Zerlegen einer Ressourcen-Liste in {") +
                   unreadable.procedure + QStringLiteral("}:") + kCrLf + unreadable.list + kCrLf +
                   kCrLf + unreadable.error,
               ui::vbExclamation | ui::vbOKOnly);
}

}  // namespace

void TellUnreadableList(const UnreadableList& unreadable) {
    const quint64 action = ui::currentUserAction();
    const std::vector<QuietListReading*>& quiet = quietReadings();
    if (!quiet.empty() && quiet.back()->action_ == action) {
        addNew(quiet.back()->lists_, unreadable);
        return;
    }
    if (action == 0) {
        showAtOnce(unreadable);
        return;
    }
    std::vector<ActionLists>& all = actionLists();
    auto own = std::find_if(all.begin(), all.end(),
                            [action](const ActionLists& lists) { return lists.action == action; });
    if (own == all.end()) {
        ui::atUserActionEnd([action] { tellAtActionEnd(action); });
        own = all.insert(all.end(), ActionLists{action, {}, {}});
    }
    if (addNew(own->lists, unreadable)) {
        own->owners << ownerText(unreadable.terminId);
    }
}

QuietListReading::QuietListReading() : action_(ui::currentUserAction()) {
    quietReadings().push_back(this);
}

QuietListReading::~QuietListReading() {
    std::vector<QuietListReading*>& quiet = quietReadings();
    std::erase(quiet, this);
    if (!quiet.empty() && quiet.back()->action_ == action_) {
        for (const UnreadableList& unreadable : lists_) {
            addNew(quiet.back()->lists_, unreadable);
        }
    }
}

QString QuietListReading::statusText() const {
    if (lists_.isEmpty()) {
        return QString();
    }
    return core::LoadText(kTextStatus, {QStringLiteral("%s"), QString::number(lists_.size())});
}

}  // namespace refdata
