/*
 * Reads the text back out of a PDF file by running pdftotext, either as laid-out text or as words
 * with their boxes parsed from its -bbox output. Both calls go through one helper that returns a
 * null string when the tool is missing, runs over 20 seconds or exits with an error. A caller can
 * therefore tell a failed run from a page with no text.
 */
#include "pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// What pdftotext writes with the options for the file; a null string when pdftotext is
// not installed or fails.
QString runPdfToText(const QString& option, const QString& path) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        return {};
    QProcess process;
    // The "-" output path makes pdftotext write to standard output, which is read below.
    process.start(program, {option, path, QStringLiteral("-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        // Stops a process that is still running when the 20-second wait has run out.
        process.kill();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString PdfText(const QString& path) {
    return runPdfToText(QStringLiteral("-layout"), path);
}

QList<PdfWord> PdfWords(const QString& path) {
    // Matches one word element of the -bbox output. Captures 1 to 4 are xMin, yMin, xMax and yMax,
    // and capture 5 is the word as written in the output, with no entity decoding. The attributes
    // must come in this order, and the numbers must carry no sign.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    // A failed run gives a null string with no matches, so the list stays empty.
    const QString html = runPdfToText(QStringLiteral("-bbox"), path);
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}
