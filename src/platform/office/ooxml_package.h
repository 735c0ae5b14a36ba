#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <stdexcept>
#include <string>

// An Office Open XML file (.xlsx, .docx, .dotx) held in memory as its zip parts, so that a
// template can be read once, its parts changed and the result written to another file.
namespace office {

// A file that cannot be read or written as a package; what() says why.
class PackageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class OoxmlPackage {
  public:
    // Reads every part of the zip file at path. Throws PackageError when the file cannot
    // be opened or is no zip file.
    static OoxmlPackage read(const QString& path);

    bool has(const std::string& name) const { return parts_.count(name) > 0; }
    const QByteArray& part(const std::string& name) const;
    void setPart(const std::string& name, QByteArray content);
    const std::map<std::string, QByteArray>& parts() const { return parts_; }

    // Writes the package to path, replacing a file there only once the new one is
    // complete. Throws PackageError when it cannot be written.
    void write(const QString& path) const;

  private:
    std::map<std::string, QByteArray> parts_;
};

// The path of the number-th name for a new file in folder: base (characters a file name
// cannot hold replaced by "_") and the extension; from number 2 on with " (2)", " (3)" ...
// before the extension. Whether a file has that name is not looked at: the caller takes
// the first name it can create without replacing a file.
QString numberedFileName(const QString& folder, const QString& base, const QString& extension,
                         int number);

}  // namespace office
