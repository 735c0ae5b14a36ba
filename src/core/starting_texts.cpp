/*
 * Holds one fixed table of starting texts per language (German, English and Spanish) and the ways
 * to pick one. StartingLanguageNamed turns a name or code typed by the user into a language, and
 * StartingLanguageOf does the same for a locale. startingTexts hands out the matching table by
 * reference. The tables are constants at namespace scope, so the reference and every text pointer
 * in them stay valid for the whole run. English is the fallback wherever no other language is
 * chosen.
 */
#include "core/starting_texts.h"

namespace core {

namespace {

// The brace groups follow the member order of StartingTexts: statuses, weekdays from Sunday, the
// six terms, categories, resources, services, pages, operator name and short form, text blocks,
// then the example data. Only the last term carries a genitive; the other five have nullptr there.
const StartingTexts kGerman = {
    {"normal", "Kontrolle", "Urlaub", "Feiertag", "Pause", "Freizeit", "Reserviert", "Notfall",
     "Tagesnotiz"},
    {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
    {{{"Behandler", "Bearbeiter", "Bearbeiter", nullptr},
      {"Raum / Arbeitsplatz", "Raum", "Räume", nullptr},
      {"Assistent", "Assistent", "Assistenten", nullptr},
      {"Gerät / Hilfsmittel", "Gerät", "Geräte", nullptr},
      {"Methode / Service-Leistung", "Methode", "Methoden", nullptr},
      {"Kunde", "Kunde", "Kunden", "Kunden"}}},
    {"Kunde", "Mitarbeiter", "Lieferant"},
    {"Dr. Adler", "Dr. Berg", "Dr. Conrad", "Raum 1", "Raum 2", "Labor", "Assistenz Dora",
     "Assistenz Emil", "Ultraschall", "EKG"},
    {{{"Erstuntersuchung", "EU"},
      {"Kontrolluntersuchung", "KU"},
      {"Beratung", "BE"},
      {"Ultraschall", "US"},
      {"Blutabnahme", "BA"}}},
    {"Tagesplan", "Woche", "Wochenplan", "Urlaubsplan", "Übersicht", "Jahresplan"},
    "Empfang",
    "emp",
    {"Bitte Versichertenkarte mitbringen", "Termin telefonisch bestätigt",
     "Bitte nüchtern erscheinen", "Rückruf erbeten"},
    "Praxisbedarf Sonnenschein",
    "Industriestraße 1",
    "Praxis am Markt\r\nMarktplatz 1\r\n12345 Musterstadt",
    {"Befund besprechen", "Überweisung mitbringen"},
    "Urlaub",
    "Teambesprechung um 13:00",
};

// Same layout as the German table. The company street and the second and third lines of the
// letterhead are the same text in all three tables.
const StartingTexts kEnglish = {
    {"normal", "Check-up", "Vacation", "Public holiday", "Break", "Time off", "Reserved",
     "Emergency", "Day note"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {{{"Practitioner", "Practitioner", "Practitioners", nullptr},
      {"Room / workplace", "Room", "Rooms", nullptr},
      {"Assistant", "Assistant", "Assistants", nullptr},
      {"Device / aid", "Device", "Devices", nullptr},
      {"Method / service", "Service", "Services", nullptr},
      {"Client", "Client", "Clients", "Client"}}},
    {"Client", "Staff", "Supplier"},
    {"Dr. Adler", "Dr. Berg", "Dr. Conrad", "Room 1", "Room 2", "Laboratory", "Assistant Dora",
     "Assistant Emil", "Ultrasound", "ECG"},
    {{{"First examination", "FE"},
      {"Follow-up examination", "FU"},
      {"Consultation", "CO"},
      {"Ultrasound", "US"},
      {"Blood sample", "BS"}}},
    {"Day plan", "Week", "Week plan", "Vacation plan", "Overview", "Year plan"},
    "Reception",
    "rec",
    {"Please bring your insurance card", "Appointment confirmed by phone",
     "Please come with an empty stomach", "Please call back"},
    "Sunshine Practice Supplies",
    "Industriestraße 1",
    "Market Practice\r\nMarktplatz 1\r\n12345 Musterstadt",
    {"Discuss findings", "Bring the referral"},
    "Vacation",
    "Team meeting at 13:00",
};

// Same layout again; the operator's short form is the same as in the English table.
const StartingTexts kSpanish = {
    {"normal", "Control", "Vacaciones", "Festivo", "Pausa", "Tiempo libre", "Reservado", "Urgencia",
     "Nota del día"},
    {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"},
    {{{"Profesional", "Profesional", "Profesionales", nullptr},
      {"Sala / puesto de trabajo", "Sala", "Salas", nullptr},
      {"Asistente", "Asistente", "Asistentes", nullptr},
      {"Equipo / recurso", "Equipo", "Equipos", nullptr},
      {"Método / servicio", "Servicio", "Servicios", nullptr},
      {"Cliente", "Cliente", "Clientes", "Cliente"}}},
    {"Cliente", "Empleado", "Proveedor"},
    {"Dr. Adler", "Dr. Berg", "Dr. Conrad", "Sala 1", "Sala 2", "Laboratorio", "Asistente Dora",
     "Asistente Emil", "Ecografía", "ECG"},
    {{{"Primera consulta", "PC"},
      {"Consulta de control", "CC"},
      {"Asesoramiento", "AS"},
      {"Ecografía", "EC"},
      {"Análisis de sangre", "AN"}}},
    {"Plan del día", "Semana", "Plan semanal", "Plan de vacaciones", "Vista general", "Plan anual"},
    "Recepción",
    "rec",
    {"Traiga su tarjeta sanitaria", "Cita confirmada por teléfono", "Venga en ayunas",
     "Devolver la llamada"},
    "Suministros Sol",
    "Industriestraße 1",
    "Consulta del Mercado\r\nMarktplatz 1\r\n12345 Musterstadt",
    {"Comentar resultados", "Traer el volante"},
    "Vacaciones",
    "Reunión del equipo a las 13:00",
};

}  // namespace

std::optional<StartingLanguage> StartingLanguageNamed(const QString& name) {
    // The name is trimmed and lower-cased first, so " DE " and "De" are both read as "de".
    const QString key = name.trimmed().toLower();
    const QString code = key.left(2);
    // A two-letter code counts on its own or followed by a non-letter: "de" and "de_AT" give
    // German, while "dev" does not, since its third character is a letter.
    if (key == QLatin1String("german") || key == QLatin1String("deutsch") ||
        (code == QLatin1String("de") && (key.size() == 2 || !key.at(2).isLetter())))
        return StartingLanguage::German;
    // Besides the full names, "sp" is accepted; "es_ES" passes by the same two-letter rule as
    // above.
    if (key == QLatin1String("spanish") || key == QLatin1String("español") ||
        key == QLatin1String("espanol") || key == QLatin1String("sp") ||
        (code == QLatin1String("es") && (key.size() == 2 || !key.at(2).isLetter())))
        return StartingLanguage::Spanish;
    if (key == QLatin1String("english") ||
        (code == QLatin1String("en") && (key.size() == 2 || !key.at(2).isLetter())))
        return StartingLanguage::English;
    // Anything else, the empty string included, gives no language, which leaves the choice to the
    // caller.
    return std::nullopt;
}

StartingLanguage StartingLanguageOf(const QLocale& locale) {
    // Only the locale's language counts, not its territory, so a Spanish locale of any country
    // gives Spanish.
    switch (locale.language()) {
        case QLocale::German:
            return StartingLanguage::German;
        case QLocale::Spanish:
            return StartingLanguage::Spanish;
        default:
            return StartingLanguage::English;
    }
}

const StartingTexts& startingTexts(StartingLanguage language) {
    switch (language) {
        case StartingLanguage::German:
            return kGerman;
        case StartingLanguage::Spanish:
            return kSpanish;
        case StartingLanguage::English:
            // English leaves the switch and takes the shared return below, so a value outside the
            // three named ones also ends on the English table.
            break;
    }
    return kEnglish;
}

}  // namespace core
