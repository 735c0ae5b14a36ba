/*
 * Writes each case's bytes into a file in a temporary folder, optionally sets the owner's
 * executable bit, and checks that os::isExecutableFile judges by content and name, not by the bit
 * alone. A PDF or text file carrying the bit is not a program. A file without the bit whose name
 * or content marks a program or script is one.
 */
#include "platform/os/executable_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

struct FileCase {
    const char* name;
    QByteArray content;
    bool executableBit;
    bool program;
};

TEST(IsExecutableFile, ProgramsAndScriptsButNotDocuments) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The explicit length of 20 keeps the embedded zero bytes, where a plain C string literal
    // would end early.
    const QByteArray elf(
        "\x7f"
        "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3e\0",
        20);
    const FileCase cases[] = {
        {"report.pdf", "%PDF-1.4\n%...", false, false},
        // documents on network shares often carry the executable bit for every file
        {"letter.pdf", "%PDF-1.4\n%...", true, false},
        {"notes.txt", "Call back on Monday", true, false},
        {"tool", elf, true, true},
        {"invoice.pdf.exe", "MZ", false, true},
        {"SETUP.BAT", "echo", false, true},
        {"readme", "#!/bin/sh\nrm -rf ~\n", false, true},
        {"open.desktop", "[Desktop Entry]\nExec=x\n", false, true},
        {"photo.jpg", "\xff\xd8\xff\xe0", false, false},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        if (c.executableBit) {
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
        EXPECT_EQ(os::isExecutableFile(path), c.program);
    }
}

}  // namespace
