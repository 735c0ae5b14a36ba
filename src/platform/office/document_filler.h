#pragma once

#include <QString>
#include <map>
#include <memory>
#include <string>

#include "platform/office/ooxml_package.h"

namespace pugi {
class xml_document;
}

// A word-processor document (.docx, or a .dotx template) read into memory, whose bookmarks
// receive new texts and whose fields showing bookmarks are brought up to date, written
// as a new .docx file. The file it was read from is never written.
namespace office {

class DocumentFiller {
  public:
    // Reads the document at path. Throws PackageError, also for the old binary formats
    // (.doc, .dot), which cannot be filled.
    static DocumentFiller fromFile(const QString& path);

    DocumentFiller(DocumentFiller&&) noexcept;
    DocumentFiller& operator=(DocumentFiller&&) noexcept;
    ~DocumentFiller();

    // True when a part of the document (body, headers, footers, notes) holds the bookmark.
    bool hasBookmark(const QString& name) const;
    // Replaces the text of the bookmark and lays the bookmark over the new text; the new
    // text keeps the character format of the old one. A line feed, CR LF or the
    // character 11 becomes a line break within the paragraph; characters a document cannot
    // hold are dropped. False when there is no such bookmark.
    bool setBookmarkText(const QString& name, const QString& text);
    // The text of the bookmark, line breaks as the character 11; "" when there is none.
    QString bookmarkText(const QString& name) const;
    // Gives every REF field of every part the text of its bookmark, and asks the
    // word processor to update the other fields when it opens the document.
    void updateFields();

    // Writes the document as a .docx file to path. Throws PackageError.
    void save(const QString& path) const;

  private:
    DocumentFiller() = default;

    OoxmlPackage package_;
    std::string mainPart_;
    std::map<std::string, std::unique_ptr<pugi::xml_document>> parts_;
};

}  // namespace office
