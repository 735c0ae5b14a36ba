// The person of the appointment in the appointment window: the lookup of a typed number
// or name, a new person record, the previous person, the dummy person and the commands
// around the person field.
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <exception>

#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/control_colors.h"
#include "editor/editor_services.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "refdata/reference_model.h"
#include "views/timeslot/appointment_selection.h"

namespace editor {

namespace {

// The number at the start of a text: an optional sign and the digits that follow, read
// as far as they go; 0 when the text does not start with one.
qint64 leadingNumber(const QString& text) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text[i].isDigit() && value < 1000000000000LL; ++i) {
        value = value * 10 + text[i].digitValue();
    }
    return negative ? -value : value;
}

bool isWholeNumber(const QString& text) {
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// When the chosen appointment type takes no persons: says so (text 1103) and gives true.
bool refusedByType(const QString& typeText) {
    const int type = timeslot::gCurrentTerminType;
    if (type < 0 || type >= refdata::gStatuses.size() ||
        refdata::gStatuses[type].No_Pats == refdata::kFalse) {
        return false;
    }
    ui::MsgBox(core::LoadText(1103, {QStringLiteral("%s1"), typeText, QStringLiteral("%s2"),
                                     refdata::gTermPersons}),
               ui::vbCritical);
    return true;
}

QStringList personPair() {
    return {QStringLiteral("%s"), refdata::gTermPerson};
}

// The person a typed number names: the first whose number in another program (PatId) or whose
// account number matches. The typed text is bound, never spliced; the number is compared only
// when the whole text is one, and a negative number is the account number's pattern, minus
// sign included. personId -1 where nobody has the number; failed where the database could not
// say (its failure is told).
struct NumberLookup {
    qint32 personId = -1;
    bool failed = false;
};

NumberLookup personWithNumber(const QString& text, qint64 number) {
    QString where;
    QList<vb::Variant> params;
    if (number > 0) {
        if (isWholeNumber(text)) {
            where = QStringLiteral("PatId = ? OR ");
            params << vb::Variant(static_cast<double>(number));
        }
        where += QStringLiteral("adr_account_nr = ?");
        params << vb::Variant(text);
    } else {
        where = QStringLiteral("adr_account_nr LIKE ?");
        params << vb::Variant(text);
    }
    if (!core::gDBOpenOK || !core::gDB_Open_Temp()) {
        return {-1, true};
    }
    try {
        const db::Recordset rs = core::gDB.openRecordset(QStringLiteral("SELECT Kennummer FROM ") +
                                                             QLatin1String(core::kPersonTable) +
                                                             QStringLiteral(" WHERE ") + where,
                                                         db::RecordsetType::ForwardOnly, params);
        if (rs.eof() || rs.value(QStringLiteral("Kennummer")).isNull()) {
            return {};
        }
        return {static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble()), false};
    } catch (const std::exception&) {
        ui::MsgBox(ui::errorDetails(std::current_exception()).text, ui::vbExclamation);
        return {-1, true};
    }
}

}  // namespace

void FrmTerminsuche::connectPersonControls() {
    connect(btnPastePat, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnPastePat_Click(); }); });
    connect(btnPatDel, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnPatDel_Click(); }); });
    for (int i = 0; i < 2; ++i) {
        connect(btnPatient[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded([&] { btnPatient_Click(i); }); });
    }
    connect(cmdDummyCustomer, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { cmdDummyCustomer_Click(); }); });
    connect(btnShowPatientenTermine, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnShowPatientenTermine_Click(); }); });
    connect(btnPatWeek, &QToolButton::clicked, this,
            [this] { ui::guarded([this] { btnPatWeek_Click(); }); });
    connect(menuPat, &QAction::triggered, this,
            [this] { ui::guarded([this] { menuPat_Click(); }); });
    connect(menuPatTermine, &QAction::triggered, this,
            [this] { ui::guarded([this] { menuPatTermine_Click(); }); });
}

bool FrmTerminsuche::personFieldEvent(QObject* watched, QEvent* event) {
    if (watched != tbPatient) {
        return false;
    }
    switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            ui::guarded([&] { tbPatient_KeyDown(key); });
            // Enter ends the typing; it puts nothing into the field.
            return key == Qt::Key_Return || key == Qt::Key_Enter;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                ui::guarded([this] { tbPatient_LostFocus(); });
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            ui::guarded([this] { tbPatient_Click(); });
            return false;
        default:
            return false;
    }
}

