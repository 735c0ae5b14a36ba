/*
 * Builds a one-sheet spreadsheet package from a template or from minimal built-in parts. It lets
 * the caller change values, formats and the page set-up, then writes the result to a new file.
 * loadSheet must run first, as blank and fromTemplate do. It follows the root relationships to the
 * workbook, picks the active sheet and reads that sheet's columns, rows and cells into the maps
 * columns_ and rows_. Formats are interned by styleIndex into styles_, and cells, rows and columns
 * keep only an index into it, with -1 meaning none. save works on a copy of the package: it turns
 * each interned style into a cell format, splices the cell data as text into the serialized sheet,
 * and updates defined names and the core title.
 */
#include "platform/office/workbook_writer.h"

#include <QRegularExpression>
#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "platform/office/xml_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"

namespace office {

namespace {

// The largest row and column numbers of a sheet; checkCell rejects any position outside 1 to
// these.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// 28 points in inches, the unit of the sheet's margins.
constexpr double kMarginInches = 28.0 / 72.0;

// Content types for exactly the parts blank() creates: each Override names one of them, and the
// two Defaults cover any part ending in .rels or .xml.
const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";
// loadSheet finds the workbook through this relationship, by its Type ending in "/officeDocument".
const char* const kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The sheet's r:id "rId1" matches the worksheet relationship in kWorkbookRels. There is no
// bookViews element, so loadSheet takes sheet index 0.
const char* const kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";
// The smallest style sheet save can build on: one font, the two leading fills, one border and one
// cell format. Base index 0 therefore resolves to an existing xf.
const char* const kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(</styleSheet>)";
// An empty sheet with its own margins; save replaces sheetData and may overwrite these margins and
// add page set-up elements.
const char* const kSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetData/><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
    R"(</worksheet>)";

// The order of a worksheet's child elements; readers expect them so.
const std::vector<std::string>& worksheetOrder() {
    // Built once; orderedChild ranks names by their position here.
    static const std::vector<std::string> order = {"sheetPr",
                                                   "dimension",
                                                   "sheetViews",
                                                   "sheetFormatPr",
                                                   "cols",
                                                   "sheetData",
                                                   "sheetCalcPr",
                                                   "sheetProtection",
                                                   "protectedRanges",
                                                   "scenarios",
                                                   "autoFilter",
                                                   "sortState",
                                                   "dataConsolidate",
                                                   "customSheetViews",
                                                   "mergeCells",
                                                   "phoneticPr",
                                                   "conditionalFormatting",
                                                   "dataValidations",
                                                   "hyperlinks",
                                                   "printOptions",
                                                   "pageMargins",
                                                   "pageSetup",
                                                   "headerFooter",
                                                   "rowBreaks",
                                                   "colBreaks",
                                                   "customProperties",
                                                   "cellWatches",
                                                   "ignoredErrors",
                                                   "smartTags",
                                                   "drawing",
                                                   "legacyDrawing",
                                                   "legacyDrawingHF",
                                                   "picture",
                                                   "oleObjects",
                                                   "controls",
                                                   "webPublishItems",
                                                   "tableParts",
                                                   "extLst"};
    return order;
}

// The child name of parent, added at its place in order when missing.
pugi::xml_node orderedChild(pugi::xml_node parent, const char* name,
                            const std::vector<std::string>& order) {
    // An existing child is reused wherever it stands, even out of order.
    if (pugi::xml_node found = parent.child(name)) {
        return found;
    }
    // The rank is the index in order. A name not listed gets order.size(), so it sorts after every
    // listed name.
    const auto rank = [&](const std::string& n) {
        auto it = std::find(order.begin(), order.end(), n);
        return it == order.end() ? order.size() : static_cast<size_t>(it - order.begin());
    };
    const size_t mine = rank(name);
    // Inserts before the first element that ranks later, which keeps listed elements in order. For
    // example, "pageSetup" added to a sheet holding sheetData, pageMargins and drawing lands
    // between pageMargins and drawing. Text and other non-element nodes are passed over.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && rank(child.name()) > mine) {
            return parent.insert_child_before(name, child);
        }
    }
    // No later-ranked element exists, so the new child goes last. An unlisted name always ends up
    // here.
    return parent.append_child(name);
}

// Find-or-append with no ordering, used for children whose position is not constrained here
// (pageSetUpPr, dc:title).
pugi::xml_node child(pugi::xml_node parent, const char* name) {
    if (pugi::xml_node found = parent.child(name)) {
        return found;
    }
    return parent.append_child(name);
}

// An existing attribute is overwritten in place and keeps its position; only a missing one is
// appended.
void setAttr(pugi::xml_node node, const char* name, const char* value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        a = node.append_attribute(name);
    }
    a.set_value(value);
}
// The same rule for numeric values, such as margins and counts.
void setAttr(pugi::xml_node node, const char* name, double value) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
        a = node.append_attribute(name);
    }
    a.set_value(value);
}

// Every part read goes through this, so a broken part fails at load or save with a PackageError
// naming it.
pugi::xml_document parse(const QByteArray& content, const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_buffer(content.constData(), static_cast<size_t>(content.size()))) {
        throw PackageError("the part " + name + " is no valid XML");
    }
    return doc;
}

// Raw format adds no indentation or line breaks; save's marker search depends on the same raw
// form.
QByteArray serialize(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    const std::string text = out.str();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Bijective base 26: 1 gives "A", 26 "Z", 27 "AA". Trace for 28: (28-1)%26=1 prepends 'B', n
// becomes 27/26=1, (1-1)%26=0 prepends 'A', giving "AB". Zero or a negative number gives an empty
// string.
QString columnLetters(int col) {
    QString letters;
    for (int n = col; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar('A' + (n - 1) % 26));
    }
    return letters;
}

