/*
 * Loads a person of the person table into a PersonRec and builds from it the letter-form address
 * block, the one-line name and the display name. These use the salutation texts, gLanguage and
 * gAnrede_im_Tagesplan of the program state, and a country table that puts a foreign country code
 * in front of the postcode. Columns are read through readField, textOf and numberOf, which turn a
 * missing column, Null or a failing conversion into an empty text or 0, so a partly filled row
 * still gives a record. The file also holds the installable person word for the dummy person,
 * starts the control program for a person and deletes persons without any name. resetPersonHelpers
 * clears this shared state.
 */
#include "core/person_helpers.h"

#include <exception>

#include "core/db_connection.h"
#include "core/external_program.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/texts.h"
#include "platform/vb/conversions.h"
#include "platform/vb/variant.h"

namespace core {

// Starts as a default PersonRec, and resetPersonHelpers sets it back to one.
PersonRec gPerson;

namespace {

// CR LF joins the lines of the address block and ends its name line.
const QString kNewLine = QStringLiteral("\r\n");

// A function-local static, shared by setPersonTermSource, GetPatName and resetPersonHelpers; it
// starts empty, and GetPatName takes an empty function as no installed word.
std::function<QString()>& personTermSource() {
    static std::function<QString()> source;
    return source;
}

// A column of the current row; Empty when it can't be read (a missing column).
vb::Variant readField(const db::Recordset& rs, const QString& name) {
    try {
        return rs.value(name);
    } catch (const std::exception&) {
        return vb::Variant();
    }
}

// Null, Empty or a value whose conversion throws all give "", so the record holds only real texts.
QString textOf(const vb::Variant& value) {
    if (value.isNull() || value.isEmpty())
        return QString();
    try {
        return value.toString();
    } catch (const std::exception&) {
        return QString();
    }
}

// The same rule for numbers: Null, Empty or a failing conversion gives 0. GetAdresse relies on it
// for PatId, New and Geburtsdatum.
double numberOf(const vb::Variant& value) {
    if (value.isNull() || value.isEmpty())
        return 0;
    try {
        return value.toDouble();
    } catch (const std::exception&) {
        return 0;
    }
}

// The salutation words of a person by its sex code (Null: none).
struct Salutation {
    QString word;       // for the letter form
    QString ending;     // the accusative ending appended to the word in the letter form
    QString shortForm;  // for name lines, with its blank
};

// A Null or Empty code gives three empty texts. The code is read as a number and truncated to int,
// and codes other than 0, 1 and 2 also give empty texts. Example in German: code 0 gives
// gSalutationMr with ending "n" and short form gSalutationMrShort plus a blank.
Salutation salutationFor(const vb::Variant& geschlecht) {
    if (geschlecht.isNull() || geschlecht.isEmpty())
        return {};
    // Only the German interface adds the accusative ending and uses "H&F. " for a couple; other
    // languages join both short forms with " & ".
    const bool german = gLanguage == QLatin1String("DE");
    switch (static_cast<int>(numberOf(geschlecht))) {
        case 0:
            return {gSalutationMr, german ? QStringLiteral("n") : QString(),
                    gSalutationMrShort + QLatin1Char(' ')};
        case 1:
            return {gSalutationMrs, QString(), gSalutationMrsShort + QLatin1Char(' ')};
        case 2:
            return {gSalutationMr + QStringLiteral(" & ") + gSalutationMrs, QString(),
                    german ? QStringLiteral("H&F. ")
                           : gSalutationMrShort + QStringLiteral(" & ") + gSalutationMrsShort +
                                 QLatin1Char(' ')};
        default:
            return {};
    }
}

// The country table: countries whose code goes before the postcode, with the name the
// record shows. The names and codes are the German postal forms in every edition.
void applyCountry(PersonRec& person) {
    struct Country {
        const char* code;
        const char* name;
    };
    static const Country countries[] = {
        {"CH", "SCHWEIZ"},   {"NL", "NIEDERLANDE"}, {"A", "ÖSTERREICH"}, {"B", "BELGIEN"},
        {"F", "FRANKREICH"}, {"UK", "ENGLAND"},     {"I", "ITALIEN"},    {"S", "SCHWEDEN"},
        {"DK", "DÄNEMARK"},  {"PL", "POLEN"},
    };
    // Matching uses the upper-cased Land, so "ch", "Schweiz" and "SCHWEIZ" all hit the same entry,
    // since the table holds upper-case forms only.
    const QString land = person.Land.toUpper();
    // The home country ("", "D" or "DEUTSCHLAND" in any case) clears Land, so the block gets no
    // country line, and PLZ stays unchanged.
    if (land.isEmpty() || land == QLatin1String("D") || land == QLatin1String("DEUTSCHLAND")) {
        person.Land.clear();
        return;
    }
    for (const Country& country : countries) {
        const QString code = QString::fromUtf8(country.code);
        const QString name = QString::fromUtf8(country.name);
        // Example: Land "nl" and PLZ "1012" give PLZ "NL - 1012" and Land "NIEDERLANDE". A Land
        // that is neither in the table nor the home country stays as typed, and its PLZ gets no
        // prefix.
        if (land == code || land == name) {
            person.PLZ = code + QStringLiteral(" - ") + person.PLZ;
            person.Land = name;
            return;
        }
    }
}

}  // namespace

// An empty function, which resetPersonHelpers installs, makes GetPatName fall back to "Person".
void setPersonTermSource(std::function<QString()> term) {
    personTermSource() = std::move(term);
}

QString GetAdresse(int Mode, PersonRec& PersonRecord, const QString& Table, qint32 Kennummer) {
    if (Kennummer == -1) {
        PersonRecord = PersonRec();
        return LoadText(309);
    }
    // Returns before PersonRecord is touched, so the caller's record keeps its old contents.
    if (!gDB_Open_Temp())
        return QString();
    // Fields are collected in this local record and copied out only at the end, so every early
    // return leaves the caller's record as it was.
    PersonRec person;
    vb::Variant geschlecht;
    try {
        const db::Recordset rs = gDB.openRecordset(
            QStringLiteral("SELECT * FROM ") + Table + QStringLiteral(" WHERE Kennummer = ?"),
            db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Kennummer)});
        if (rs.eof())
            return QStringLiteral("Person not found in database");
        person.PatId = static_cast<qint32>(numberOf(readField(rs, QStringLiteral("PatId"))));
        // New is true for any non-zero number, and false for Null, 0 or a missing column.
        const vb::Variant isNew = readField(rs, QStringLiteral("New"));
        person.New = numberOf(isNew) != 0;
        person.Nachname = textOf(readField(rs, QStringLiteral("Nachname")));
        person.Vorname = textOf(readField(rs, QStringLiteral("Vorname")));
        person.Firma = textOf(readField(rs, QStringLiteral("Firma")));
        person.Strasse = textOf(readField(rs, QStringLiteral("Strasse")));
        person.PLZ = textOf(readField(rs, QStringLiteral("PLZ")));
        person.Ort = textOf(readField(rs, QStringLiteral("Ort")));
        person.Land = textOf(readField(rs, QStringLiteral("Land")));
        // Must run after both PLZ and Land are read, because it may prefix PLZ with the country
        // code.
        applyCountry(person);
        person.Telefon = textOf(readField(rs, QStringLiteral("Telefon")));
        person.Fax = textOf(readField(rs, QStringLiteral("Fax")));
        person.eMail = textOf(readField(rs, QStringLiteral("eMail")));
        person.Mobilfunk = textOf(readField(rs, QStringLiteral("Mobilfunk")));
        person.Geburtsdatum = numberOf(readField(rs, QStringLiteral("Geburtsdatum")));
        person.Info = textOf(readField(rs, QStringLiteral("Info")));
        // Kept as a Variant so salutationFor can still tell a Null code from code 0.
        geschlecht = readField(rs, QStringLiteral("Geschlecht"));
    } catch (const std::exception&) {
        return QStringLiteral("Person not found in database");
    }

    // Every mode other than 3 gives the letter form, including modes the header does not name.
    const bool letterForm = Mode != 3;
    // Surname and first name are tested together after trimming, so a person with only blanks in
    // both gets no salutation and no line break after the names.
    const bool hasName = !(person.Nachname + person.Vorname).trimmed().isEmpty();
    // Without a name the salutation stays empty, so a company-only record shows no salutation at
    // all.
    const Salutation salutation = hasName ? salutationFor(geschlecht) : Salutation();

    QString block;
    // Without a company the block starts with the salutation: in letter form on a line of its own
    // (German man: word plus "n"), otherwise followed by a blank on the name's line.
    if (person.Firma.isEmpty()) {
        block = letterForm ? salutation.word + salutation.ending + kNewLine
                           : salutation.word + QLatin1Char(' ');
    } else {
        // With a company, the company fills the first line. Only when there is a name does the
        // salutation begin the second line, with "z. Hd. " in front in letter form.
        block = person.Firma + kNewLine;
        if (hasName)
            block += letterForm ? QStringLiteral("z. Hd. ") + salutation.word + salutation.ending +
                                      QLatin1Char(' ')
                                : salutation.word + QLatin1Char(' ');
    }
    if (!person.Vorname.isEmpty())
        block += person.Vorname + QLatin1Char(' ');
    if (!person.Nachname.isEmpty())
        block += person.Nachname + QLatin1Char(' ');
    // Each name has already added its trailing blank, so the line ends in a blank before CR LF,
    // e.g. "Anna Berg " CR LF.
    if (hasName)
        block += kNewLine;
    if (!person.Strasse.isEmpty())
        block += person.Strasse;
    // PLZ and Ort share a line, and the PLZ appears only together with an Ort.
    if (!person.Ort.isEmpty())
        block += kNewLine + person.PLZ + QLatin1Char(' ') + person.Ort;
    if (!person.Land.isEmpty())
        block += kNewLine + person.Land;

    // The short form already carries its trailing blank. Example with the option set, Firma
    // "Acme", Nachname "Berg", Vorname "Anna", a woman: "Acme, " + short form + "Berg, Anna".
    QString nameLine = gAnrede_im_Tagesplan ? salutation.shortForm : QString();
    if (!person.Nachname.isEmpty())
        nameLine += person.Nachname;
    if (!person.Vorname.isEmpty())
        nameLine += QStringLiteral(", ") + person.Vorname;
    if (!person.Firma.isEmpty())
        nameLine =
            nameLine.isEmpty() ? person.Firma : person.Firma + QStringLiteral(", ") + nameLine;

    person.AddressBlock = block;
    person.NameLine = nameLine;
    // Only a complete read gets here and replaces the whole caller record. Titel stays empty and
    // Geschlecht stays 255 from the default PersonRec.
    PersonRecord = person;
    return letterForm ? block : nameLine;
}