void FrmTerminsuche::tbPatient_KeyDown(int KeyCode) {
    PatFieldTyped = true;
    if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        FocusDummy->setFocus();
    }
}

void FrmTerminsuche::tbPatient_LostFocus() {
    if (PatFieldTyped) {
        SearchPat();
    }
    PatFieldTyped = false;
}

void FrmTerminsuche::tbPatient_Click() {
    if (!core::gPatsDisabled && TerminPatId > 0) {
        SelectPat();
    }
}

void FrmTerminsuche::SearchPat() {
    const QString text = tbPatient->text().trimmed();
    tbPatient->setText(text);
    if (core::gPatsDisabled) {
        TerminPatId = text.isEmpty() ? -1 : 1;
        return;
    }
    if (fieldNamesAssignedPerson()) {
        return;
    }
    if (text.isEmpty()) {
        // The field cleared: the appointment has no person any more.
        if (TerminPatId > 0) {
            RemovePat();
        }
        return;
    }
    const qint64 number = leadingNumber(text);
    if (number != 0) {
        // A number: the person's number in another program or the account number.
        const NumberLookup found = personWithNumber(text, number);
        if (found.personId >= 1) {
            TerminPatId = found.personId;
            ShowPat();
            return;
        }
        // Nobody has the number (or the database could not say): the field keeps it and says
        // so, as it keeps a name that names nobody. The person it held is let go (offered by
        // the paste button), so that the field never shows one thing while the appointment
        // keeps another person, and a save asks again rather than book no person unasked.
        if (TerminPatId > 0) {
            letGoOfPerson();
            ShowPat();
            tbPatient->setText(text);
        }
        if (!found.failed) {
            ui::MsgBox(core::LoadText(4388, {QStringLiteral("%s1"), refdata::gTermPersons,
                                             QStringLiteral("%s2"), text, QStringLiteral("%s3"),
                                             refdata::gTermPerson}),
                       ui::vbExclamation, core::LoadText(580, personPair()));
        }
        tbPatient->setFocus();
        return;
    }
    if (TerminPatId > 0) {
        // A name typed over the person: the appointment lets go of that person (offered again
        // by the paste button), and the name is looked up as for a new appointment, so that
        // the field never shows one name while the appointment keeps another person.
        letGoOfPerson();
        ShowPat();
        tbPatient->setText(text);
    }
    if (text.size() <= 2) {
        ui::MsgBox(core::LoadText(1068), ui::vbInformation, core::LoadText(580, personPair()));
        return;
    }
    QString surname;
    QString firstName;
    QString freeText;
    const int comma = text.indexOf(QLatin1Char(','));
    const int blank = text.indexOf(QLatin1Char(' '));
    if (comma >= 0) {
        surname = text.left(comma).trimmed();
        firstName = text.mid(comma + 1).trimmed();
    } else if (blank >= 0) {
        firstName = text.left(blank).trimmed();
        surname = text.mid(blank + 1).trimmed();
        freeText = text;
    } else {
        surname = text;
        freeText = text;
    }
    core::SqlCondition where;
    const qint32 matches = core::BuildPatSearchWhere(surname, firstName, freeText, where);
    surname = core::CapitalizeName(surname, true);
    firstName = core::CapitalizeName(firstName, false);
    if (matches >= 1) {
        if (PersonWindow* persons = personWindow()) {
            persons->ShowSimilarRecordsX(where, -1, true);
        }
        ui::MsgBox(core::LoadText(
                       1070, {QStringLiteral("%s1"), QString::number(matches),
                              QStringLiteral("%s2"), refdata::gTermPersons, QStringLiteral("%s3"),
                              text, QStringLiteral("%s4"), refdata::gTermPerson}),
                   ui::vbInformation,
                   core::LoadText(1069, {QStringLiteral("%s"), refdata::gTermPersons}));
        // The box went back to the window it was shown over, this one: the list of the
        // found persons comes to the front again, for the user to take one over.
        if (QWidget* found = ui::findForm(QStringLiteral("frmAdressen"))) {
            core::ShowFormRestored(found);
        }
        return;
    }
    const int answer =
        ui::MsgBox(core::LoadText(1071, {QStringLiteral("%s1"), text, QStringLiteral("%s2"),
                                         firstName + QLatin1Char(' ') + surname,
                                         QStringLiteral("%s3"), refdata::gTermPersons}),
                   ui::vbOKCancel | ui::vbQuestion, core::LoadText(1072, personPair()));
    if (answer != ui::vbOK) {
        // The name stays for the user to correct or confirm: the focus goes back to it, where
        // Enter looks it up again rather than saving the appointment without its person.
        tbPatient->setFocus();
        return;
    }
    QString nameLine;
    TerminPatId = CreateNewPat(surname, firstName, nameLine);
    tbPatient->setText(nameLine);
    TerminPatName = nameLine;
    if (TerminPatId < 1) {
        // No record was written: no number to show, and the name stays for a save to ask again.
        lbPatId->clear();
        return;
    }
    lbPatId->setText(QString::number(TerminPatId));
    showBookedHere();
}