// Row and column of an "A1" reference; 0, 0 when it is none.
std::pair<int, int> parseReference(const char* ref) {
    // Upper-case letters first, then digits: "B12" gives {12, 2}. Anything else at the start, such
    // as "$", leaves both at 0. The pair is row first.
    int col = 0;
    int row = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        col = col * 26 + (*p - 'A' + 1);
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        row = row * 10 + (*p - '0');
    }
    return {row, col};
}

// The part a relationship target names, relative to the folder of the part that holds it.
std::string resolveTarget(const std::string& from, const std::string& target) {
    // A leading "/" is relative to the package root; it is stripped because parts are stored
    // without one.
    if (!target.empty() && target.front() == '/') {
        return target.substr(1);
    }
    // Otherwise the target is joined to the folder of from. For example, "xl/workbook.xml" with
    // "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; an empty from leaves the target as
    // it is.
    const size_t slash = from.rfind('/');
    return (slash == std::string::npos ? std::string() : from.substr(0, slash + 1)) + target;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a name with no folder, "a.xml", gives
// "_rels/a.xml.rels".
std::string relsOf(const std::string& part) {
    const size_t slash = part.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

// Works on the UTF-8 bytes after xmlSafeText. Multi-byte sequences never equal these ASCII
// characters and pass through the default case unchanged. A carriage return is written as a
// character reference so that XML line-end handling on reading keeps it.
void appendEscaped(QByteArray& out, const QString& text) {
    const QByteArray utf8 = xmlSafeText(text).toUtf8();
    for (char c : utf8) {
        switch (c) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '\r':
                out.append("&#13;");
                break;
            default:
                out.append(c);
        }
    }
}

// The built-in format ids of the formats the program writes.
int builtinFormatId(const QString& format) {
    // Formats in this table need no numFmt entry. save gives any other format a custom id, and -1
    // signals that case.
    static const std::map<QString, int> ids = {
        {QStringLiteral("General"), 0},        {QStringLiteral("0"), 1},
        {QStringLiteral("0.00"), 2},           {QStringLiteral("#,##0"), 3},
        {QStringLiteral("#,##0.00"), 4},       {QStringLiteral("0%"), 9},
        {QStringLiteral("0.00%"), 10},         {QStringLiteral("m/d/yyyy"), 14},
        {QStringLiteral("h:mm"), 20},          {QStringLiteral("h:mm:ss"), 21},
        {QStringLiteral("m/d/yyyy h:mm"), 22}, {QStringLiteral("@"), 49}};
    auto it = ids.find(format);
    return it == ids.end() ? -1 : it->second;
}

// xlContinuous is drawn as a thin line. Any other style yields nullptr, which setRangeBorders
// turns into xlLineStyleNone and save writes as edges without a style.
const char* borderStyleName(int lineStyle) {
    switch (lineStyle) {
        case xlContinuous:
            return "thin";
        case xlDashDot:
            return "dashDot";
        case xlDash:
            return "dashed";
        case xlDot:
            return "dotted";
        case xlDouble:
            return "double";
        default:
            return nullptr;
    }
}

// Every setter reaches cells through cellAt or calls this itself, so rows_ and the cell maps get
// no keys outside the sheet.
void checkCell(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols) {
        throw SheetError("the cell (" + std::to_string(row) + ", " + std::to_string(col) +
                         ") lies outside the sheet");
    }
}

// Typed entries that may read as a number, date or time: digits, separators, blanks and
// an AM/PM mark. Texts with other letters stay texts.
bool mayBeValue(const QString& text) {
    // A cheap shape test before the vb conversions run. "-7", "1,234.5", "3/4" and "10:30 PM"
    // pass, while "12 kg" and "1e5" fail and so stay text even where they are numeric.
    static const QRegularExpression shape(
        QStringLiteral("^[ ]*[-+]?[0-9][0-9.,/:\\- ]*( ?[AaPp][Mm]?)?[ ]*$"));
    return shape.match(text).hasMatch();
}

}  // namespace

// The fixed parts are then read by loadSheet exactly as a template would be, so both constructors
// set the same state.
WorkbookWriter WorkbookWriter::blank() {
    WorkbookWriter writer;
    writer.package_.setPart("[Content_Types].xml", kContentTypes);
    writer.package_.setPart("_rels/.rels", kRootRels);
    writer.package_.setPart("xl/workbook.xml", kWorkbook);
    writer.package_.setPart("xl/_rels/workbook.xml.rels", kWorkbookRels);
    writer.package_.setPart("xl/styles.xml", kStyles);
    writer.package_.setPart("xl/worksheets/sheet1.xml", kSheet);
    writer.loadSheet();
    return writer;
}

// A PackageError from read or loadSheet propagates, so no partly loaded writer is returned.
WorkbookWriter WorkbookWriter::fromTemplate(const QString& path) {
    WorkbookWriter writer;
    writer.package_ = OoxmlPackage::read(path);
    writer.loadSheet();
    return writer;
}

