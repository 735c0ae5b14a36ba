#pragma once

#include <QString>
#include <optional>

#include "platform/office/document_filler.h"

// The word-processor module of the appointment letter: a copy of the template filled in
// memory, saved under a name of its own in the documents folder and opened with the
// desktop's word processor. The template itself is never written.
namespace output {

// A document is open and held.
extern bool gWordDocOpen;

namespace WordCtrl {

// The document being filled (none while gWordDocOpen is clear).
std::optional<office::DocumentFiller>& gWordDoc();

// Reads the template into a new document. An empty name gives False at once; a missing
// file ("konnte nicht gefunden werden.") and a file that cannot be read, the old .doc and
// .dot formats included ("konnte nicht geöffnet werden."), are reported and give False.
bool OpenWordDocument(const QString& TemplateFile);
// Replaces the text of bookmark Name (an empty text becomes one blank) and lays the
// bookmark over it again; a bookmark the document lacks is skipped silently.
void SetBookmarkText(const QString& Name, const QString& Value);
// Brings the fields of every part of the document up to date.
void UpdateDocumentFields();
// Saves the filled document in the documents folder and opens it. Gives the path saved
// ("" when it could not be saved, which is reported).
QString ShowWord();
// Lets go of the document; the saved file stays with the user.
void ReleaseWordDocument();
// Drops the document without saving it.
void CloseWordDocument();

}  // namespace WordCtrl
}  // namespace output
