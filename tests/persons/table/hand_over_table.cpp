#include "hand_over_table.h"

#include <QFile>
#include <QMap>
#include <QStringDecoder>
#include <QStringEncoder>

#include "core/person_helpers.h"
#include "persons/person_import.h"
#include "platform/db/database.h"
#include "platform/os/record_text.h"
#include "platform/vb/conversions.h"

namespace handover_table {

QList<Person> readPersons(const QString& path) {
    QList<Person> persons;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return persons;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('|'));
        if (f.size() == 8 || f.size() == 9)
            persons.append({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f.value(8)});
    }
    return persons;
}

QStringList encodingsOf(const QString& origin) {
    QStringList encodings = {QStringLiteral("UTF-8"), QStringLiteral("UTF-8 with byte-order mark"),
                             QStringLiteral("UTF-8 decomposed")};
    if (origin == QLatin1String("tr"))
        return encodings << QStringLiteral("windows-1254") << QStringLiteral("IBM857");
    if (origin == QLatin1String("tr-de"))  // a Turkish person as a German Windows program writes it
        return encodings << QStringLiteral("windows-1252");
    if (origin == QLatin1String("pl") || origin == QLatin1String("cz") ||
        origin == QLatin1String("hu"))
        return encodings << QStringLiteral("windows-1250") << QStringLiteral("IBM852");
    encodings << QStringLiteral("windows-1252") << QStringLiteral("IBM850");
    const bool nordic = origin == QLatin1String("no") || origin == QLatin1String("dk") ||
                        origin == QLatin1String("se");
    return encodings << (nordic ? QStringLiteral("IBM865") : QStringLiteral("IBM437"));
}

QByteArray recordOf(const Person& person, const QString& encoding, int id) {
    const QString text = QStringLiteral(
                             "ID=%1\r\nNACHNAME=%2\r\nVORNAME=%3\r\nGEBURTSDATUM=%4\r\n"
                             "STRASSE=%5\r\nPLZ=%6\r\nORT=%7\r\nTELEFON=%8\r\n")
                             .arg(id)
                             .arg(person.surname, person.firstName, person.birthDate, person.street,
                                  person.postcode, person.town, person.telephone);
    if (encoding == QLatin1String("UTF-8 decomposed"))
        return text.normalized(QString::NormalizationForm_D).toUtf8();
    if (encoding.startsWith(QLatin1String("UTF-8")))
        return (encoding.size() > 5 ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    QStringEncoder encoder(encoding.toLatin1().constData());
    const QByteArray bytes = encoder.encode(text);
    // A letter the code page lacks comes back as another character.
    QStringDecoder decoder(encoding.toLatin1().constData());
    return !encoder.hasError() && QString(decoder.decode(bytes)) == text ? bytes : QByteArray();
}

bool centralEuropeanOrTurkish(const QString& encoding) {
    return QStringList{QStringLiteral("windows-1250"), QStringLiteral("IBM852"),
                       QStringLiteral("windows-1254"), QStringLiteral("IBM857")}
        .contains(encoding);
}

QString codePageSetting(const QString& encoding) {
    return QString(encoding).remove(QStringLiteral("windows-")).remove(QStringLiteral("IBM"));
}

QString wrongCodePageSetting(const QString& encoding) {
    static const QMap<QString, QString> wrong = {
        {QStringLiteral("windows-1252"), QStringLiteral("850")},
        {QStringLiteral("IBM850"), QStringLiteral("1252")},
        {QStringLiteral("IBM437"), QStringLiteral("1252")},
        {QStringLiteral("IBM865"), QStringLiteral("1252")},
        {QStringLiteral("windows-1250"), QStringLiteral("852")},
        {QStringLiteral("IBM852"), QStringLiteral("1250")},
        {QStringLiteral("windows-1254"), QStringLiteral("857")},
        {QStringLiteral("IBM857"), QStringLiteral("1254")},
    };
    return wrong.value(encoding);
}

QStringList fieldsOf(const Person& person) {
    return {person.surname,  person.firstName, person.street,
            person.postcode, person.town,      person.telephone};
}

Result handOver(const QByteArray& record, const Person& person, db::Database* database,
                const QString& setting, QStringList* stored) {
    const os::RecordText text = os::ReadRecordText(record);
    if (!text.refusal.isEmpty())
        return {Outcome::Refused, text.refusal, {}};
    const persons::HandOverTaking taking = persons::TakeHandOverRecord(
        text.text, [database] { return database; }, false, setting);
    if (taking.detail.kind == persons::RefusalKind::Encoding &&
        taking.detail.encoding.why == persons::EncodingRefusal::TwoWays) {
        Result asked{Outcome::Asked, taking.refusal, {}};
        for (qsizetype i = 0; i < taking.detail.readings.size(); ++i) {
            const core::PersonRec& rec = taking.detail.readings[i];
            asked.choices.append(
                {persons::EncodingSettingName(taking.detail.encoding.pages[i]),
                 {rec.Nachname, rec.Vorname, rec.Strasse, rec.PLZ, rec.Ort, rec.Telefon}});
        }
        return asked;
    }
    if (!taking.refusal.isEmpty())
        return {Outcome::Refused, taking.refusal, {}};
    QStringList got = {taking.rec.Nachname, taking.rec.Vorname, taking.rec.Strasse,
                       taking.rec.PLZ,      taking.rec.Ort,     taking.rec.Telefon};
    if (database != nullptr) {
        if (!taking.stored || taking.stored->Kennummer <= 0)
            return {Outcome::Refused,
                    taking.stored ? taking.stored->reason : QStringLiteral("no database"),
                    {}};
        const db::Recordset row = database->openRecordset(
            QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
            db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(taking.stored->Kennummer)});
        got.clear();
        for (const char* column : {"Nachname", "Vorname", "Strasse", "PLZ", "Ort", "Telefon"})
            got << vb::Nz(row.value(QLatin1String(column)), QString()).toString();
    }
    if (stored != nullptr)
        *stored = got;
    if (got == fieldsOf(person))
        return {Outcome::AsSent, {}, {}};
    return {Outcome::OtherLetters, got.join(QLatin1String(" | ")), {}};
}

}  // namespace handover_table