void WorkbookWriter::loadSheet() {
    // The workbook part, its active sheet and that sheet's part.
    const pugi::xml_document rootRels = parse(package_.part("_rels/.rels"), "_rels/.rels");
    // The last officeDocument relationship wins if there are several. Its target resolves from "",
    // that is, from the package root.
    for (pugi::xml_node rel : rootRels.first_child().children("Relationship")) {
        if (std::string(rel.attribute("Type").as_string()).ends_with("/officeDocument")) {
            workbookPart_ = resolveTarget("", rel.attribute("Target").as_string());
        }
    }
    // styles.xml is required at this fixed path, because save reads and rewrites it there whatever
    // the relationships say.
    if (workbookPart_.empty() || !package_.has("xl/styles.xml")) {
        throw PackageError("the file is no spreadsheet workbook");
    }
    const pugi::xml_document workbook = parse(package_.part(workbookPart_), workbookPart_);
    // A missing bookViews, workbookView or activeTab yields 0.
    sheetIndex_ = workbook.first_child()
                      .child("bookViews")
                      .child("workbookView")
                      .attribute("activeTab")
                      .as_int(0);
    std::vector<pugi::xml_node> sheets;
    for (pugi::xml_node sheet : workbook.first_child().child("sheets").children("sheet")) {
        sheets.push_back(sheet);
    }
    if (sheets.empty()) {
        throw PackageError("the workbook has no sheet");
    }
    // An out-of-range activeTab is clamped: 5 with three sheets gives 2, and -1 gives 0.
    // sheetIndex_ later serves as localSheetId of the defined names.
    sheetIndex_ = std::clamp(sheetIndex_, 0, static_cast<int>(sheets.size()) - 1);
    const pugi::xml_node sheet = sheets[static_cast<size_t>(sheetIndex_)];
    sheetName_ = QString::fromUtf8(sheet.attribute("name").as_string());
    // Looked up by the literal attribute name "r:id".
    const std::string rid = sheet.attribute("r:id").as_string();
    const std::string wbRels = relsOf(workbookPart_);
    const pugi::xml_document rels = parse(package_.part(wbRels), wbRels);
    // The relationship whose Id matches gives the sheet part, resolved against the workbook's
    // folder; the last match wins.
    for (pugi::xml_node rel : rels.first_child().children("Relationship")) {
        if (rid == rel.attribute("Id").as_string()) {
            sheetPart_ = resolveTarget(workbookPart_, rel.attribute("Target").as_string());
        }
    }
    if (sheetPart_.empty() || !package_.has(sheetPart_)) {
        throw PackageError("the workbook's sheet cannot be found");
    }

    // Index-ordered texts of the shared-string table. Each entry joins every t element beneath its
    // si, in document order.
    std::vector<QString> shared;
    if (package_.has("xl/sharedStrings.xml")) {
        const pugi::xml_document strings =
            parse(package_.part("xl/sharedStrings.xml"), "xl/sharedStrings.xml");
        for (pugi::xml_node si : strings.first_child().children("si")) {
            QString text;
            for (pugi::xpath_node t : si.select_nodes(".//t")) {
                text += QString::fromUtf8(t.node().text().get());
            }
            shared.push_back(text);
        }
    }

    // The template's cells, rows and columns.
    const pugi::xml_document doc = parse(package_.part(sheetPart_), sheetPart_);
    const pugi::xml_node worksheet = doc.first_child();
    // Each col range is expanded into single columns, with min raised to 1 and max capped at
    // kMaxCols. A width is kept only when customWidth is set. A style goes through styleIndex, so
    // columns_ holds indices into styles_, not template xf numbers.
    for (pugi::xml_node col : worksheet.child("cols").children("col")) {
        const int first = col.attribute("min").as_int();
        const int last = std::min(col.attribute("max").as_int(), kMaxCols);
        for (int c = std::max(first, 1); c <= last; ++c) {
            Column& column = columns_[c];
            if (col.attribute("width") && col.attribute("customWidth").as_bool()) {
                column.width = col.attribute("width").as_double();
            }
            if (col.attribute("style")) {
                column.style = styleIndex(Style::of(col.attribute("style").as_int()));
            }
        }
    }
    for (pugi::xml_node rowNode : worksheet.child("sheetData").children("row")) {
        // Rows without a positive r are skipped along with their cells.
        const int r = rowNode.attribute("r").as_int();
        if (r < 1) {
            continue;
        }
        Row& row = rows_[r];
        // The other row attributes are kept verbatim for writing back. spans is dropped and r is
        // rewritten by save.
        for (pugi::xml_attribute a : rowNode.attributes()) {
            const std::string name = a.name();
            if (name != "r" && name != "spans") {
                row.attributes.emplace_back(name, a.value());
            }
        }
        for (pugi::xml_node c : rowNode.children("c")) {
            // A reference must lie in this row and name a column: c r="C5" in row 5 gives column
            // 3, while a c without r gives {0, 0} and is dropped.
            const auto [cr, cc] = parseReference(c.attribute("r").as_string());
            if (cr != r || cc < 1) {
                continue;
            }
            Cell& cell = row.cells[cc];
            if (c.attribute("s")) {
                cell.style = styleIndex(Style::of(c.attribute("s").as_int()));
            }
            const std::string type = c.attribute("t").as_string();
            const char* value = c.child("v").text().get();
            // A shared-string index past the table gives an empty text.
            if (type == "s") {
                const size_t i = static_cast<size_t>(c.child("v").text().as_int());
                cell.kind = Kind::Text;
                cell.text = i < shared.size() ? shared[i] : QString();
            } else if (type == "inlineStr") {
                cell.kind = Kind::Text;
                for (pugi::xpath_node t : c.child("is").select_nodes(".//t")) {
                    cell.text += QString::fromUtf8(t.node().text().get());
                }
            } else if (type == "str" || type == "e") {
                cell.kind = Kind::Text;
                cell.text = QString::fromUtf8(value);
            } else if (type == "b") {
                cell.kind = Kind::Boolean;
                cell.number = c.child("v").text().as_int();
            } else if (*value != '\0') {
                cell.kind = Kind::Number;
                cell.number = c.child("v").text().as_double();
            }
        }
    }
}

// Equal styles share one index. Indices are positions in styles_, which only grows, so an index
// stored in a cell stays valid.
int WorkbookWriter::styleIndex(const Style& style) {
    auto found = styleIds_.find(style);
    if (found != styleIds_.end()) {
        return found->second;
    }
    const int index = static_cast<int>(styles_.size());
    styles_.push_back(style);
    styleIds_.emplace(style, index);
    return index;
}

// Index -1, meaning no format, reads as a default Style.
WorkbookWriter::Style WorkbookWriter::styleOf(int index) const {
    return index < 0 ? Style{} : styles_[static_cast<size_t>(index)];
}

