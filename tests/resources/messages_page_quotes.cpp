#include "messages_page_quotes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

QList<MessagesPageQuote> quotesOfMessagesPage() {
    QFile page(QStringLiteral(VESK_SOURCE_DIR "/docs/messages.md"));
    EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    QList<MessagesPageQuote> quotes;
    static const QRegularExpression quoted(QStringLiteral("^\\s*> ?(.*)$"));
    for (int i = 0; i < lines.size(); ++i) {
        const auto match = quoted.match(lines[i]);
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
            quotes.append({i + 1, match.captured(1).trimmed()});
    }
    return quotes;
}

QString oneLine(QString text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.replace(space, QStringLiteral(" ")).trimmed();
}

QRegularExpression shownLinePattern(const QString& quote) {
    QStringList pieces = oneLine(QString(quote).remove(kJointMark)).split(QChar(0x2026));
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece);
    return QRegularExpression(
        QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".+"))));
}