QString GetPatName(qint32 Kennummer) {
    // Person 1 is answered without opening the database.
    if (Kennummer == 1) {
        const QString term = personTermSource() ? personTermSource()() : QStringLiteral("Person");
        return QStringLiteral("[[") + term + QStringLiteral("]]");
    }
    if (!gDB_Open_Temp())
        return QString();
    QString name;
    try {
        const db::Recordset rs = gDB.openRecordset(
            QStringLiteral("SELECT Firma, Nachname, Vorname, Geschlecht FROM Patienten "
                           "WHERE Kennummer = ?;"),
            db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Kennummer)});
        if (rs.eof())
            return QString();
        // rs.value is used directly rather than readField, so a missing column throws, and the
        // catch then gives "".
        const QString n = textOf(rs.value(QStringLiteral("Nachname"))).trimmed();
        const QString v = textOf(rs.value(QStringLiteral("Vorname"))).trimmed();
        // Unlike GetAdresse, code 2 (a couple) adds no short salutation here, and neither do other
        // codes.
        if (!(n + v).isEmpty()) {
            const vb::Variant geschlecht = rs.value(QStringLiteral("Geschlecht"));
            if (gAnrede_im_Tagesplan && !geschlecht.isNull() && !geschlecht.isEmpty()) {
                const int code = static_cast<int>(numberOf(geschlecht));
                if (code == 0)
                    name = gSalutationMrShort + QLatin1Char(' ');
                else if (code == 1)
                    name = gSalutationMrsShort + QLatin1Char(' ');
            }
            if (!n.isEmpty())
                name += n;
            if (!v.isEmpty())
                name += QStringLiteral(", ") + v;
        }
        const QString firma = textOf(rs.value(QStringLiteral("Firma")));
        // Example: Firma "Acme" with name "Berg, Anna" gives "Acme, Berg, Anna"; a company alone
        // gives "Acme".
        if (!firma.isEmpty())
            name = name.isEmpty() ? firma : firma + QStringLiteral(", ") + name;
    } catch (const std::exception&) {
        return QString();
    }
    return name;
}

