#include "persons/person_hand_over.h"

#include <QPointer>

#include "calendar/frm_terminliste.h"
#include "calendar/hand_over.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "editor/frm_terminsuche.h"
#include "persons/person_import.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"

namespace persons {

namespace {

// The code pages of a refusal as the user is told them: "Windows (Western Europe)", "DOS
// (Western Europe)", ...; those a record is never told from by their short names ("DOS 437").
QStringList inWords(const QList<NamedEncoding>& pages) {
    QStringList names;
    for (const NamedEncoding& page : pages)
        names << CodePageInWords(page);
    return names;
}

// What named the encoding of a refusal, as the user is told it: the line of the record or the
// setting, each with the code page it names.
QString namedBy(const DecodedValues& encoding) {
    const QString page =
        encoding.pages.isEmpty() ? QString() : EncodingSettingName(encoding.pages.front());
    if (encoding.why == EncodingRefusal::SetWrong)
        return QStringLiteral("HandOverCodePage=") + page;
    return QStringLiteral("ZEICHENSATZ=") + page;
}

// Tells the desk of a refused record, once, after the sender is answered.
void tellDesk(const RefusalDetail& detail, const QString& reason) {
    calendar::TellRefusedHandOver(RefusedHandOverText(detail, reason));
}

calendar::ImportAnswer importRecord(const QString& Text, const QString& codePageSetting);

// Puts a record whose letters read as different persons in two code pages before the desk: the
// readings side by side, the desk's choice stored as a hand-over stores a record and its
// appointment opened.
void askDesk(const QString& Text, const RefusalDetail& detail) {
    const QList<PageReading>& pages = detail.encoding.readings;
    const QList<core::PersonRec>& persons = detail.readings;
    calendar::HandOverQuestion question;
    question.text = core::LoadText(4441);
    struct Column {
        int header;
        QString core::PersonRec::*field;
        bool always;  // shown where the readings agree on it as well
    };
    const Column columns[] = {
        {1320, &core::PersonRec::Nachname, true}, {1321, &core::PersonRec::Vorname, true},
        {1323, &core::PersonRec::Strasse, true},  {1325, &core::PersonRec::Ort, true},
        {334, &core::PersonRec::Titel, false},    {1324, &core::PersonRec::PLZ, false},
        {1328, &core::PersonRec::Telefon, false},
    };
    QList<const Column*> shown;
    for (const Column& column : columns) {
        const bool differs = std::any_of(persons.begin(), persons.end(), [&](const auto& person) {
            return person.*column.field != persons.front().*column.field;
        });
        if (column.always || differs) {
            shown << &column;
            question.columns << core::LoadText(column.header);
        }
    }
    QStringList settings;
    for (qsizetype i = 0; i < persons.size() && i < pages.size(); ++i) {
        calendar::HandOverReading reading;
        reading.page = CodePageInWords(NamedEncoding{false, pages[i].page});
        reading.setting = EncodingSettingName(NamedEncoding{false, pages[i].page});
        for (const Column* column : shown)
            reading.fields << persons[i].*column->field;
        question.key +=
            reading.setting + QLatin1Char('\n') + pages[i].texts.join(QLatin1Char('\n'));
        settings << reading.setting;
        question.readings << reading;
    }
    question.take = [Text, settings](int chosen) { importRecord(Text, settings.value(chosen)); };
    calendar::PutBeforeTheDesk(std::move(question));
}

}  // namespace

qint32 gImportedPatId = 0;

QString CodePageInWords(const NamedEncoding& encoding) {
    if (!encoding.utf8) {
        switch (encoding.codePage) {
            case os::CodePage::Windows1252:
                return core::LoadText(4446);
            case os::CodePage::Dos850:
                return core::LoadText(4447);
            case os::CodePage::Windows1250:
                return core::LoadText(4448);
            case os::CodePage::Dos852:
                return core::LoadText(4449);
            case os::CodePage::Windows1254:
                return core::LoadText(4450);
            case os::CodePage::Dos857:
                return core::LoadText(4451);
            default:
                break;
        }
    }
    return EncodingShortName(encoding);
}

QString RefusedHandOverText(const RefusalDetail& detail, const QString& reason) {
    const DecodedValues& encoding = detail.encoding;
    QString why;
    bool setWrong = false;
    switch (detail.kind) {
        case RefusalKind::Encoding:
            switch (encoding.why) {
                case EncodingRefusal::NoReading:
                    why = core::LoadText(
                        4395,
                        {QStringLiteral("%s"), inWords(encoding.pages).join(QStringLiteral(", "))});
                    break;
                case EncodingRefusal::SetWrong:
                case EncodingRefusal::NamedWrong:
                    why = core::LoadText(4394,
                                         {QStringLiteral("%s1"), inWords(encoding.pages).value(0),
                                          QStringLiteral("%s2"), namedBy(encoding)});
                    setWrong = encoding.why == EncodingRefusal::SetWrong;
                    break;
                default:
                    why = core::LoadText(4399, {QStringLiteral("%s"), reason});
                    break;
            }
            break;
        case RefusalKind::BirthDate:
            why = core::LoadText(4397, {QStringLiteral("%s"), detail.value});
            break;
        case RefusalKind::Id:
            why = core::LoadText(4398, {QStringLiteral("%s"), detail.value});
            break;
        case RefusalKind::ReadOnly:
            why = core::LoadText(390);
            break;
        default:
            why = core::LoadText(4399, {QStringLiteral("%s"), reason});
            break;
    }
    QString text = detail.name.trimmed().isEmpty()
                       ? core::LoadText(4392, {QStringLiteral("%s"), why})
                       : core::LoadText(4391, {QStringLiteral("%s1"), detail.name.trimmed(),
                                               QStringLiteral("%s2"), why});
    // The setting stands in the way: without it, the desk is asked and can keep the right one.
    if (setWrong)
        text += QLatin1Char(' ') + core::LoadText(4452, {QStringLiteral("%s"), namedBy(encoding)});
    return text;
}

calendar::ImportAnswer ImportPersonRecord(const QString& Text) {
    return importRecord(Text, core::gHandOverCodePage);
}

namespace {

// The hand-over of a record read with the code page that codePageSetting names where nothing
// else names it (see ImportPersonRecord).
calendar::ImportAnswer importRecord(const QString& Text, const QString& codePageSetting) {
    gImportedPatId = 0;
    // A database that can't be opened is told to the user in a box, which waits for as long
    // as it stays open: the sender is told first.
    calendar::ImportAnswer unopened{false, QStringLiteral("no database")};
    const HandOverTaking taking = TakeHandOverRecord(
        Text,
        [&unopened]() -> db::Database* {
            const bool opened = core::gDB_Open_Temp([&unopened](const QString& why) {
                unopened.reason = QStringLiteral("the database can't be opened: ") + why;
                calendar::AnswerHandOver(unopened);
            });
            return opened ? &core::gDB : nullptr;
        },
        core::gReadOnly, codePageSetting);
    if (!taking.refusal.isEmpty()) {
        const calendar::ImportAnswer refused{false, taking.refusal};
        calendar::AnswerHandOver(refused);
        if (taking.detail.kind == RefusalKind::Encoding &&
            taking.detail.encoding.why == EncodingRefusal::TwoWays)
            askDesk(Text, taking.detail);
        else
            tellDesk(taking.detail, taking.refusal);
        return refused;
    }
    if (!taking.stored)
        return unopened;
    const ImportResult& result = *taking.stored;
    switch (result.outcome) {
        case ImportOutcome::Found:
        case ImportOutcome::Added:
            gImportedPatId = result.Kennummer;
            break;
        case ImportOutcome::Refused: {
            const calendar::ImportAnswer refused{false, result.reason};
            calendar::AnswerHandOver(refused);
            tellDesk(taking.detail, result.reason);
            return refused;
        }
        case ImportOutcome::Failed: {
            // The sender hears of the failure before the user does.
            const calendar::ImportAnswer failed{false, result.reason};
            calendar::AnswerHandOver(failed);
            ui::MsgBox(result.reason, ui::vbExclamation,
                       QStringLiteral("Error while saving the contact details"));
            return failed;
        }
    }
    // The record is taken: the sender is told so now, not after the appointment below, which
    // can ask the user (an occupied cell) and wait for as long as the box stays open.
    const calendar::ImportAnswer taken{true, QString()};
    calendar::AnswerHandOver(taken);
    // The appointment opens on the cells selected in the calendar window, as its appointment
    // button opens one, and gets the person. A read-only workstation books nothing there, so
    // it goes straight to the appointment on the calendar's current date, as does a hand-over
    // whose cells opened no appointment.
    const QPointer<editor::FrmTerminsuche> editorWindow = &editor::frmTerminsuche();
    if (core::gMainWindowLoaded && !core::gReadOnly) {
        calendar::FrmTerminliste& calendarWindow = calendar::frmTerminliste();
        const ui::GridModel& g = calendarWindow.grid();
        calendarWindow.CreateCellTermin(g.row(), g.rowSel(), g.col(), g.colSel());
        core::RunPendingEvents();
        // The events may have closed the windows (a reload of the reference data): the
        // person is stored, but no appointment is open to take it.
        if (editorWindow == nullptr)
            return taken;
        if (editorWindow->isVisible()) {
            editorWindow->AddMainAdress(gImportedPatId, 0);
            return taken;
        }
    }
    editorWindow->CreateTermin(
        QString(), QString(),
        vb::Format(vb::Variant::fromDate(core::gCurrentDate), core::gDateFormat), QString(), -1,
        gImportedPatId, 0, -1);
    return taken;
}

}  // namespace

}  // namespace persons
