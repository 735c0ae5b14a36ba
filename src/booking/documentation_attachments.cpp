#include "booking/documentation_attachments.h"

#include <QDir>
#include <QFileInfo>

#include "core/file_failure_text.h"
#include "core/file_utils.h"
#include "core/text_utils.h"
#include "platform/os/file_rename.h"
#include "platform/os/folders.h"
#include "platform/os/whole_file.h"
#include "platform/os/work_files.h"

namespace booking {

namespace {

// The stored value holds the month subfolder, "\" and the name in a Text(255) column.
constexpr int kStoredValueMax = 255;
constexpr int kMonthPrefixLength = 7;
// Room kept for a numbering suffix: "_" and up to four digits.
constexpr int kHighestNumber = 9999;
constexpr int kSuffixRoom = 5;
constexpr int kNameCharsMax = kStoredValueMax - kMonthPrefixLength - kSuffixRoom;
// A file name holds at most 255 bytes on the file systems the program runs on.
constexpr int kNameBytesMax = 255 - kSuffixRoom;
// The kind of work file under which a copy is written before it takes its name.
const QString kWorkKind = QStringLiteral("attach");

bool fits(const QString& name) {
    return name.size() <= kNameCharsMax && name.toUtf8().size() <= kNameBytesMax;
}

// text without its last character, never splitting a surrogate pair.
void dropLastCharacter(QString& text) {
    text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
}

QString timeStamp(vb::OleDate now) {
    return vb::oleToDateTime(now).toString(QStringLiteral("yyyyMMddHHmmss"));
}

}  // namespace

QString AttachmentMonthFolder(vb::OleDate day) {
    return vb::oleToDate(day).toString(QStringLiteral("yyyyMM"));
}

QString AttachmentFileName(const QString& chosenName, vb::OleDate now) {
    QString stem;
    QString ext;
    const int dot = chosenName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        stem = chosenName;
    } else {
        stem = chosenName.left(dot);
        ext = chosenName.mid(dot + 1).toUpper();
    }
    stem = core::RemoveQuotes(stem);
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    stem.replace(QLatin1Char('\\'), QLatin1Char('_'));
    ext.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString tail = QLatin1Char('_') + timeStamp(now) + QLatin1Char('.');
    while (!stem.isEmpty() && !fits(stem + tail + ext))
        dropLastCharacter(stem);
    while (!ext.isEmpty() && !fits(stem + tail + ext))
        dropLastCharacter(ext);
    return stem + tail + ext;
}

QString NumberedFileName(const QString& name, int number) {
    if (number <= 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('_') + QString::number(number);
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

AttachmentResult AttachFile(const QString& chosenPath, const QString& documentsFolder,
                            vb::OleDate now) {
    AttachmentResult result;
    if (chosenPath.endsWith(QStringLiteral("*.*"))) {
        result.kind = AttachmentResult::Kind::Folder;
        result.value = chosenPath.chopped(3);
        return result;
    }
    const QFileInfo chosen(chosenPath);
    if (!chosen.isFile())
        return result;
    const QString folder = os::withTrailingSlash(core::ToInternalSeparators(documentsFolder));
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = chosen.canonicalFilePath();
    if (!canonicalFolder.isEmpty() &&
        canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'))) {
        const QString relative = canonicalFile.mid(canonicalFolder.size() + 1);
        // A backslash in a name would read as a separator when the value is opened:
        // such a file is copied under a clean name instead.
        if (!relative.contains(QLatin1Char('\\'))) {
            result.kind = AttachmentResult::Kind::Linked;
            result.value = QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\'));
            return result;
        }
    }

    const QString month = AttachmentMonthFolder(now);
    result.newName = AttachmentFileName(chosen.fileName(), now);
    result.kind = AttachmentResult::Kind::CopyFailed;
    const QString target = folder + month;
    if (!QFileInfo(target).isDir())
        QDir().mkpath(target);  // a failure shows in the copy
    // The copy is written whole in a work folder, so that nobody ever opens a part of it
    // under its name; the work folder goes with what is in it when the copy ends. Its making
    // removes the copies that a failure left unfinished, on this workstation or another.
    os::WorkFile work;
    os::FileFailure failure;
    // A failure of the work file is told by the name the copy was to get.
    const auto tell = [&](const QString& name) {
        if (os::isInWorkFolder(failure.path))
            failure.path = target + QLatin1Char('/') + name;
        result.errorText = core::FileFailureText(failure);
    };
    if (!work.make(target, kWorkKind, QString(), &failure, NumberedFileName(result.newName, 1)) ||
        !os::copyIntoNewFile(chosen.absoluteFilePath(), work.path(), &failure, 0666)) {
        tell(result.newName);
        return result;
    }
    for (int number = 1; number <= kHighestNumber; ++number) {
        const QString name = NumberedFileName(result.newName, number);
        switch (
            os::renameWithoutReplacing(work.path(), target + QLatin1Char('/') + name, &failure)) {
            case os::RenameResult::Done:
                result.kind = AttachmentResult::Kind::Copied;
                result.newName = name;
                result.value = month + QLatin1Char('\\') + name;
                return result;
            case os::RenameResult::Exists:
                continue;
            case os::RenameResult::Failed:
                tell(name);
                return result;
        }
    }
    result.errorText = QStringLiteral("File already exists");
    return result;
}

}  // namespace booking