// Creates the row and the cell on demand, so reading a cell through here also adds it to the
// sheet.
WorkbookWriter::Cell& WorkbookWriter::cellAt(int row, int col) {
    checkCell(row, col);
    Row& r = rows_[row];
    auto [it, added] = r.cells.try_emplace(col);
    if (added) {
        // A new cell takes the format of its row, else of its column.
        it->second.style = r.style >= 0 ? r.style : columns_.count(col) ? columns_[col].style : -1;
    }
    return it->second;
}

template <typename Change>
void WorkbookWriter::restyle(Cell& cell, Change change) {
    Style style = styleOf(cell.style);
    change(style);
    cell.style = styleIndex(style);
}

template <typename Change>
void WorkbookWriter::restyleRange(int firstRow, int lastRow, int firstCol, int lastCol,
                                  Change change) {
    // An inverted range does nothing. Checking the two corners covers the whole rectangle, because
    // the bounds are ordered by now.
    if (firstRow > lastRow || firstCol > lastCol) {
        return;
    }
    checkCell(firstRow, firstCol);
    checkCell(lastRow, lastCol);
    // Cells sharing a format get the same new format: remember each translation.
    std::map<int, int> translated;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            Cell& cell = cellAt(r, c);
            auto [it, added] = translated.try_emplace(cell.style, 0);
            if (added) {
                Style style = styleOf(cell.style);
                change(style);
                it->second = styleIndex(style);
            }
            cell.style = it->second;
        }
    }
}

// The implied format is applied only when the cell has no number format of its own, so a
// template's format wins over the guessed date or time format.
void WorkbookWriter::writeNumber(Cell& cell, double value, const QString& impliedFormat) {
    cell.kind = Kind::Number;
    cell.number = value;
    cell.text.clear();
    if (!impliedFormat.isEmpty() && styleOf(cell.style).numberFormat.isEmpty()) {
        restyle(cell, [&](Style& s) { s.numberFormat = impliedFormat; });
    }
}

void WorkbookWriter::setCellValue(int row, int col, const QString& text) {
    Cell& cell = cellAt(row, col);
    // Cleared first, so a value without a leading apostrophe does not keep the flag from an
    // earlier write.
    if (styleOf(cell.style).quotePrefix) {
        restyle(cell, [](Style& s) { s.quotePrefix = false; });
    }
    // An empty text clears the value but keeps the cell and its format.
    if (text.isEmpty()) {
        cell.kind = Kind::Empty;
        cell.text.clear();
        return;
    }
    // "'007" stores the text "007" and flags the format with quotePrefix, so it stays text.
    if (text.startsWith(QLatin1Char('\''))) {
        cell.kind = Kind::Text;
        cell.text = text.mid(1);
        restyle(cell, [](Style& s) { s.quotePrefix = true; });
        return;
    }
    // In a cell formatted as text ("@"), the entry is stored verbatim with no conversion.
    if (styleOf(cell.style).numberFormat == QLatin1String("@")) {
        cell.kind = Kind::Text;
        cell.text = text;
        return;
    }
    if (mayBeValue(text)) {
        // Numbers take precedence over dates and get no implied format.
        if (vb::IsNumeric(vb::Variant(text))) {
            writeNumber(cell, vb::CDbl(vb::Variant(text)), QString());
            return;
        }
        vb::OleDate date = 0;
        if (vb::parseDateText(text, date)) {
            // The text counts as having a time if it has a ':' or an 'M' from AM/PM. It counts as
            // having a date if the serial is 1 or more, or if it has no time part. A two-part time
            // that parses below 1 gets "h:mm", a three-part one gets "h:mm:ss", and a date with a
            // time gets "m/d/yyyy h:mm".
            const bool hasTime = text.contains(QLatin1Char(':')) ||
                                 text.contains(QLatin1Char('M'), Qt::CaseInsensitive);
            const bool hasDate = date >= 1.0 || !hasTime;
            writeNumber(cell, date,
                        hasDate && hasTime                 ? QStringLiteral("m/d/yyyy h:mm")
                        : hasDate                          ? QStringLiteral("m/d/yyyy")
                        : text.count(QLatin1Char(':')) > 1 ? QStringLiteral("h:mm:ss")
                                                           : QStringLiteral("h:mm"));
            return;
        }
    }
    // Everything else that fails the shape test or both conversions stays text.
    cell.kind = Kind::Text;
    cell.text = text;
}

void WorkbookWriter::setCellVariant(int row, int col, const vb::Variant& value) {
    switch (value.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            setCellValue(row, col, QString());
            return;
        case vb::VarType::String:
            setCellValue(row, col, value.toString());
            return;
        // Written directly, leaving the cell's format untouched.
        case vb::VarType::Boolean: {
            Cell& cell = cellAt(row, col);
            cell.kind = Kind::Boolean;
            cell.number = value.toBool() ? 1 : 0;
            return;
        }
        case vb::VarType::Date: {
            const double date = value.dateValue();
            // The time part is the fraction lost when truncating to an integer. 0.5 gives "h:mm",
            // 45000.25 gives "m/d/yyyy h:mm" and 45000 gives "m/d/yyyy".
            const bool hasTime = date != static_cast<double>(static_cast<qint64>(date));
            writeNumber(cellAt(row, col), date,
                        date < 1.0 && hasTime ? QStringLiteral("h:mm")
                        : hasTime             ? QStringLiteral("m/d/yyyy h:mm")
                                              : QStringLiteral("m/d/yyyy"));
            return;
        }
        default:
            writeNumber(cellAt(row, col), value.toDouble(), QString());
    }
}

void WorkbookWriter::setCellColor(int row, int col, qint32 color) {
    // Only the low 24 bits are kept, low byte red. save turns 0x0000FF into the ARGB text
    // "FFFF0000".
    restyle(cellAt(row, col), [color](Style& s) { s.fill = color & 0xFFFFFF; });
}

