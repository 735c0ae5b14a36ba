/*
 * Builds the list of what a repair lost from the rows it could not keep. Each Termine row becomes
 * one line, then each Patienten row, and each line names the fields the lost row did not hold.
 * Names looks up resource and person names in the repaired database, falling back to numbers or to
 * the lost person rows. The salvaged tables' lost counts, less the rows listed from an index, give
 * what the list can't hold. The lines are written through a work file renamed over the final name,
 * and LostRowsReport turns the counts into the report's sentences.
 */
#include "settings/lost_rows_file.h"

#include <QStringList>
#include <optional>

#include "core/date_formats.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/work_file.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace settings {

namespace {

constexpr qint64 kNoPerson = 1;  // Patient_Id 1 is the placeholder person, <= 0 none

// The value of `column` in a lost row, none where the index or leaf did not hold it.
std::optional<db::SqlValue> valueOf(const db::LostRow& row, const char* column) {
    // Column names match case-insensitively and the first match wins. values is indexed in step
    // with columns.
    for (qsizetype i = 0; i < row.columns.size(); ++i)
        if (row.columns[i].compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            return row.values[size_t(i)];
    return std::nullopt;
}

QString textOf(const db::LostRow& row, const char* column) {
    const std::optional<db::SqlValue> value = valueOf(row, column);
    if (!value || value->isNull())
        return {};
    // Integer values are printed as integers. Any other kind besides Text is printed from its real
    // field.
    if (value->kind == db::SqlValue::Kind::Text)
        return value->text;
    return value->kind == db::SqlValue::Kind::Integer ? QString::number(value->integer)
                                                      : QString::number(value->real);
}

QString formatted(const db::LostRow& row, const char* column, const QString& format) {
    const std::optional<db::SqlValue> value = valueOf(row, column);
    // A text value is not parsed as a date, so a date stored as text gives an empty cell, as a
    // missing one does.
    if (!value || value->isNull() || value->kind == db::SqlValue::Kind::Text)
        return {};
    return vb::Format(vb::Variant::fromDate(value->number()), format);
}

// A value in a cell of the list: tabs and line breaks of a note would break its line, and a
// spreadsheet reads a value that begins with "=", "+", "-" or "@" as a formula: an apostrophe
// before it makes it text.
QString cell(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    // For example, "-5 min" becomes "'-5 min". Tabs and line breaks are already spaces before the
    // first character is checked.
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    return text;
}

// Whether the lost row holds a value for `column`, told by an index or read with it.
bool holds(const db::LostRow& row, const char* column) {
    return valueOf(row, column).has_value();
}

bool isTable(const db::LostRow& row, const char* table) {
    return row.table.compare(QLatin1String(table), Qt::CaseInsensitive) == 0;
}

// Names of resources and persons as the repaired file still holds them.
class Names {
  public:
    // rows_ is a reference, so a Names object must not outlive the vector it is given. In
    // WriteLostRowsFile both live for the same call.
    explicit Names(const QString& repaired, const std::vector<db::LostRow>& rows) : rows_(rows) {
        try {
            database_.open(repaired);
        } catch (const db::DbError&) {
            // The list names what it can without it: the resources' and persons' numbers.
        }
    }

    QString resources(const QString& list) {
        QStringList names;
        // Each id the list names is looked up in DocRooms, and an id without a name there shows as
        // its number. A list naming no id at all is returned as it stands.
        for (const int id : refdata::ResourceIdsNamedIn(list)) {
            const QString name = lookUp(QStringLiteral("SELECT Name AS n FROM DocRooms WHERE "
                                                       "Kennummer = ?"),
                                        id);
            names << (name.isEmpty() ? QString::number(id) : name);
        }
        return names.isEmpty() ? list : names.join(QStringLiteral(", "));
    }

    // The person of an appointment, "" for none.
    QString person(qint64 id) {
        if (id <= kNoPerson)
            return {};
        QString name = lookUp(QStringLiteral("SELECT Nachname & IIf(IsNull(Vorname) Or Vorname = "
                                             "'', '', ', ' & Vorname) AS n FROM Patienten WHERE "
                                             "Kennummer = ?"),
                              id);
        // Where the repaired database has no such person, the lost Patienten rows are searched.
        // The last matching row wins, and its first name is added after ", " only when it is not
        // empty.
        if (name.isEmpty()) {
            for (const db::LostRow& row : rows_)
                if (isTable(row, "Patienten") && row.id == id)
                    name = textOf(row, "Nachname") +
                           (textOf(row, "Vorname").isEmpty()
                                ? QString()
                                : QStringLiteral(", ") + textOf(row, "Vorname"));
        }
        // A person found nowhere shows as "#" and the number, for example "#42".
        return name.isEmpty() ? QStringLiteral("#%1").arg(id) : name;
    }

  private:
    // An unopened database, no row or any DbError gives "", so the callers fall back to numbers.
    // The id is bound as a double parameter.
    QString lookUp(const QString& sql, qint64 id) {
        if (!database_.isOpen())
            return {};
        try {
            db::Recordset found = database_.openRecordset(sql, db::RecordsetType::ForwardOnly,
                                                          {vb::Variant::fromDouble(double(id))});
            return found.eof() ? QString() : found.value(QStringLiteral("n")).toString();
        } catch (const db::DbError&) {
            return {};
        }
    }

    db::Database database_;
    const std::vector<db::LostRow>& rows_;
};

// Where a row was read: blank for an index of its table, the common case.
QString foundIn(const db::LostRow& row) {
    return row.fromUnplacedLeaf ? core::LoadText(4378) : QString();
}

// A count of 1 uses the singular text. Any other count, 0 included, is filled into the plural
// text's "%s".
QString countText(int count, int many, int one) {
    if (count == 1)
        return core::LoadText(one);
    return core::LoadText(many, {QStringLiteral("%s"), QString::number(count)});
}

}  // namespace

QString LostRowsFileName(const QString& keptCopy) {
    return keptCopy + QStringLiteral(" - ") + core::LoadText(4375) + QStringLiteral(".txt");
}

LostRowsFile WriteLostRowsFile(const QString& keptCopy, const std::vector<db::LostRow>& rows,
                               const std::vector<db::SalvagedTable>& tables,
                               const QString& repaired) {
    LostRowsFile file;
    Names names(repaired, rows);
    QStringList lines;
    // Eleven header columns, in the order each line below fills them.
    lines << QStringList{core::LoadText(4376), core::LoadText(4401), core::LoadText(283),
                         core::LoadText(282),  core::LoadText(219),  core::LoadText(335),
                         core::LoadText(1321), core::LoadText(1333), core::LoadText(178),
                         core::LoadText(4402), core::LoadText(4377)}
                 .join(QLatin1Char('\t'));
    qint64 appointmentsNamed = 0;
    qint64 personsNamed = 0;
    for (const db::LostRow& row : rows) {
        if (!isTable(row, "Termine"))
            continue;
        // Patient_Id goes through text to a number, so a missing or non-numeric value gives 0.
        // person() returns "" for that, as it does for 1, and the row's Name is used instead.
        const qint64 person = textOf(row, "Patient_Id").toLongLong();
        QString name = names.person(person);
        if (name.isEmpty())
            name = textOf(row, "Name");
        const QString from = formatted(row, "Datum_Beginn", core::gTimeFormat);
        const QString to = formatted(row, "Datum_Ende", core::gTimeFormat);
        QStringList unread;
        // A missing start marks both start and end as unread. The end is checked on its own only
        // when the start was held.
        if (!holds(row, "Datum_Beginn"))
            unread << core::LoadText(283) << core::LoadText(282);
        else if (!holds(row, "Datum_Ende"))
            unread << core::LoadText(282);
        if (!holds(row, "Resources"))
            unread << core::LoadText(219);
        // The person counts as unread only when neither the number nor the free name was held.
        if (!holds(row, "Patient_Id") && !holds(row, "Name"))
            unread << core::LoadText(335);
        if (!holds(row, "Info"))
            unread << core::LoadText(178);
        // The first column holds the kind of line and the number column stays blank. The time
        // shows "from - to", or just the start where the end is empty.
        lines << QStringList{core::LoadText(291),
                             QString(),
                             formatted(row, "Datum_Beginn", core::gDateFormat),
                             to.isEmpty() ? from : from + QStringLiteral(" - ") + to,
                             cell(names.resources(textOf(row, "Resources"))),
                             cell(name),
                             QString(),
                             QString(),
                             cell(textOf(row, "Info")),
                             unread.join(QStringLiteral(", ")),
                             foundIn(row)}
                     .join(QLatin1Char('\t'));
        ++file.appointments;
        // Only rows found through an index count here, matching what each table's lost count is
        // set against below.
        appointmentsNamed += row.fromUnplacedLeaf ? 0 : 1;
    }
    const QString person =
        refdata::gTermPerson.isEmpty() ? core::LoadText(1320) : refdata::gTermPerson;
    for (const db::LostRow& row : rows) {
        if (!isTable(row, "Patienten"))
            continue;
        QStringList unread;
        if (!holds(row, "Nachname"))
            unread << core::LoadText(335);
        if (!holds(row, "Vorname"))
            unread << core::LoadText(1321);
        if (!holds(row, "Geburtsdatum"))
            unread << core::LoadText(1333);
        // A person put back in part gets text 4403 with the person term filled in; any other
        // person gets the term alone.
        lines << QStringList{row.keptInPart ? core::LoadText(4403, {QStringLiteral("%s"), person})
                                            : person,
                             QString::number(row.id),
                             QString(),
                             QString(),
                             QString(),
                             cell(textOf(row, "Nachname")),
                             cell(textOf(row, "Vorname")),
                             formatted(row, "Geburtsdatum", core::gDateFormat),
                             QString(),
                             unread.join(QStringLiteral(", ")),
                             foundIn(row)}
                     .join(QLatin1Char('\t'));
        ++file.persons;
        file.personsKeptInPart += row.keptInPart ? 1 : 0;
        personsNamed += row.fromUnplacedLeaf ? 0 : 1;
    }
    for (const db::SalvagedTable& table : tables) {
        // A negative lost count is skipped, leaving that table's unlisted count at 0.
        if (table.lost < 0)
            continue;
        if (table.name.compare(QLatin1String("Termine"), Qt::CaseInsensitive) == 0)
            file.appointmentsUnlisted = std::max<qint64>(table.lost - appointmentsNamed, 0);
        else if (table.name.compare(QLatin1String("Patienten"), Qt::CaseInsensitive) == 0)
            file.personsUnlisted = std::max<qint64>(table.lost - personsNamed, 0);
    }
    // Without any appointment or person line no file is written: path stays "" while the unlisted
    // counts are still returned.
    if (file.appointments + file.persons == 0)
        return file;
    const QByteArray bytes =
        QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    file.path = LostRowsFileName(keptCopy);
    // path is set before the write, so a failure report can still name it. Any DbError on the way
    // becomes the failure text.
    try {
        db::PartFile work(file.path);
        work.write(bytes.constData(), bytes.size());
        work.finishWriting();
        work.renameOver(file.path);
    } catch (const db::DbError& error) {
        file.failure = error.text();
    }
    return file;
}

QString LostRowsReport(const LostRowsFile& file) {
    QStringList sentences;
    if (file.appointments + file.persons > 0) {
        // A failure replaces the counts sentence, but the kept-in-part sentence still follows.
        if (!file.failure.isEmpty()) {
            sentences << core::LoadText(
                4379, {QStringLiteral("%s1"), file.path, QStringLiteral("%s2"), file.failure});
        } else {
            QStringList counts;
            if (file.appointments > 0)
                counts << countText(file.appointments, 4371, 4372);
            if (file.persons > 0)
                counts << countText(file.persons, 4373, 4374);
            sentences << core::LoadText(4370,
                                        {QStringLiteral("%s1"), file.path, QStringLiteral("%s2"),
                                         counts.join(QStringLiteral(", "))});
        }
        if (file.personsKeptInPart > 0)
            sentences << core::LoadText(
                4404, {QStringLiteral("%s"), QString::number(file.personsKeptInPart)});
    }
    // The unlisted counts are told even when no line was listed, narrowed to int for the text.
    if (file.appointmentsUnlisted > 0)
        sentences << countText(int(file.appointmentsUnlisted), 4405, 4406);
    if (file.personsUnlisted > 0)
        sentences << countText(int(file.personsUnlisted), 4407, 4408);
    return sentences.join(QLatin1Char(' '));
}

}  // namespace settings
