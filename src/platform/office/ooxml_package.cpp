/*
 * Keeps the entries of a zip package in memory as a map from entry name to bytes. read loads every
 * non-folder entry of the archive and then lets it go without writing to it; part and setPart read
 * and replace entries, and write builds a new archive in memory, with [Content_Types].xml first,
 * and saves it in one step. numberedFileName builds the path of an output file from a free-text
 * name and a number.
 */
#include "platform/office/ooxml_package.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>

namespace office {

namespace {

struct ZipCloser {
    // Discarding frees the archive without writing anything back to the file it was read from.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

OoxmlPackage OoxmlPackage::read(const QString& path) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t zipError;
        // zip_open reports only an int code, which is wrapped in a zip_error_t to get its message.
        zip_error_init_with_code(&zipError, error);
        std::string text = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        throw PackageError("the file is no Office Open XML file (" + text + ")");
    }
    OoxmlPackage package;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0) {
            throw PackageError("an entry of the file cannot be read");
        }
        std::string name = stat.name;
        // Names ending in '/' are folder entries and carry no content.
        if (!name.empty() && name.back() == '/') {
            continue;
        }
        // The buffer takes the uncompressed size, and a read that returns any other count is
        // treated as damage.
        QByteArray content(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive.get(), i, 0);
        if (!file) {
            throw PackageError("the part " + name + " cannot be read");
        }
        const zip_int64_t got = zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(stat.size)) {
            throw PackageError("the part " + name + " is damaged");
        }
        package.parts_[name] = std::move(content);
    }
    return package;
}

const QByteArray& OoxmlPackage::part(const std::string& name) const {
    auto found = parts_.find(name);
    if (found == parts_.end()) {
        // An absent part throws rather than giving an empty array.
        throw PackageError("the file has no part " + name);
    }
    return found->second;
}

void OoxmlPackage::setPart(const std::string& name, QByteArray content) {
    // Adds the part or replaces one of that name.
    parts_[name] = std::move(content);
}

void OoxmlPackage::write(const QString& path) const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // ZIP_TRUNCATE starts the archive empty on an empty in-memory buffer.
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        if (buffer) {
            zip_source_free(buffer);
        }
        zip_error_fini(&error);
        throw PackageError("the file cannot be built");
    }
    // An extra reference keeps the buffer alive through zip_close, which frees the archive and
    // drops its own reference; the written bytes are read back from it below and it is freed at
    // the end.
    zip_source_keep(buffer);
    // "[Content_Types].xml" goes first, as readers of the format expect.
    auto add = [&](const std::string& name, const QByteArray& content) {
        // The data is neither copied nor freed by libzip, so each content must stay alive until
        // zip_close; the parts_ entries do, as nothing changes them during this const call.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source) {
                // On success the archive owns the source; only a source it did not take is freed
                // here.
                zip_source_free(source);
            }
            return false;
        }
        return true;
    };
    bool ok = true;
    if (has("[Content_Types].xml")) {
        ok = add("[Content_Types].xml", part("[Content_Types].xml"));
    }
    for (const auto& [name, content] : parts_) {
        // After the first failure no further parts are added.
        if (ok && name != "[Content_Types].xml") {
            ok = add(name, content);
        }
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        zip_error_fini(&error);
        throw PackageError("the file cannot be built");
    }
    QByteArray bytes;
    if (zip_source_open(buffer) == 0) {
        // The size comes from seeking to the end; if the buffer cannot be opened, bytes stay empty
        // and the write below fails.
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        bytes.resize(static_cast<qsizetype>(size));
        zip_source_read(buffer, bytes.data(), size);
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);

    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // existing file at path as it was.
    QSaveFile out(path);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
        !out.commit()) {
        throw PackageError("the file " + QDir::toNativeSeparators(path).toStdString() +
                           " cannot be written");
    }
}

QString numberedFileName(const QString& folder, const QString& base, const QString& extension,
                         int number) {
    // Characters that Windows file names refuse, and control characters, become "_"; a name left
    // empty after trimming becomes "Export".
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    QString stem = QString(base).replace(unfit, QStringLiteral("_")).trimmed();
    if (stem.isEmpty()) {
        stem = QStringLiteral("Export");
    }
    // Number 1 or less gives the bare name; base "A/B", extension ".docx" and number 3 give "A_B
    // (3).docx".
    const QString name = number <= 1
                             ? stem + extension
                             : QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension);
    return QDir(folder).filePath(name);
}

}  // namespace office
