#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <optional>

// The texts of the starting rows of a new database in the language of the workstation
// that makes it: the interface words, the appointment types, the weekdays, the person
// categories, the resources, services and pages, the operator, the text blocks and the
// texts of the example data. Databases brought up to date from older files keep the
// German words that the schema update seeds.
namespace core {

enum class StartingLanguage { German, English, Spanish };

// The language for a name or code given on the command line ("de", "German", "es_ES",
// "Spanish", "en" ...); nothing for one that is none of the three.
std::optional<StartingLanguage> StartingLanguageNamed(const QString& name);

// The language of a locale, as the interface picks its table: German, Spanish, else
// English.
StartingLanguage StartingLanguageOf(const QLocale& locale);

struct StartingTerm {
    const char* name;
    const char* singular;
    const char* plural;
    const char* genitive;  // nullptr: none
};

struct StartingService {
    const char* name;
    const char* shortName;
};

struct StartingTexts {
    // Status_Termin in the order of the ids 1 to 8, then the day-note status 20.
    std::array<const char*, 9> statuses;
    std::array<const char*, 7> weekdays;  // Sunday first
    std::array<StartingTerm, 6> terms;    // GUI_Terms ids 0 to 5
    std::array<const char*, 3> categories;
    std::array<const char*, 10> resources;  // DocRooms ids 1 to 10
    std::array<StartingService, 5> services;
    std::array<const char*, 6> pages;
    const char* operatorName;
    const char* operatorShort;
    std::array<const char*, 4> textBlocks;
    // Example data.
    const char* company;
    const char* companyStreet;
    const char* letterhead;
    std::array<const char*, 2> notes;
    const char* vacation;
    const char* dayNote;
};

const StartingTexts& startingTexts(StartingLanguage language);

}  // namespace core
