#include "persons/record_encoding.h"

#include <gtest/gtest.h>

namespace {

using persons::DecodeRecordValues;
using persons::RecordEncoding;
using persons::ValueKind;

constexpr ValueKind kName = ValueKind::Name;
constexpr ValueKind kPlace = ValueKind::Place;
constexpr ValueKind kOther = ValueKind::Other;

struct Value {
    ValueKind kind;
    const char* bytes;
    const char* read;  // as read, in UTF-8
};

// The values of records as programs write them, each read in the one encoding its values
// tell, or refused naming the first line its better reading fails at.
TEST(RecordEncoding, EachRecordIsReadInTheEncodingItsValuesTell) {
    struct Case {
        const char* name;
        QList<Value> values;  // on lines 1, 2, ...
        RecordEncoding encoding;
        int refusedLine;  // 0: read
    };
    const QList<Case> cases = {
        {"UTF-8",
         {{kName, "M\xc3\xbcller", "Müller"}, {kPlace, "M\xc3\xa1laga", "Málaga"}},
         RecordEncoding::Utf8,
         0},
        {"ASCII",
         {{kName, "Meier", "Meier"}, {kOther, "0711 1", "0711 1"}},
         RecordEncoding::Utf8,
         0},
        {"DOS, German",
         {{kName, "M\x81ller", "Müller"},
          {kName, "J\x81rgen", "Jürgen"},
          {kPlace, "Gr\x81ner Weg 5", "Grüner Weg 5"},
          {kPlace, "K\x94ln", "Köln"}},
         RecordEncoding::DosCodePage850,
         0},
        {"DOS, ß after vowels",
         {{kName, "Wei\xe1", "Weiß"},
          {kPlace,
           "Hauptstra\xe1"
           "e 7",
           "Hauptstraße 7"},
          {kPlace,
           "Gie\xe1"
           "en",
           "Gießen"}},
         RecordEncoding::DosCodePage850,
         0},
        {"DOS, a name that begins with an umlaut",
         {{kName, "\x99zdemir", "Özdemir"}, {kName, "Jos\x82", "José"}},
         RecordEncoding::DosCodePage850,
         0},
        {"DOS, Spanish and French",
         {{kName,
           "Garc\xa1"
           "a",
           "García"},
          {kName, "Fran\x87ois", "François"},
          {kPlace, "M\xa0laga", "Málaga"},
          {kPlace, "Lef\x8avre", "Lefèvre"}},
         RecordEncoding::DosCodePage850,
         0},
        {"Windows-1252, German",
         {{kName, "M\xfcller", "Müller"},
          {kPlace,
           "Hauptstra\xdf"
           "e 1",
           "Hauptstraße 1"}},
         RecordEncoding::Windows1252,
         0},
        {"Windows-1252, Spanish",
         {{kName, "Su\xe1rez", "Suárez"},
          {kName, "Jos\xe9", "José"},
          {kPlace, "Calle M\xe1laga 5", "Calle Málaga 5"},
          {kPlace, "Calle \x84Sol\x93 3", "Calle „Sol“ 3"}},
         RecordEncoding::Windows1252,
         0},
        {"Windows-1252, French and an apostrophe",
         {{kName, "O\xb4Neil", "O´Neil"},
          {kName, "H\xe9l\xe8ne", "Hélène"},
          {kPlace, "Rue de l\x92\xc9glise", "Rue de l’Église"},
          {kPlace, "Besan\xe7on", "Besançon"}},
         RecordEncoding::Windows1252,
         0},
        {"Windows-1252, š", {{kPlace, "Ko\x9aice", "Košice"}}, RecordEncoding::Windows1252, 0},
        {"equally good: Windows-1252, DOS umlauts of places mended",
         {{kName,
           "Sch\xe4"
           "fer",
           "Schäfer"},
          {kPlace, "\x99hringen", "Öhringen"},
          {kOther, "Dr.\xa0med.", "Dr.\u00a0med."}},
         RecordEncoding::EitherCodePage,
         0},
        {"Windows-1250",
         {{kName,
           "\x8a\x9d"
           "astn\xe1",
           ""},
          {kName, "Eva", ""},
          {kPlace, "Ko\x9aice", ""}},
         RecordEncoding::Utf8,
         1},
        {"Windows-1250, the letter on a later line",
         {{kName, "Eva", ""}, {kOther, "0711", ""}, {kPlace, "Ko\x9dice", ""}},
         RecordEncoding::Utf8,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<persons::EncodedValue> values;
        QStringList read;
        for (const Value& value : c.values) {
            values.append({value.bytes, value.kind, static_cast<int>(values.size() + 1)});
            read << QString::fromUtf8(value.read);
        }
        const persons::DecodedValues decoded = DecodeRecordValues(values);
        if (c.refusedLine > 0) {
            EXPECT_EQ(decoded.refusal,
                      QStringLiteral("line %1 reads as letters in neither Windows-1252 nor DOS "
                                     "code page 850: write the record in UTF-8")
                          .arg(c.refusedLine));
            EXPECT_TRUE(decoded.texts.isEmpty());
            continue;
        }
        EXPECT_EQ(decoded.refusal, QString());
        EXPECT_EQ(decoded.encoding, c.encoding);
        EXPECT_EQ(decoded.texts, read);
    }
}

}  // namespace
