// What the user of the workstation that received a refused hand-over record is told, in each
// language of the interface, for records taken by the program's own reading.
#include "core/texts.h"
#include "person_fixture.h"
#include "persons/person_hand_over.h"
#include "persons/person_import.h"

namespace {

class RefusedHandOverTextTest : public PersonDataTest {
  protected:
    void TearDown() override {
        core::setTextLanguage(QString());
        PersonDataTest::TearDown();
    }
    // The words for a record taken as the program takes it (the bytes one character each, as
    // the local socket passes a record that is not UTF-8), with the practice's setting.
    QString told(const QByteArray& bytes, const QString& setting = {}, bool readOnly = false) {
        const persons::HandOverTaking taking = persons::TakeHandOverRecord(
            QString::fromLatin1(bytes), [this] { return &db(); }, readOnly, setting);
        const QString refusal =
            taking.refusal.isEmpty() && taking.stored ? taking.stored->reason : taking.refusal;
        EXPECT_FALSE(refusal.isEmpty());
        return persons::RefusedHandOverText(taking.detail, refusal);
    }
};

// The person's name as far as the record reads (a "?" for each letter that the code pages read
// differently, also under a code page set or named wrong, whose reading is never shown), the
// reason in the user's language with each code page in words a practice knows, and for a
// setting that reads the values as no names, that without it the desk is asked. No line names
// a code page for the practice to set.
TEST_F(RefusedHandOverTextTest, TellsTheNameAndTheReasonInWordsAPracticeKnows) {
    const QByteArray schaefer =
        "NACHNAME=Sch\xe4"
        "fer\r\nVORNAME=J\xfcrgen\r\n";
    const QByteArray cakir =
        "NACHNAME=\x80"
        "ak\x8dr\r\nVORNAME=Ali\r\n";
    const QByteArray yilmaz =
        "NACHNAME=Y\xfdlmaz\r\nVORNAME=Ay\xfe"
        "e\r\n";
    struct Case {
        const char* language;
        QByteArray record;
        const char* setting;
        const char* text;
    };
    const Case cases[] = {
        {"EN", schaefer, "850",
         "Another program handed over \"Sch?fer, J?rgen\", who was not taken over: its letters "
         "do not read as names in DOS (Western Europe), which HandOverCodePage=850 names. The "
         "line HandOverCodePage=850 in vesk.ini names another code page than the sending program "
         "writes: without it, the desk is asked which reading is right and can keep the right "
         "line."},
        {"SP", cakir, "850",
         "Otro programa entregó «?ak?r, Ali», que no se ha aceptado: sus letras no dan nombres "
         "en DOS (Europa occidental), que indica HandOverCodePage=850. La línea "
         "HandOverCodePage=850 en vesk.ini indica otra página de códigos que la que escribe el "
         "programa que envía: sin ella, se pregunta en el puesto qué lectura es la correcta y se "
         "puede guardar la línea correcta."},
        {"EN", yilmaz, "",
         "Another program handed over \"Y?lmaz, Ay?e\", who was not taken over: its letters "
         "read as names in none of the code pages Windows (Western Europe), DOS (Western "
         "Europe)."},
        {"DE", yilmaz, "",
         "Ein anderes Programm hat „Y?lmaz, Ay?e“ übergeben, nicht übernommen: die Buchstaben "
         "ergeben in keinem der Zeichensätze Windows (Westeuropa), DOS (Westeuropa) Namen."},
        {"EN", "ZEICHENSATZ=850\r\nNACHNAME=M\xfcller\r\n", "",
         "Another program handed over \"M?ller\", who was not taken over: its letters do not "
         "read as names in DOS (Western Europe), which ZEICHENSATZ=850 names."},
        {"DE", "NACHNAME=Meier\r\nGEBURTSDATUM=31.02.1960\r\n", "",
         "Ein anderes Programm hat „Meier“ übergeben, nicht übernommen: das Geburtsdatum "
         "„31.02.1960“ nennt keinen einzelnen Tag vom 31.12.1899 bis heute."},
        {"SP", "ID=-4711\r\nNACHNAME=Meier\r\nVORNAME=Hans\r\n", "",
         "Otro programa entregó «Meier, Hans», que no se ha aceptado: su número «-4711» no es un "
         "número entero de 1 a 2147483647."},
        {"EN", "Meier Hans\r\n", "",
         "Another program handed over a record that was not taken over: the record can't be "
         "read as it is (line 1 is not KEY=value)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        core::setTextLanguage(QLatin1String(c.language));
        EXPECT_EQ(told(c.record, QLatin1String(c.setting)), QString::fromUtf8(c.text));
    }
    // A new person handed to a read-only workstation.
    core::setTextLanguage(QStringLiteral("DE"));
    EXPECT_EQ(told("NACHNAME=Neu\r\nVORNAME=Nina\r\n", QString(), true),
              QStringLiteral("Ein anderes Programm hat „Neu, Nina“ übergeben, nicht übernommen: "
                             "Dieser Arbeitsplatz ist schreibgeschützt."));
}

}  // namespace
