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

// The person's name as far as the record reads it, the reason in the user's language, and for
// a code page the line of vesk.ini that ends the refusal: HandOverCodePage=1252 (or 850, for
// the desk to choose that of its sending program), or the code pages that the values point to
// (DOS 857 for a DOS 857 "Çakır" set as 850).
TEST_F(RefusedHandOverTextTest, TellsTheNameTheReasonAndTheLineThatEndsIt) {
    const QByteArray schroer =
        "NACHNAME=SCHR\xd6"
        "ER\r\nVORNAME=KARL\r\nORT=Bonn\r\n";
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
        {"EN", schroer, "",
         "Another program handed over \"SCHR?ER, KARL\", who was not taken over: its letters "
         "read as different names in Windows-1252 and in DOS 850, and nothing tells which of the "
         "two the other program writes. The line HandOverCodePage=1252 / HandOverCodePage=850 in "
         "vesk.ini in the program folder ends this, in place of any other HandOverCodePage= line "
         "(of two, the one that names the code page of the sending program). Then hand the "
         "person over again."},
        {"DE", schroer, "",
         "Ein anderes Programm hat „SCHR?ER, KARL“ übergeben, nicht übernommen: die Buchstaben "
         "ergeben in Windows-1252 und in DOS 850 verschiedene Namen, und nichts zeigt, welchen "
         "der beiden Zeichensätze das andere Programm schreibt. Die Zeile HandOverCodePage=1252 "
         "/ HandOverCodePage=850 in der vesk.ini im Programmordner behebt das, anstelle jeder "
         "anderen Zeile HandOverCodePage= (von zweien die, die den Zeichensatz des sendenden "
         "Programms nennt). Danach die Person erneut übergeben."},
        {"SP", cakir, "850",
         "Otro programa entregó «Çakìr, Ali», que no se ha aceptado: sus letras no dan nombres "
         "en DOS 850, que indica HandOverCodePage=850. La línea HandOverCodePage=857 en "
         "vesk.ini, en la carpeta del programa, lo resuelve, en lugar de cualquier otra línea "
         "HandOverCodePage= (de dos, la que indica la página de códigos del programa que envía). "
         "Después vuelva a entregar la persona."},
        {"EN", yilmaz, "",
         "Another program handed over \"Y?lmaz, Ay?e\", who was not taken over: its letters "
         "read as names in none of the code pages Windows-1252, DOS 850. The line "
         "HandOverCodePage=1250 / HandOverCodePage=1254 in vesk.ini in the program folder ends "
         "this, in place of any other HandOverCodePage= line (of two, the one that names the "
         "code page of the sending program). Then hand the person over again."},
        {"EN", "ZEICHENSATZ=850\r\nNACHNAME=Ju\xe1rez\r\n", "",
         "Another program handed over \"Jußrez\", who was not taken over: its letters do not "
         "read as names in DOS 850, which ZEICHENSATZ=850 names."},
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