bool FrmTerminsuche::fieldNamesAssignedPerson() const {
    if (TerminPatId <= 0) {
        return false;
    }
    const QString shown = TerminPatId == 1
                              ? QStringLiteral("[[") + refdata::gTermPerson + QStringLiteral("]]")
                              : TerminPatName;
    return tbPatient->text().trimmed() == shown.trimmed();
}

bool FrmTerminsuche::PersonFieldSettled() {
    if (core::gPatsDisabled || fieldNamesAssignedPerson()) {
        return true;
    }
    const bool cleared = tbPatient->text().trimmed().isEmpty();
    if (cleared && TerminPatId <= 0) {
        return true;
    }
    // A cleared field lets go of the person. A name that is no person's (the user declined to
    // create it, left it unresolved or typed it over the person) is looked up again, which
    // asks again; without a person from it nothing is saved.
    SearchPat();
    if (cleared || fieldNamesAssignedPerson()) {
        return true;
    }
    tbPatient->setFocus();
    return false;
}

qint32 FrmTerminsuche::CreateNewPat(const QString& Nachname, const QString& Vorname,
                                    QString& NameLine) {
    if (Nachname.isEmpty()) {
        return -1;
    }
    int sex = 3;
    QString salutation;
    if (!Vorname.isEmpty() && core::gAnrede_im_Tagesplan) {
        sex = core::GuessGeschlecht(Vorname);
        if (sex == 0) {
            salutation = core::gSalutationMrShort + QLatin1Char(' ');
        } else if (sex == 1) {
            salutation = core::gSalutationMrsShort + QLatin1Char(' ');
        }
    }
    NameLine = salutation + Nachname + QStringLiteral(", ") + Vorname;
    const ui::WaitCursor busy;
    if (!core::gDB_Open_Temp()) {
        return -1;
    }
    try {
        db::Recordset rs =
            core::gDB.openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = -1;"),
                                    db::RecordsetType::Dynaset);
        rs.addNew();
        rs.setValue(QStringLiteral("Nachname"), Nachname.left(30));
        rs.setValue(QStringLiteral("Vorname"), Vorname.left(25));
        rs.setValue(QStringLiteral("Geschlecht"), sex);
        rs.setValue(QStringLiteral("New"), true);
        const qint32 id = static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble());
        rs.update();
        rs.close();
        return id;
    } catch (const std::exception&) {
        // The record could not be written: say why; the appointment stays without person.
        ui::MsgBox(ui::errorDetails(std::current_exception()).text, ui::vbCritical);
        return -1;
    }
}

void FrmTerminsuche::ShowPat() {
    if (TerminPatId <= 0) {
        setBackColor(tbPatient, ui::vbcolor::kWindowBackground);
        tbPatient->clear();
        // No person: no number under the field, not the one of the person shown before.
        lbPatId->clear();
        if (!core::gPatsDisabled) {
            lbPrevPat->setText(PrevPatName);
            // Shown only while it has a person to offer.
            btnPastePat->setVisible(PrevPatId > 0);
        } else {
            lbPrevPat->clear();
            btnPastePat->hide();
        }
        return;
    }
    if (core::gPatsDisabled) {
        if (tbPatient->text().trimmed().isEmpty()) {
            tbPatient->setText(refdata::gTermPerson + QStringLiteral("[ ") + core::LoadText(562) +
                               QStringLiteral("]"));
        }
        return;
    }
    core::gSelectedPatId = TerminPatId;
    if (TerminPatId == 1) {
        tbPatient->setText(QStringLiteral("[[") + refdata::gTermPerson + QStringLiteral("]]"));
        return;
    }
    const QString nameLine =
        core::GetAdresse(3, core::gPerson, QLatin1String(core::kPersonTable), TerminPatId);
    tbPatient->setText(nameLine);
    lbPatId->setText(QString::number(TerminPatId));
    TerminPatName = nameLine;
    showBookedHere();
    setBackColor(tbPatient, ui::vbcolor::kButtonFace);
}

