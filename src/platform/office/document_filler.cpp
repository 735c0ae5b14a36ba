/*
 * Fills the bookmarks of a word-processor package and brings REF fields up to date. fromFile
 * parses each story part named by an Override entry of [Content_Types].xml into a pugixml tree
 * kept in parts_, and records the body part. setBookmarkText and bookmarkText look up bookmarks
 * across those trees in part-name order, and updateFields copies bookmark texts into REF field
 * results, so it belongs after the bookmarks are set. save writes each tree back into a copy of
 * the package; parts that were never parsed pass through as they were read.
 */
#include "platform/office/document_filler.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "platform/office/xml_text.h"

namespace office {

namespace {

// The two content types that save swaps by a plain byte replace in [Content_Types].xml, so that a
// filled template is saved as a document.
const char* const kTemplateMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
const char* const kDocumentMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// The parts whose text a reader shows: body, headers, footers and notes.
bool isStoryType(const std::string& type) {
    // Matched by suffix, so one entry covers every header or footer type whose content type ends
    // that way, and a main part counts whether it is a document or a template.
    for (const char* kind : {"document.main+xml", "template.main+xml", ".header+xml", ".footer+xml",
                             ".footnotes+xml", ".endnotes+xml"}) {
        if (type.ends_with(kind)) {
            return true;
        }
    }
    return false;
}

bool isElement(pugi::xml_node node, const char* name) {
    // The name is compared as written, prefix included, so all lookups here depend on the part
    // using the "w:" prefix.
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The node after node in document order, not entering node's own children when skip.
pugi::xml_node nextInOrder(pugi::xml_node node, bool skipChildren) {
    // Pre-order walk: first child, else the next sibling of the node or of its nearest ancestor
    // that has one; a null node past the end of the document.
    if (!skipChildren && node.first_child()) {
        return node.first_child();
    }
    for (; node; node = node.parent()) {
        if (node.next_sibling()) {
            return node.next_sibling();
        }
    }
    return {};
}

bool contains(pugi::xml_node outer, pugi::xml_node inner) {
    // A node counts as containing itself.
    for (; inner; inner = inner.parent()) {
        if (inner == outer) {
            return true;
        }
    }
    return false;
}

pugi::xml_node findBookmarkEnd(pugi::xml_node start) {
    const std::string id = start.attribute("w:id").as_string();
    // The scan begins after start's own subtree and runs to the end of the part, matching w:id as
    // text; null when no end has the same id.
    for (pugi::xml_node n = nextInOrder(start, true); n; n = nextInOrder(n, false)) {
        if (isElement(n, "w:bookmarkEnd") && id == n.attribute("w:id").as_string()) {
            return n;
        }
    }
    return {};
}

// The runs, and whole paragraphs, that lie between two nodes of one part.
std::vector<pugi::xml_node> contentBetween(pugi::xml_node from, pugi::xml_node to) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node n = nextInOrder(from, true); n && n != to;) {
        // Only the topmost run or paragraph is taken, and its subtree skipped; an element that
        // holds `to` is entered instead, so a range from the middle of paragraph A to the middle
        // of C yields A's runs after from, all of paragraph B, and C's runs before to. Runs inside
        // other wrappers, such as hyperlinks, are reached the same way.
        if ((isElement(n, "w:r") || isElement(n, "w:p")) && !contains(n, to)) {
            found.push_back(n);
            n = nextInOrder(n, true);
        } else {
            n = nextInOrder(n, false);
        }
    }
    return found;
}

QString runText(pugi::xml_node run) {
    QString text;
    for (pugi::xml_node n : run.children()) {
        // Only w:t, w:br, w:cr and w:tab count; run properties and other children add nothing, and
        // a break of any kind becomes the character 11.
        if (isElement(n, "w:t")) {
            text += QString::fromUtf8(n.text().get());
        } else if (isElement(n, "w:br") || isElement(n, "w:cr")) {
            text += QChar(11);
        } else if (isElement(n, "w:tab")) {
            text += QLatin1Char('\t');
        }
    }
    return text;
}

QString textBetween(pugi::xml_node from, pugi::xml_node to) {
    QString text;
    for (pugi::xml_node n : contentBetween(from, to)) {
        if (isElement(n, "w:r")) {
            text += runText(n);
        } else {
            // A whole paragraph adds the text of its runs with no separator, so two paragraphs
            // join without a break.
            for (pugi::xpath_node r : n.select_nodes(".//w:r")) {
                text += runText(r.node());
            }
        }
    }
    return text;
}

// Removes the content between from and to and puts one run with text after from, in
// the character format of the first run removed.
void replaceBetween(pugi::xml_node from, pugi::xml_node to, const QString& text) {
    pugi::xml_node format;
    std::vector<pugi::xml_node> removed = contentBetween(from, to);
    for (pugi::xml_node n : removed) {
        // For a whole paragraph only its first run is checked; the first removed item whose run
        // has properties gives the format.
        pugi::xml_node run = isElement(n, "w:r") ? n : n.select_node(".//w:r").node();
        if (run && run.child("w:rPr")) {
            format = run.child("w:rPr");
            break;
        }
    }
    // The new run is made and the format copied before anything is removed, because the format
    // node lives in a run that is about to go. Whole paragraphs in the range are dropped, so a
    // bookmark over several paragraphs ends up as one run in from's paragraph.
    pugi::xml_node run = from.parent().insert_child_after("w:r", from);
    if (format) {
        run.append_copy(format);
    }
    for (pugi::xml_node n : removed) {
        n.parent().remove_child(n);
    }
    // CR LF is the first alternative so it makes one break, not two: "a\r\nb\nc" gives w:t "a",
    // w:br, w:t "b", w:br, w:t "c"; an empty text still gives one empty w:t.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\r\n\x0b]"));
    const QStringList lines = text.split(breaks);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            run.append_child("w:br");
        }
        pugi::xml_node t = run.append_child("w:t");
        // Keeps leading and trailing spaces of each line.
        t.append_attribute("xml:space") = "preserve";
        t.text() = xmlSafeText(lines[i]).toUtf8().constData();
    }
}