void WorkbookWriter::setRangeBorders(int firstRow, int lastRow, int lastCol, int lineStyle) {
    // The range always starts at column 1. A line style without a name becomes xlLineStyleNone.
    restyleRange(firstRow, lastRow, 1, lastCol, [lineStyle](Style& s) {
        s.border = borderStyleName(lineStyle) ? lineStyle : xlLineStyleNone;
    });
}

void WorkbookWriter::setRangeAlignment(int firstRow, int lastRow, int lastCol) {
    restyleRange(firstRow, lastRow, 1, lastCol, [](Style& s) { s.aligned = true; });
}

// Covers rows and columns from 1 up to the given bounds.
void WorkbookWriter::setRangeNumberFormat(int lastRow, int lastCol, const QString& format) {
    restyleRange(1, lastRow, 1, lastCol, [&](Style& s) { s.numberFormat = format; });
}

// checkCell validates the column. The column's format is updated so cells created later inherit
// it, and each existing cell in that column is restyled on its own.
void WorkbookWriter::setColumnNumberFormat(int col, const QString& format) {
    checkCell(1, col);
    Column& column = columns_[col];
    Style style = styleOf(column.style);
    style.numberFormat = format;
    column.style = styleIndex(style);
    for (auto& [r, row] : rows_) {
        auto it = row.cells.find(col);
        if (it != row.cells.end()) {
            restyle(it->second, [&](Style& s) { s.numberFormat = format; });
        }
    }
}

void WorkbookWriter::setColumnWidth(int col, double width) {
    // Only columns A to Z are accepted, with widths from 0 to 255 inclusive; the width is stored
    // as custom.
    if (col < 1 || col > 26) {
        throw SheetError("column " + std::to_string(col) + " cannot be addressed by a letter");
    }
    if (width < 0 || width > 255) {
        throw SheetError("a column width must lie between 0 and 255");
    }
    columns_[col].width = width;
}

void WorkbookWriter::setRowsBold(int firstRow, int lastRow) {
    // Both rows are checked before the loop; when firstRow exceeds lastRow nothing changes.
    checkCell(firstRow, 1);
    checkCell(lastRow, 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        Row& row = rows_[r];
        Style style = styleOf(row.style);
        style.bold = true;
        // The row format turns bold so that cells created later in the row inherit bold through
        // cellAt; the existing cells are restyled below.
        row.style = styleIndex(style);
        for (auto& [c, cell] : row.cells) {
            restyle(cell, [](Style& s) { s.bold = true; });
        }
    }
}

void WorkbookWriter::setRowValues(int row, const std::vector<vb::Variant>& values) {
    // values[0] goes to column 1.
    for (size_t c = 0; c < values.size(); ++c) {
        setCellVariant(row, static_cast<int>(c) + 1, values[c]);
    }
}

void WorkbookWriter::setRangeValues(int firstRow,
                                    const std::vector<std::vector<vb::Variant>>& values) {
    // values[0] fills row firstRow, each further vector the next row.
    for (size_t r = 0; r < values.size(); ++r) {
        setRowValues(firstRow + static_cast<int>(r), values[r]);
    }
}

// A non-positive lastRow changes nothing. Landscape is only ever switched on across calls, never
// back off. The fit becomes one page both ways.
void WorkbookWriter::pageSetupFitPage(int lastRow, int firstCol, int lastCol, bool landscape) {
    if (lastRow <= 0) {
        return;
    }
    page_.printArea = {lastRow, {firstCol, lastCol}};
    page_.margins = true;
    page_.landscape = page_.landscape || landscape;
    page_.fit = PageSetup::Fit::OnePage;
}

// gridlines is always replaced by the argument. A titleRows of 0 keeps an earlier value. Without
// fitWidth the earlier fit is kept.
void WorkbookWriter::pageSetupTable(int lastRow, int firstCol, int lastCol, bool landscape,
                                    bool fitWidth, bool paperA3, int titleRows, bool gridlines) {
    if (lastRow <= 0) {
        return;
    }
    page_.printArea = {lastRow, {firstCol, lastCol}};
    page_.gridlines = gridlines;
    page_.landscape = page_.landscape || landscape;
    if (titleRows > 0) {
        page_.titleRows = titleRows;
    }
    page_.margins = true;
    page_.paperA3 = page_.paperA3 || paperA3;
    if (fitWidth) {
        page_.fit = PageSetup::Fit::OneWide;
    }
}

// Applied only in save, as the document's core title.
void WorkbookWriter::setTitle(const QString& title) {
    title_ = title;
}

// Looks up without creating anything. Numbers print with 15 significant digits, so 0.1+0.2 reads
// "0.3", and booleans read "1" or "0".
QString WorkbookWriter::cellText(int row, int col) const {
    auto r = rows_.find(row);
    if (r == rows_.end()) {
        return {};
    }
    auto c = r->second.cells.find(col);
    if (c == r->second.cells.end()) {
        return {};
    }
    switch (c->second.kind) {
        case Kind::Empty:
            return {};
        case Kind::Text:
            return c->second.text;
        default:
            return QString::number(c->second.number, 'g', 15);
    }
}

// Scans rows from the highest down. Rows holding only empty or merely formatted cells do not
// count, and 0 means no value at all.
int WorkbookWriter::lastRow() const {
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        for (const auto& [c, cell] : it->second.cells) {
            if (cell.kind != Kind::Empty) {
                return it->first;
            }
        }
    }
    return 0;
}

