// The table of persons (data/hand_over_persons.txt) handed over in each encoding that
// programs of their origin write.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "core/date_formats.h"
#include "platform/vb/clock.h"
#include "table/hand_over_table.h"

namespace {

// Every record is read with the letters its sender wrote, to be stored so, or refused: Western
// records in UTF-8, Windows-1252 and DOS 850, 437, 865 stored as sent; Turkish and Polish ones in
// their code pages, which the values can't tell, refused, never stored with other letters.
TEST(HandOverTable, EveryRecordIsStoredAsSentOrRefusedNeverWithOtherLetters) {
    core::setDateFormatFromSample(QStringLiteral("22.11.3333"));
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
    const QList<handover_table::Person> persons =
        handover_table::readPersons(QStringLiteral(VESK_HAND_OVER_TABLE));
    ASSERT_GE(persons.size(), 100);
    int id = 0;
    int records = 0;
    int refused = 0;
    for (const handover_table::Person& person : persons) {
        const bool western =
            person.origin != QLatin1String("tr") && person.origin != QLatin1String("pl");
        for (const QString& encoding : handover_table::encodingsOf(person.origin)) {
            const QByteArray record = handover_table::recordOf(person, encoding, ++id);
            if (record.isEmpty())
                continue;
            ++records;
            SCOPED_TRACE((encoding + QLatin1Char(' ') + person.surname).toStdString());
            const handover_table::Result result = handover_table::handOver(record, person, nullptr);
            if (western || encoding.startsWith(QLatin1String("UTF-8"))) {
                EXPECT_EQ(result.outcome, handover_table::Outcome::AsSent)
                    << result.detail.toStdString();
            } else {
                EXPECT_NE(result.outcome, handover_table::Outcome::OtherLetters)
                    << result.detail.toStdString();
            }
            refused += result.outcome == handover_table::Outcome::Refused ? 1 : 0;
        }
    }
    EXPECT_GE(records, 600);
    EXPECT_LE(refused, 44);  // of the 44 Turkish and Polish records in their code pages
    vb::resetClock();
}

}  // namespace
