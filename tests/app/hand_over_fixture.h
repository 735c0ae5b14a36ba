#pragma once

#include <QByteArray>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QSysInfo>

#include "app/program_start.h"
#include "calendar/start_view.h"
#include "platform/vb/conversions.h"
#include "program_start_fixture.h"

// The text in UTF-16 of the given byte order, with or without its byte-order mark.
inline QByteArray utf16(const char* text, QSysInfo::Endian order, bool mark) {
    QString chars = QString::fromUtf8(text);
    if (mark)
        chars.prepend(QChar::ByteOrderMark);
    QByteArray bytes;
    for (const QChar c : chars) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(order == QSysInfo::LittleEndian ? low : high);
        bytes.append(order == QSysInfo::LittleEndian ? high : low);
    }
    return bytes;
}

// The program over a new installation's database, started by the test, to which other programs
// of the user hand records with the hand-over client.
class HandOverTest : public ProgramStartTest {
  protected:
    void SetUp() override {
        ProgramStartTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        createDatabase();
        writeSettings("DBname=vesk.mdb\r\n");
        calendar::InstallStartView();
    }
    void TearDown() override {
        ProgramStartTest::TearDown();
        QLocale::setDefault(previous_);
    }

    struct Answer {
        int exitCode = -1;
        QString text;
    };
    // Hands the record over as another program does, with the client.
    Answer send(const QByteArray& record) {
        QProcess client;
        runToTheEnd(client, QStringLiteral(VESK_HANDOVER_PROGRAM),
                    {QStringLiteral("--key"), app::instanceKey()}, record);
        return {client.exitCode(), QString::fromUtf8(client.readAllStandardOutput()).trimmed()};
    }
    int persons(const QString& where) {
        return vb::CLng(
            value(QStringLiteral("SELECT Count(*) AS n FROM Patienten WHERE ") + where, "n"));
    }

  private:
    QLocale previous_;
};