void WorkbookWriter::save(const QString& path) const {
    // The writer's package is left unchanged, so save can be called again after further changes.
    OoxmlPackage out = package_;

    // Styles: each format used becomes a cell format, built from its base format.
    pugi::xml_document styles = parse(package_.part("xl/styles.xml"), "xl/styles.xml");
    pugi::xml_node sheet = styles.first_child();
    // The child order of a style sheet, so that inserted elements land in place.
    static const std::vector<std::string> styleOrder = {
        "numFmts",    "fonts", "fills",       "borders", "cellStyleXfs", "cellXfs",
        "cellStyles", "dxfs",  "tableStyles", "colors",  "extLst"};
    // Each section exists after this; an empty numFmts is removed again below.
    pugi::xml_node numFmts = orderedChild(sheet, "numFmts", styleOrder);
    pugi::xml_node fonts = orderedChild(sheet, "fonts", styleOrder);
    pugi::xml_node fills = orderedChild(sheet, "fills", styleOrder);
    pugi::xml_node borders = orderedChild(sheet, "borders", styleOrder);
    pugi::xml_node cellXfs = orderedChild(sheet, "cellXfs", styleOrder);
    // The index-th child of that name, or a null node if there are fewer.
    const auto nth = [](pugi::xml_node parent, const char* name, int index) {
        int i = 0;
        for (pugi::xml_node n : parent.children(name)) {
            if (i++ == index) {
                return n;
            }
        }
        return pugi::xml_node();
    };
    const auto count = [](pugi::xml_node parent, const char* name) {
        int n = 0;
        for (pugi::xml_node c = parent.child(name); c; c = c.next_sibling(name)) {
            ++n;
        }
        return n;
    };
    // A style sheet without fonts gets one, so fontId 0 resolves when fonts are copied.
    if (!fonts.child("font")) {
        fonts.append_child("font").append_child("sz").append_attribute("val") = 11;
    }
    // Likewise one xf, so base index 0 always exists for the clamp below.
    if (!cellXfs.child("xf")) {
        pugi::xml_node xf = cellXfs.append_child("xf");
        xf.append_attribute("numFmtId") = 0;
        xf.append_attribute("fontId") = 0;
        xf.append_attribute("fillId") = 0;
        xf.append_attribute("borderId") = 0;
    }
    // New custom ids start at 164 or above the highest id already present. An existing format code
    // is reused when its text matches exactly.
    int nextFormatId = 164;
    std::map<QString, int> customFormats;
    for (pugi::xml_node f : numFmts.children("numFmt")) {
        const int id = f.attribute("numFmtId").as_int();
        nextFormatId = std::max(nextFormatId, id + 1);
        customFormats[QString::fromUtf8(f.attribute("formatCode").as_string())] = id;
    }
    int xfCount = count(cellXfs, "xf");
    std::vector<int> xfOf(styles_.size());
    for (size_t i = 0; i < styles_.size(); ++i) {
        const Style& s = styles_[i];
        // The base is clamped to the existing xfs. A style equal to Style::of(s.base) reuses that
        // xf unchanged and appends nothing.
        const int base = std::clamp(s.base, 0, xfCount - 1);
        if (s == Style::of(s.base)) {
            xfOf[i] = base;
            continue;
        }
        // Each other distinct style appends its own copy of the base xf and changes only what it
        // sets.
        pugi::xml_node xf = cellXfs.append_copy(nth(cellXfs, "xf", base));
        if (s.bold) {
            // The xf's font is copied with b added, and fontId points at the new last font.
            pugi::xml_node font =
                fonts.append_copy(nth(fonts, "font", xf.attribute("fontId").as_int()));
            if (!font.child("b")) {
                font.prepend_child("b");
            }
            setAttr(xf, "fontId", count(fonts, "font") - 1);
            setAttr(xf, "applyFont", "1");
        }
        if (s.fill) {
            pugi::xml_node pattern = fills.append_child("fill").append_child("patternFill");
            pattern.append_attribute("patternType") = "solid";
            const qint32 c = *s.fill;
            // Low byte first gives the red, green, blue order after the alpha "FF".
            const QString argb = QStringLiteral("FF%1%2%3")
                                     .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                                     .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                     .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
                                     .toUpper();
            pattern.append_child("fgColor").append_attribute("rgb") = argb.toUtf8().constData();
            pattern.append_child("bgColor").append_attribute("indexed") = 64;
            setAttr(xf, "fillId", count(fills, "fill") - 1);
            setAttr(xf, "applyFill", "1");
        }
        // Every border in a changed style appends a new border entry. Its four edges carry a line
        // only when the style has a name; otherwise they stay empty.
        if (s.border != 0) {
            pugi::xml_node border = borders.append_child("border");
            const char* styleName = borderStyleName(s.border);
            for (const char* side : {"left", "right", "top", "bottom"}) {
                pugi::xml_node edge = border.append_child(side);
                if (styleName) {
                    edge.append_attribute("style") = styleName;
                    edge.append_child("color").append_attribute("indexed") = 64;
                }
            }
            border.append_child("diagonal");
            setAttr(xf, "borderId", count(borders, "border") - 1);
            setAttr(xf, "applyBorder", "1");
        }
        if (s.aligned) {
            // An existing alignment is replaced. It is prepended because alignment is the first
            // child of an xf.
            xf.remove_child("alignment");
            pugi::xml_node alignment = xf.prepend_child("alignment");
            alignment.append_attribute("horizontal") = "general";
            alignment.append_attribute("vertical") = "top";
            alignment.append_attribute("wrapText") = "1";
            alignment.append_attribute("shrinkToFit") = "0";
            setAttr(xf, "applyAlignment", "1");
        }
        if (!s.numberFormat.isEmpty()) {
            int id = builtinFormatId(s.numberFormat);
            if (id < 0) {
                auto [it, added] = customFormats.try_emplace(s.numberFormat, nextFormatId);
                if (added) {
                    pugi::xml_node f = numFmts.append_child("numFmt");
                    f.append_attribute("numFmtId") = nextFormatId++;
                    f.append_attribute("formatCode") = s.numberFormat.toUtf8().constData();
                }
                id = it->second;
            }
            setAttr(xf, "numFmtId", id);
            setAttr(xf, "applyNumberFormat", "1");
        }
        if (s.quotePrefix) {
            setAttr(xf, "quotePrefix", "1");
        }
        // The new xf's number is the running count, matching the order in which xfs are appended.
        xfOf[i] = xfCount++;
    }
    // Counts are rewritten because entries were appended. numFmts goes when empty, since
    // orderedChild may have created it.
    setAttr(numFmts, "count", count(numFmts, "numFmt"));
    if (!numFmts.child("numFmt")) {
        sheet.remove_child(numFmts);
    }
    setAttr(fonts, "count", count(fonts, "font"));
    setAttr(fills, "count", count(fills, "fill"));
    setAttr(borders, "count", count(borders, "border"));
    setAttr(cellXfs, "count", xfCount);
    out.setPart("xl/styles.xml", serialize(styles));
    // Turns a styles_ index into the xf number written to the sheet; -1 gives no bytes.
    const auto xfText = [&](int style) {
        return style < 0 ? QByteArray() : QByteArray::number(xfOf[static_cast<size_t>(style)]);
    };

    // The sheet: columns and cells written out, the page set-up applied to its elements.
    pugi::xml_document doc = parse(package_.part(sheetPart_), sheetPart_);
    pugi::xml_node ws = doc.first_child();
    // The template's dimension and cols are removed: cols is rebuilt from columns_ and no
    // dimension is written.
    ws.remove_child("dimension");
    ws.remove_child("cols");
    pugi::xml_node sheetData = orderedChild(ws, "sheetData", worksheetOrder());
    sheetData.remove_children();
    // The cells are written as text in place of this marker, which is faster than nodes.
    const std::string placeholder = "<sheetData>vesk-sheet-data</sheetData>";
    sheetData.text() = "vesk-sheet-data";
    if (page_.fit != PageSetup::Fit::Untouched) {
        setAttr(child(orderedChild(ws, "sheetPr", worksheetOrder()), "pageSetUpPr"), "fitToPage",
                "1");
    }
    if (page_.gridlines) {
        setAttr(orderedChild(ws, "printOptions", worksheetOrder()), "gridLines",
                *page_.gridlines ? "1" : "0");
    }
    if (page_.margins) {
        pugi::xml_node margins = orderedChild(ws, "pageMargins", worksheetOrder());
        // All six margins become 28 points, about 0.389 inches.
        for (const char* side : {"left", "right", "top", "bottom", "header", "footer"}) {
            setAttr(margins, side, kMarginInches);
        }
    }
    // pageSetup is touched only when something sets orientation, paper or fit.
    if (page_.landscape || page_.paperA3 || page_.fit != PageSetup::Fit::Untouched) {
        pugi::xml_node setup = orderedChild(ws, "pageSetup", worksheetOrder());
        if (page_.landscape) {
            setAttr(setup, "orientation", "landscape");
        }
        if (page_.paperA3) {
            setAttr(setup, "paperSize", "8");
        }
        if (page_.fit != PageSetup::Fit::Untouched) {
            setAttr(setup, "fitToWidth", "1");
            // A height of 0 pages leaves the height free, so OneWide fits the width only.
            setAttr(setup, "fitToHeight", page_.fit == PageSetup::Fit::OnePage ? "1" : "0");
        }
    }
    std::ostringstream sheetText;
    doc.save(sheetText, "", pugi::format_raw);
    std::string xml = sheetText.str();
    const size_t at = xml.find(placeholder);
    if (at == std::string::npos) {
        throw PackageError("the sheet cannot be written");
    }

    QByteArray body;
    // A size guess of 256 bytes per row plus 1 KB, reserved ahead of time.
    body.reserve(static_cast<qsizetype>(rows_.size()) * 256 + 1024);
    if (!columns_.empty()) {
        body.append("<cols>");
        // Neighbouring columns with equal width and format merge: columns 2, 3 and 4 at width 12
        // in one format give min="2" max="4".
        for (auto it = columns_.begin(); it != columns_.end();) {
            // Neighbouring columns alike are written as one range.
            auto end = std::next(it);
            int last = it->first;
            while (end != columns_.end() && end->first == last + 1 &&
                   end->second.width == it->second.width && end->second.style == it->second.style) {
                last = end->first;
                ++end;
            }
            body.append("<col min=\"")
                .append(QByteArray::number(it->first))
                .append("\" max=\"")
                .append(QByteArray::number(last))
                .append('"');
            if (it->second.width) {
                body.append(" width=\"")
                    .append(QByteArray::number(*it->second.width, 'g', 10))
                    .append("\" customWidth=\"1\"");
            } else {
                // A column kept only for its format gets this width without customWidth.
                body.append(" width=\"9.140625\"");
            }
            if (it->second.style >= 0) {
                body.append(" style=\"").append(xfText(it->second.style)).append('"');
            }
            body.append("/>");
            it = end;
        }
        body.append("</cols>");
    }
    body.append("<sheetData>");
    for (const auto& [r, row] : rows_) {
        const QByteArray rowNumber = QByteArray::number(r);
        body.append("<row r=\"").append(rowNumber).append('"');
        for (const auto& [name, value] : row.attributes) {
            // The template's s and customFormat are dropped when the row has its own format, which
            // is written after them, so the attributes are not doubled.
            if (row.style >= 0 && (name == "s" || name == "customFormat")) {
                continue;
            }
            body.append(' ').append(name.c_str()).append("=\"");
            appendEscaped(body, QString::fromStdString(value));
            body.append('"');
        }
        if (row.style >= 0) {
            body.append(" s=\"").append(xfText(row.style)).append("\" customFormat=\"1\"");
        }
        body.append('>');
        // Cells come out in column order, since the map is ordered.
        for (const auto& [c, cell] : row.cells) {
            body.append("<c r=\"")
                .append(columnLetters(c).toLatin1())
                .append(rowNumber)
                .append('"');
            if (cell.style >= 0) {
                body.append(" s=\"").append(xfText(cell.style)).append('"');
            }
            switch (cell.kind) {
                case Kind::Empty:
                    body.append("/>");
                    break;
                case Kind::Text:
                    // Text is always written as an inline string and never as a shared string.
                    // preserve keeps leading and trailing blanks.
                    body.append(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
                    appendEscaped(body, cell.text);
                    body.append("</t></is></c>");
                    break;
                case Kind::Boolean:
                    body.append(" t=\"b\"><v>")
                        .append(cell.number != 0 ? "1" : "0")
                        .append("</v></c>");
                    break;
                case Kind::Number:
                    // Seventeen significant digits let a double read back to the same value.
                    body.append("><v>")
                        .append(QByteArray::number(cell.number, 'g', 17))
                        .append("</v></c>");
                    break;
            }
        }
        body.append("</row>");
    }
    body.append("</sheetData>");
    // The part is rebuilt as the bytes before the marker, the body, then the bytes after it.
    QByteArray sheetBytes(xml.data(), static_cast<qsizetype>(at));
    sheetBytes.append(body);
    sheetBytes.append(xml.data() + at + placeholder.size(),
                      static_cast<qsizetype>(xml.size() - at - placeholder.size()));
    out.setPart(sheetPart_, std::move(sheetBytes));

    // Print area and title rows as the workbook's names of this sheet.
    if (page_.printArea || page_.titleRows > 0) {
        pugi::xml_document workbook = parse(package_.part(workbookPart_), workbookPart_);
        pugi::xml_node wb = workbook.first_child();
        static const std::vector<std::string> workbookOrder = {
            "fileVersion",    "fileSharing",
            "workbookPr",     "workbookProtection",
            "bookViews",      "sheets",
            "functionGroups", "externalReferences",
            "definedNames",   "calcPr",
            "oleSize",        "customWorkbookViews",
            "pivotCaches",    "smartTagPr",
            "smartTagTypes",  "webPublishing",
            "fileRecoveryPr", "webPublishObjects",
            "extLst"};
        pugi::xml_node names = orderedChild(wb, "definedNames", workbookOrder);
        // The sheet name is quoted, with inner apostrophes doubled: Q'1 becomes 'Q''1'.
        const QString quoted =
            QLatin1Char('\'') +
            QString(sheetName_).replace(QLatin1Char('\''), QStringLiteral("''")) +
            QLatin1Char('\'');
        // Removes any definedName of this name scoped to this sheet's index, then appends one.
        // Global names and those of other sheets stay.
        const auto define = [&](const char* name, const QString& value) {
            for (pugi::xml_node n = names.child("definedName"); n;) {
                pugi::xml_node next = n.next_sibling("definedName");
                if (std::string(n.attribute("name").as_string()) == name &&
                    n.attribute("localSheetId").as_int(-1) == sheetIndex_) {
                    names.remove_child(n);
                }
                n = next;
            }
            pugi::xml_node n = names.append_child("definedName");
            n.append_attribute("name") = name;
            n.append_attribute("localSheetId") = sheetIndex_;
            n.text() = value.toUtf8().constData();
        };
        if (page_.printArea) {
            const auto& [last, cols] = *page_.printArea;
            // For lastRow 40 and columns {2, 5} on Sheet1 this gives 'Sheet1'!$B$1:$E$40; column
            // numbers below 1 become A.
            define("_xlnm.Print_Area", QStringLiteral("%1!$%2$1:$%3$%4")
                                           .arg(quoted, columnLetters(std::max(cols.first, 1)),
                                                columnLetters(std::max(cols.second, 1)))
                                           .arg(last));
        }
        if (page_.titleRows > 0) {
            // Two title rows give 'Sheet1'!$1:$2.
            define("_xlnm.Print_Titles",
                   QStringLiteral("%1!$1:$%2").arg(quoted).arg(page_.titleRows));
        }
        out.setPart(workbookPart_, serialize(workbook));
    }

    // The title in the document properties.
    if (title_) {
        const std::string corePart = "docProps/core.xml";
        // A missing core part is created, with a content-type override and a root relationship
        // under a fixed id; only the core part's existence is checked.
        if (!out.has(corePart)) {
            out.setPart(
                corePart,
                R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
                R"(xmlns:dc="http://purl.org/dc/elements/1.1/"/>)");
            pugi::xml_document types =
                parse(out.part("[Content_Types].xml"), "[Content_Types].xml");
            pugi::xml_node o = types.first_child().append_child("Override");
            o.append_attribute("PartName") = "/docProps/core.xml";
            o.append_attribute("ContentType") =
                "application/vnd.openxmlformats-package.core-properties+xml";
            out.setPart("[Content_Types].xml", serialize(types));
            pugi::xml_document rels = parse(out.part("_rels/.rels"), "_rels/.rels");
            pugi::xml_node rel = rels.first_child().append_child("Relationship");
            rel.append_attribute("Id") = "rIdVeskCore";
            rel.append_attribute("Type") =
                "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                "core-properties";
            rel.append_attribute("Target") = "docProps/core.xml";
            out.setPart("_rels/.rels", serialize(rels));
        }
        pugi::xml_document core = parse(out.part(corePart), corePart);
        pugi::xml_node props = core.first_child();
        // Declares the dc prefix if absent, so dc:title is bound to a namespace.
        if (!props.attribute("xmlns:dc")) {
            props.append_attribute("xmlns:dc") = "http://purl.org/dc/elements/1.1/";
        }
        // dc:title is found or appended at the end, and its text replaced.
        child(props, "dc:title").text() = xmlSafeText(*title_).toUtf8().constData();
        out.setPart(corePart, serialize(core));
    }
    out.write(path);
}

}  // namespace office
