#include "refdata/resource_list.h"

#include <algorithm>

#include "platform/vb/val.h"
#include "platform/vb/vb_error.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/unreadable_lists.h"

namespace refdata {

ResList gResList{};

namespace {

// The most characters of an id after its letter that GetResFromString reads.
constexpr qsizetype kMaxIdChars = 3;

// What the two parsers do differently.
struct ParseRules {
    const QList<ResourceRec>& resources;
    int resourceMax;  // the highest id tested against `resources`
    const QList<MethodRec>& methods;
    int methodMax;
    bool pageEditor;  // the page editor's reading: whole id text, ids from 255 untested
    const char* procedureName;
};

[[noreturn]] void subscriptOutOfRange() {
    throw vb::VbError(vb::kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

qint16 kindOfLetter(QChar letter) {
    switch (letter.unicode()) {
        case 'R':
            return 1;
        case 'M':
            return 2;
        case 'G':
            return 3;
        case 'U':
            return kServiceKind;
        default:
            return 0;
    }
}

bool isItemLetter(QChar letter) {
    return letter == QLatin1Char('D') || letter == QLatin1Char('R') || letter == QLatin1Char('M') ||
           letter == QLatin1Char('G') || letter == QLatin1Char('U');
}

// Fills `entry` from one item (the text before its ";").
void parseItem(const QString& item, ResListEntry& entry, const ParseRules& rules) {
    const QChar letter = item.isEmpty() ? QChar() : item.at(0);
    const QString idText = item.mid(1);
    if (!rules.pageEditor && idText.size() > kMaxIdChars) {
        // An id of more than three characters names no item; reading only its first
        // digits would name another one.
        entry[kResKind] = kindOfLetter(letter);
        entry[kResId] = -1;
        entry[kResMark] = isItemLetter(letter) ? kInvalidEntry : 0;
        return;
    }
    const qint16 id = toInteger(vb::Val(idText));
    entry[kResId] = id;
    const bool untested = rules.pageEditor && id >= 255;
    switch (letter.unicode()) {
        case 'D':
            if (untested)
                break;
            if (id < 0 || id > rules.resourceMax || id >= rules.resources.size()) {
                entry[kResMark] = kInvalidEntry;
            } else {
                const ResourceRec& resource = rules.resources.at(id);
                entry[kResKind] = resource.Type;
                if (resource.Defined == kFalse)
                    entry[kResMark] = kInvalidEntry;
            }
            break;
        case 'R':
        case 'M':
        case 'G':
            entry[kResKind] = kindOfLetter(letter);
            break;
        case 'U':
            entry[kResKind] = kServiceKind;
            if (untested)
                break;
            if (id > rules.methodMax) {
                entry[kResMark] = kInvalidEntry;
            } else {
                if (id < 0 || id >= rules.methods.size())
                    subscriptOutOfRange();
                const MethodRec& method = rules.methods.at(id);
                const bool valid =
                    method.Defined != kFalse && (!rules.pageEditor || method.Active != kFalse);
                if (!valid)
                    entry[kResMark] = kInvalidEntry;
            }
            break;
        default:
            break;
    }
}

// How a parse ended: the number of its last entry and, when it stopped at an item it
// could not read, the error's text and where it stopped.
struct ParseEnd {
    qint16 last = -1;
    QString error;
    ResListCut cut;
};

ParseEnd parse(const QString& text, const ParseRules& rules, ResList& entries) {
    entries = ResList{};
    if (text.isEmpty())
        return {};
    int last = -1;
    qsizetype start = 0;
    qsizetype end = text.indexOf(QLatin1Char(';'), start);
    while (end >= 0) {
        ++last;
        try {
            if (last >= kResListSize)
                subscriptOutOfRange();
            parseItem(text.mid(start, end - start), entries[last], rules);
        } catch (const vb::VbError& error) {
            const int failed = std::min(last, kResListSize - 1);
            const bool hasEntry = last < kResListSize;
            if (hasEntry)
                entries[failed][kResMark] = kInvalidEntry;
            return {static_cast<qint16>(failed), error.text(),
                    ResListCut{text.mid(start), static_cast<qint16>(hasEntry ? failed : -1)}};
        }
        start = end + 1;
        end = text.indexOf(QLatin1Char(';'), start);
    }
    return {static_cast<qint16>(last), {}, {}};
}

ResListCut lastCut;

// Parses into gResList and tells a list that could not be read whole.
qint16 parseAndTell(const QString& text, const ParseRules& rules, qint32 terminId) {
    const ParseEnd end = parse(text, rules, gResList);
    lastCut = end.cut;
    if (!end.error.isEmpty())
        TellUnreadableList({text, end.error, QLatin1String(rules.procedureName), terminId});
    return end.last;
}

}  // namespace

namespace {

ParseRules programRules() {
    return ParseRules{gResources, gResourceMax, gMethods, gMethodMax, false, "GetResFromString"};
}

}  // namespace

qint16 GetResFromString(const vb::Variant& Resources, qint32 TerminId) {
    return parseAndTell(columnText(Resources), programRules(), TerminId);
}

bool LastResListUnreadable() {
    return !lastCut.rest.isEmpty();
}

ResListCut LastResListCut() {
    return lastCut;
}

QString UnreadableListError(const QString& text) {
    ResList entries;
    return parse(text, programRules(), entries).error;
}

QList<int> ResourceIdsNamedIn(const QString& text) {
    QList<int> ids;
    qsizetype start = 0;
    // As GetResFromString reads a list: only items ended by ";", at most kResListSize of
    // them, and none after an item whose id it cannot read.
    for (int item = 0; item < kResListSize; ++item) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            break;
        const QString entry = text.mid(start, end - start);
        start = end + 1;
        const QString idText = entry.mid(1);
        if (idText.size() > kMaxIdChars)
            continue;
        qint16 id = 0;
        try {
            id = toInteger(vb::Val(idText));
        } catch (const vb::VbError&) {
            break;  // a number beyond 16 bits ("R9e9;", "G9D9;"), whatever the letter
        }
        const QChar letter = entry.isEmpty() ? QChar() : entry.front();
        if (letter == QLatin1Char('U')) {
            if (id < 0)
                break;  // a service id that cannot index the services
            continue;
        }
        // Every other item names a resource by its id, as the views and the collision
        // display read its entry: an unknown letter's entry has the kind of a practitioner.
        if (id >= 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

qint16 GetResFromTestString(const vb::Variant& Resources, const QList<ResourceRec>& ResourceArray,
                            const QList<MethodRec>& MethodArray) {
    if (Resources.isNull()) {
        gResList = ResList{};
        lastCut = ResListCut{};
        return -1;
    }
    const ParseRules rules{ResourceArray, static_cast<int>(ResourceArray.size()) - 1,
                           MethodArray,   static_cast<int>(MethodArray.size()) - 1,
                           true,          "GetResFromTestString"};
    return parseAndTell(columnText(Resources), rules, 0);
}

QString GetResNames(qint16 LastIndex, qint16 Which, qint16& ColorId) {
    ColorId = -1;
    QString names;
    const int last = std::min<int>(LastIndex, kResListSize - 1);
    for (int i = 0; i <= last; ++i) {
        const qint16 kind = gResList[i][kResKind];
        const qint16 id = gResList[i][kResId];
        if (kind >= 0 && kind <= 3) {
            if (id < 0 || id > gResourceMax || id >= gResources.size())
                continue;
            const ResourceRec& resource = gResources.at(id);
            if (Which == kNamesAll || Which == kNamesResources) {
                names += QStringLiteral(" [") + resource.Name + QStringLiteral("]");
                if (IsValidColorID(resource.ColorId))
                    ColorId = static_cast<qint16>(resource.ColorId);
            } else if (Which == kNamesPractitioners && kind == 0) {
                names += resource.Name + QLatin1Char(' ');
            }
        } else if (kind == kServiceKind && (Which == kNamesAll || Which == kNamesServices)) {
            if (id < 0 || id > gMethodMax || id >= gMethods.size() || isEmptyMethodSlot(id))
                continue;
            const MethodRec& method = gMethods.at(id);
            names += QStringLiteral(" [") + method.Name + QStringLiteral("]");
            if (IsValidColorID(method.Farb_id))
                ColorId = method.Farb_id;
        }
    }
    return trimBlanks(names);
}

qint16 GetFirstMarkedResource() {
    if (gResourceMax < 0)
        return -1;
    const int last = std::min<int>(gResourceMax, gResources.size() - 1);
    for (int id = 0; id <= last; ++id) {
        if (gResources.at(id).Marked != kFalse)
            return static_cast<qint16>(id);
    }
    return -1;
}

}  // namespace refdata
