// vesk-setup [--examples] [--force] <database path>
//
// Makes the database of a new installation with the current schema and its starting
// rows, and writes the settings file vesk.ini beside the program so that Vesk opens it.
// --examples adds example persons and appointments around today; --force replaces an
// existing database file.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <exception>

#include "core/new_database.h"

namespace {

int usage(QTextStream& err) {
    err << "usage: vesk-setup [--examples] [--force] <database path>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    core::NewDatabaseOptions options;
    QString path;
    const QStringList arguments = app.arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--examples")) {
            options.examples = true;
        } else if (argument == QLatin1String("--force")) {
            options.force = true;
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

    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString settingsFile = QDir(programFolder).filePath(QStringLiteral("vesk.ini"));
    try {
        core::CreateNewDatabase(path, options);
        core::WriteSettingsFileFor(settingsFile, path, programFolder);
    } catch (const std::exception& e) {
        err << "vesk-setup: " << e.what() << "\n";
        return 1;
    }
    out << "Created " << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())
        << (options.examples ? " with example data" : "") << "\n"
        << "Settings written to " << settingsFile << "\n";
    return 0;
}
