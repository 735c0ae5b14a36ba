// vesk-setup [--examples] [--force] [--point-settings] [--language de|en|es] <database path>
//
// Makes the database of a new installation with the current schema and its starting
// rows, and writes the settings file vesk.ini beside the program so that Vesk opens it, where
// there is none. The settings file is read before the database is made: one that can't be read
// stops the setup with nothing made. A vesk.ini that is there is an installation's and is left
// as it is: the setup says which database it names, or that it names the new one already;
// --point-settings changes its DBname line (and nothing else) to name the new database; without
// it, one that appears while the database is made is left as it is too. --examples adds example
// persons and appointments around today; --force replaces an existing database file in one
// rename. A run that failed is finished by the same command run again: a database that an earlier
// run of it made and that no workstation has used yet is kept, and what failed runs left is
// removed.
// The interface words, appointment types and example texts are written in the language of the
// user's locale (German, Spanish, else English), or in the one --language names.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <QTextStream>
#include <exception>

#include "core/new_database.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "platform/os/program_copy.h"

namespace {

int usage(QTextStream& err) {
    err << "usage: vesk-setup [--examples] [--force] [--point-settings] [--language de|en|es] "
           "<database path>\n";
    return 2;
}

// The language of the user's locale, as the program picks its interface language.
core::StartingLanguage localeLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    return core::StartingLanguageOf(languages.isEmpty() ? QLocale::system()
                                                        : QLocale(languages.first()));
}

}  // namespace

int main(int argc, char** argv) {
    // Lying in a network folder, the setup runs from its copy on this computer's disk, as the
    // program does, so that a drop of the folder does not end it: the copy runs in this
    // process's place before the application object is made.
    const os::LocalStart start = os::StartFromLocalDisk();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QString folder = QDir::toNativeSeparators(QFileInfo(start.program).absolutePath());
    switch (start.outcome) {
        case os::LocalStart::InstallationAway:
            err << "vesk-setup: the program folder " << folder << " can't be reached: "
                << (start.error == 0 ? QStringLiteral("no answer within %1 seconds")
                                           .arg(os::kInstallationLookSeconds)
                                     : start.reason())
                << "; nothing was made. Run it again once the folder answers.\n";
            return 1;
        case os::LocalStart::ProgramGone:
            err << "vesk-setup: the program " << QFileInfo(start.program).fileName()
                << " is no longer in its folder " << folder << "; nothing was made\n";
            return 1;
        case os::LocalStart::Runs:
            break;
    }
    if (const QString report = os::NotCopiedReport(); !report.isEmpty())
        err << "vesk-setup: " << report << "\n";

    core::NewDatabaseOptions options;
    options.language = localeLanguage();
    bool pointSettings = false;
    QString path;
    const QStringList arguments = os::programArguments(app.arguments());
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--language")) {
            const auto language = i + 1 < arguments.size()
                                      ? core::StartingLanguageNamed(arguments[++i])
                                      : std::nullopt;
            if (!language) {
                err << "vesk-setup: --language takes de, en or es\n";
                return usage(err);
            }
            options.language = *language;
        } else if (argument == QLatin1String("--examples")) {
            options.examples = true;
        } else if (argument == QLatin1String("--force")) {
            options.force = true;
        } else if (argument == QLatin1String("--point-settings")) {
            pointSettings = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            usage(out);
            return 0;
        } else if (argument.startsWith(QLatin1Char('-')) || !path.isEmpty()) {
            return usage(err);
        } else {
            path = argument;
        }
    }
    if (path.isEmpty())
        return usage(err);

    // Read before the database is made: a file that can't be read stops the setup with nothing
    // made, so that it can run again without --force.
    core::gAppPath = core::ProgramFolder();
    const QString settingsFile = core::gAppPath + QStringLiteral("vesk.ini");
    const QString database = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    core::SettingsFileCheck check;
    core::NewDatabaseOutcome made{};
    try {
        check = core::CheckSettingsFileFor(settingsFile, path);
        made = core::CreateNewDatabase(path, options);
    } catch (const std::exception& e) {
        err << "vesk-setup: " << e.what() << "\n";
        return 1;
    }
    switch (made.made) {
        case core::NewDatabaseMade::Made:
        case core::NewDatabaseMade::Replaced:
            out << "Created " << database << (options.examples ? " with example data" : "")
                << (made.made == core::NewDatabaseMade::Replaced ? "; it replaced the file there"
                                                                 : "")
                << "\n";
            break;
        case core::NewDatabaseMade::Kept:
            out << database
                << " was made by an earlier run of this command, and no workstation has used it "
                   "yet: it is kept as it is\n";
            break;
    }
    if (!made.leftNote.isEmpty())
        out << made.leftNote << "\n";
    out.flush();
    core::SettingsFileOutcome settings;
    try {
        settings = core::WriteSettingsFileFor(check, pointSettings);
    } catch (const std::exception& e) {
        err << "vesk-setup: " << e.what() << ". The database " << database
            << " is made; the same command run again finishes the work.\n";
        return 1;
    }
    switch (settings.done) {
        case core::SettingsFileOutcome::Done::Written:
            out << "Settings written to " << settingsFile << "\n";
            break;
        case core::SettingsFileOutcome::Done::Kept:
            out << "Settings file " << settingsFile << " left as it is; it names the database "
                << settings.databaseName << " (--point-settings makes it name the new database)\n";
            break;
        case core::SettingsFileOutcome::Done::NamedAlready:
            out << "Settings file " << settingsFile << " names this database already ("
                << settings.databaseName << "); it is left as it is\n";
            break;
        case core::SettingsFileOutcome::Done::Pointed:
            out << "Settings file " << settingsFile << " names the database "
                << settings.databaseName << " now; its other lines are left as they are\n";
            break;
    }
    return 0;
}