// The bookmark a field instruction refers to ("REF name \h"); "" for other fields.
QString referencedBookmark(const QString& instruction) {
    // The name runs to the first space or backslash: " REF Name\h" gives "Name"; "PAGEREF Name"
    // does not match, since REF must come first.
    static const QRegularExpression ref(QStringLiteral("^\\s*REF\\s+([^\\s\\\\]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ref.match(instruction);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

// Defaulted here, where pugi::xml_document is complete, because the unique_ptr values in parts_
// need its destructor.
DocumentFiller::DocumentFiller(DocumentFiller&&) noexcept = default;
DocumentFiller& DocumentFiller::operator=(DocumentFiller&&) noexcept = default;
DocumentFiller::~DocumentFiller() = default;

DocumentFiller DocumentFiller::fromFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Refused by suffix alone, before the file is opened.
    if (suffix == QLatin1String("doc") || suffix == QLatin1String("dot")) {
        throw PackageError(
            "documents of the old binary format (.doc, .dot) cannot be filled; save the "
            "template as .docx or .dotx");
    }
    DocumentFiller filler;
    filler.package_ = OoxmlPackage::read(path);
    if (!filler.package_.has("[Content_Types].xml")) {
        throw PackageError("the file is no word-processor document");
    }
    pugi::xml_document types;
    const QByteArray& typesXml = filler.package_.part("[Content_Types].xml");
    types.load_buffer(typesXml.constData(), static_cast<size_t>(typesXml.size()));
    // Only Override entries are read; a part typed by a Default entry alone is not parsed and so
    // is never filled.
    for (pugi::xml_node o : types.first_child().children("Override")) {
        const std::string type = o.attribute("ContentType").as_string();
        std::string name = o.attribute("PartName").as_string();
        // PartName is absolute ("/word/document.xml") while zip entry names have no leading slash.
        if (!name.empty() && name.front() == '/') {
            name.erase(0, 1);
        }
        if (!isStoryType(type) || !filler.package_.has(name)) {
            continue;
        }
        // Where several parts have a main type, the last one listed is kept.
        if (type.ends_with("document.main+xml") || type.ends_with("template.main+xml")) {
            filler.mainPart_ = name;
        }
        auto doc = std::make_unique<pugi::xml_document>();
        const QByteArray& xml = filler.package_.part(name);
        if (!doc->load_buffer(xml.constData(), static_cast<size_t>(xml.size()),
                              pugi::parse_default | pugi::parse_ws_pcdata_single)) {
            throw PackageError("the part " + name + " is no valid XML");
        }
        filler.parts_[name] = std::move(doc);
    }
    if (filler.mainPart_.empty()) {
        throw PackageError("the file is no word-processor document");
    }
    return filler;
}

namespace {

pugi::xml_node findBookmarkStart(const pugi::xml_document& doc, const QByteArray& name) {
    // The first bookmark of that name in document order; the name is compared as UTF-8 bytes, case
    // counting.
    for (pugi::xpath_node n : doc.select_nodes("//w:bookmarkStart")) {
        if (name == n.node().attribute("w:name").as_string()) {
            return n.node();
        }
    }
    return {};
}

}  // namespace

bool DocumentFiller::hasBookmark(const QString& name) const {
    const QByteArray key = name.toUtf8();
    // Parts are searched in the order of their names, so where two parts hold the same bookmark
    // name, the one whose part name sorts first wins here and in setBookmarkText and bookmarkText.
    for (const auto& [part, doc] : parts_) {
        if (findBookmarkStart(*doc, key)) {
            return true;
        }
    }
    return false;
}

bool DocumentFiller::setBookmarkText(const QString& name, const QString& text) {
    const QByteArray key = name.toUtf8();
    for (auto& [part, doc] : parts_) {
        if (pugi::xml_node start = findBookmarkStart(*doc, key)) {
            pugi::xml_node end = findBookmarkEnd(start);
            if (!end) {
                // A bookmark without its end marks a point: it gets one.
                end = start.parent().insert_child_after("w:bookmarkEnd", start);
                // The new end takes the start's w:id, so that findBookmarkEnd pairs them on later
                // calls.
                end.append_attribute("w:id") = start.attribute("w:id").value();
            }
            // The new run goes straight after start, so it lies between start and end and the
            // bookmark covers it.
            replaceBetween(start, end, text);
            return true;
        }
    }
    return false;
}

QString DocumentFiller::bookmarkText(const QString& name) const {
    const QByteArray key = name.toUtf8();
    for (const auto& [part, doc] : parts_) {
        if (pugi::xml_node start = findBookmarkStart(*doc, key)) {
            pugi::xml_node end = findBookmarkEnd(start);
            // A bookmark without its end reads as "" here; unlike setBookmarkText, nothing is
            // added.
            return end ? textBetween(start, end) : QString();
        }
    }
    return {};
}

void DocumentFiller::updateFields() {
    for (auto& [part, doc] : parts_) {
        // Simple fields hold their result as their children.
        for (pugi::xpath_node n : doc->select_nodes("//w:fldSimple")) {
            pugi::xml_node field = n.node();
            const QString bookmark =
                referencedBookmark(QString::fromUtf8(field.attribute("w:instr").as_string()));
            // A field whose bookmark is missing keeps the result it had.
            if (bookmark.isEmpty() || !hasBookmark(bookmark)) {
                continue;
            }
            // Two temporary marker elements, one before and one after all the field's children,
            // let replaceBetween take every result run; the new run stays inside the field once
            // they are removed.
            pugi::xml_node anchor = field.prepend_child("w:proofErr");
            pugi::xml_node stop = field.append_child("w:proofErr");
            replaceBetween(anchor, stop, bookmarkText(bookmark));
            field.remove_child(anchor);
            field.remove_child(stop);
        }
        // Complex fields: begin, instruction, separate, result, end, in runs.
        std::vector<pugi::xml_node> separators;
        for (pugi::xpath_node n : doc->select_nodes("//w:fldChar[@w:fldCharType='separate']")) {
            // The run holding each separate mark is kept; the instruction lies in the runs before
            // it and the result in the runs after it.
            separators.push_back(n.node().parent());
        }
        for (pugi::xml_node separateRun : separators) {
            QString instruction;
            pugi::xml_node r = separateRun.previous_sibling();
            // Walks back to the begin mark and prepends each instruction piece, so runs " REF "
            // and "Name \h" join as " REF Name \h"; without a begin among the siblings r ends null
            // and the field is skipped.
            for (; r; r = r.previous_sibling()) {
                if (r.child("w:fldChar") &&
                    std::strcmp(r.child("w:fldChar").attribute("w:fldCharType").as_string(),
                                "begin") == 0) {
                    break;
                }
                if (r.child("w:instrText")) {
                    instruction.prepend(QString::fromUtf8(r.child("w:instrText").text().get()));
                }
            }
            const QString bookmark = referencedBookmark(instruction);
            if (!r || bookmark.isEmpty() || !hasBookmark(bookmark)) {
                continue;
            }
            // The result runs end at the first following sibling with an end mark; without one
            // nothing changes.
            pugi::xml_node endRun = separateRun.next_sibling();
            while (endRun &&
                   !(endRun.child("w:fldChar") &&
                     std::strcmp(endRun.child("w:fldChar").attribute("w:fldCharType").as_string(),
                                 "end") == 0)) {
                endRun = endRun.next_sibling();
            }
            if (endRun) {
                // bookmarkText searches every part, so a REF in a header can show a bookmark of
                // the body.
                replaceBetween(separateRun, endRun, bookmarkText(bookmark));
            }
        }
    }
    // The other fields (page numbers, dates) are updated by the word processor on opening.
    const std::string settings = "word/settings.xml";
    // The settings part is not among parts_, so it is parsed here and its new bytes go into
    // package_ directly; if it does not parse it stays as it was.
    if (package_.has(settings)) {
        pugi::xml_document doc;
        const QByteArray& xml = package_.part(settings);
        if (doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()))) {
            pugi::xml_node root = doc.first_child();
            pugi::xml_node update = root.child("w:updateFields");
            if (!update) {
                update = root.prepend_child("w:updateFields");
            }
            // The old value goes first so the element ends with exactly one w:val.
            update.remove_attribute("w:val");
            update.append_attribute("w:val") = "true";
            std::ostringstream out;
            doc.save(out, "", pugi::format_raw);
            package_.setPart(settings, QByteArray::fromStdString(out.str()));
        }
    }
}

void DocumentFiller::save(const QString& path) const {
    // A copy is changed, so save stays const and can be called more than once; each parsed tree
    // replaces the bytes read for its part.
    OoxmlPackage out = package_;
    for (const auto& [part, doc] : parts_) {
        std::ostringstream text;
        // Written without indentation, so no whitespace is added inside the document's text.
        doc->save(text, "", pugi::format_raw);
        out.setPart(part, QByteArray::fromStdString(text.str()));
    }
    // A filled template is a document.
    QByteArray types = out.part("[Content_Types].xml");
    // A .docx holds no template type, so its content types pass through unchanged.
    types.replace(kTemplateMain, kDocumentMain);
    out.setPart("[Content_Types].xml", types);
    out.write(path);
}

}  // namespace office