void StartControlProgram(qint32 Kennummer) {
    if (gControlProgram.isEmpty() || Kennummer <= 0)
        return;
    // Looked up only when a control program is configured and the number is above 0; an empty
    // argument starts nothing.
    const QString argument = ControlProgramArgument(Kennummer);
    if (!argument.isEmpty())
        StartExternalProgram(gControlProgram, argument);
}

QString ControlProgramArgument(qint32 Kennummer) {
    // The same bound key serves both look-ups.
    const QList<vb::Variant> key = {vb::Variant::fromLong(Kennummer)};
    vb::Variant argument =
        GetFieldValue(QString::fromLatin1(kPersonTable), QStringLiteral("PatId"),
                      QStringLiteral("Kennummer = ?"), QString(), QString(), key);
    // A value that is not numeric or not above 0 (Null, 0, a negative number) falls back to
    // adr_account_nr of the same person. Example: PatId 0 with account "K17" gives "K17".
    if (!vb::IsNumeric(argument) || numberOf(argument) <= 0)
        argument =
            GetFieldValue(QString::fromLatin1(kPersonTable), QStringLiteral("adr_account_nr"),
                          QStringLiteral("Kennummer = ?"), QString(), QString(), key);
    return textOf(argument);
}

// Uses the database handed in, not gDB, so the check runs on the caller's connection and inside
// its transaction. A failing open is not caught here.
bool PersonExists(db::Database& database, qint32 Kennummer) {
    return !database
                .openRecordset(
                    QStringLiteral("SELECT Kennummer FROM Patienten WHERE Kennummer = ?"),
                    db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Kennummer)})
                .eof();
}

// All three name columns must be Null: an empty text in any of them keeps the person. A person
// named by Termine.Patient_Id or by trd_customer_id of a documentation entry is kept as well.
void DeleteEmptyPatienten() {
    if (!gDB_Open_Temp())
        return;
    gDB.execute(
        QStringLiteral("DELETE * FROM Patienten WHERE Nachname Is Null AND Vorname Is Null "
                       "AND Firma Is Null AND NOT EXISTS (SELECT Kennummer FROM Termine "
                       "WHERE Termine.Patient_Id = Patienten.Kennummer) AND NOT EXISTS (SELECT "
                       "trd_id FROM tbl_treatment_documentation WHERE "
                       "tbl_treatment_documentation.trd_customer_id = Patienten.Kennummer);"));
}

// Clears the three pieces of state this file hands out: the shared person, the person word and the
// birthday list shower.
void resetPersonHelpers() {
    gPerson = PersonRec();
    personTermSource() = nullptr;
    setBirthdayListShower(nullptr);
}

}  // namespace core
