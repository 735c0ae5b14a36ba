/*
 * Runs LibreOffice headless to convert an exported file into text. The output goes into a
 * temporary folder that also holds a fresh user profile, and the result is read back. fileHash
 * gives a file's SHA-256 so its bytes can be compared.
 */
#include "support/office_conversion.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString sofficeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString convertWithOffice(const QString& file, const QString& kind) {
    const QString program = sofficeProgram();
    QTemporaryDir work;
    if (program.isEmpty() || !work.isValid()) {
        return {};
    }
    const QString filter = kind == QLatin1String("csv")
                               ? QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76")
                               : QStringLiteral("txt:Text (encoded):UTF8");
    QProcess soffice;
    // The profile inside `work` is handed over as a file URL, so it is removed along with the
    // folder.
    soffice.start(program,
                  {QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                   QStringLiteral("--outdir"), work.path(), file});
    // A conversion still running after 120 s is killed and counts as failed.
    if (!soffice.waitForFinished(120000)) {
        soffice.kill();
        return {};
    }
    // Success is judged only by whether the output file appears. For example, data.v2.ods
    // converted to csv gives data.v2.csv.
    QFile out(
        QDir(work.path()).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.') + kind));
    if (!out.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(out.readAll());
    // A leading byte order mark is removed, so the text compares equal to plain strings.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