void FrmTerminsuche::showBookedHere() {
    lbPrevPat->setText(core::LoadText(572));
    btnPastePat->hide();
}

void FrmTerminsuche::AddMainAdress(qint32 Pat_id, int) {
    if (core::gPatsDisabled || Pat_id < 0) {
        return;
    }
    if (refusedByType(listTerminType->currentText())) {
        return;
    }
    if (TerminPatId > 0 && TerminPatId != Pat_id) {
        const int answer = ui::MsgBox(
            core::LoadText(224, {QStringLiteral("%s1"), tbPatient->text(), QStringLiteral("%s2"),
                                 refdata::gTermPerson}),
            ui::vbOKCancel | ui::vbQuestion | ui::vbDefaultButton2,
            core::LoadText(1316) + QStringLiteral(" : ") + core::LoadText(222, personPair()));
        if (answer != ui::vbOK) {
            PrevPatId = Pat_id;
            PrevPatName =
                core::GetAdresse(3, core::gPerson, QLatin1String(core::kPersonTable), Pat_id);
            lbPrevPat->setText(PrevPatName);
            btnPastePat->show();
            return;
        }
    }
    TerminPatId = Pat_id;
    ShowPat();
    tbInfo->setFocus();
}

void FrmTerminsuche::letGoOfPerson() {
    if (TerminPatId > 1) {
        PrevPatId = TerminPatId;
        PrevPatName = TerminPatName;
    }
    TerminPatId = -1;
    lbPatId->clear();
}

void FrmTerminsuche::RemovePat() {
    letGoOfPerson();
    lbStatus->setText(core::LoadText(1064, personPair()));
    ShowPat();
}

void FrmTerminsuche::SelectPat() {
    if (PersonWindow* persons = personWindow()) {
        persons->ShowAdresse(TerminPatId);
    }
}

void FrmTerminsuche::btnPastePat_Click() {
    if (PrevPatId <= 0) {
        return;
    }
    if (refusedByType(listTerminType->currentText())) {
        return;
    }
    TerminPatId = PrevPatId;
    core::gSelectedPatId = TerminPatId;
    lbPatId->setText(QString::number(TerminPatId));
    tbPatient->setText(PrevPatName);
    TerminPatName = PrevPatName;
    lbPrevPat->clear();
    btnPastePat->hide();
}

void FrmTerminsuche::btnPatDel_Click() {
    RemovePat();
    tbPatient->setFocus();
}

void FrmTerminsuche::btnPatient_Click(int) {
    if (core::gPatsDisabled) {
        return;
    }
    if (PersonWindow* persons = personWindow()) {
        persons->ShowAdresse(TerminPatId >= 1 ? TerminPatId : PrevPatId);
    }
}

void FrmTerminsuche::cmdDummyCustomer_Click() {
    if (TerminPatId > 1) {
        if (PersonWindow* persons = personWindow()) {
            persons->ShowAdresse(TerminPatId);
        }
        return;
    }
    if (refusedByType(listTerminType->currentText())) {
        return;
    }
    if (core::gPatsDisabled) {
        TerminPatId = 1;
        core::gSelectedPatId = 1;
        lbPatId->setText(QStringLiteral("1"));
        tbPatient->setText(QStringLiteral("[[") + refdata::gTermPerson + QStringLiteral("]]"));
        return;
    }
    btnPatient_Click(0);
}

void FrmTerminsuche::btnShowPatientenTermine_Click() {
    if (TerminPatId >= 0) {
        calendar::frmTerminliste().ShowPatientenTermine(TerminPatId);
        hide();
    }
}

void FrmTerminsuche::btnPatWeek_Click() {
    if (TerminPatId >= 0) {
        calendar::frmTerminliste().Show_Terminplan(QString(), 11, TerminPatId);
    }
}

void FrmTerminsuche::menuPat_Click() {
    btnPatient_Click(0);
}

void FrmTerminsuche::menuPatTermine_Click() {
    btnShowPatientenTermine_Click();
}

}  // namespace editor
