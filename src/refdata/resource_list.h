#pragma once

#include <QList>
#include <QString>
#include <array>

#include "platform/vb/variant.h"
#include "refdata/reference_model.h"

// The resource list: the text in Termine.Resources and Pages.Resources that names the
// resources and services of an appointment or the columns of a page. Each item is a
// letter, an id and ";" ("D3;D12;U7;"). "D" is a resource by id (its kind comes from the
// resource), "R", "M" and "G" a room, an assistant and a device by kind alone, "U" a
// service by id; any other letter is ignored. Text after the last ";" is ignored, an
// empty item (";;") is still an entry, and a list holds at most 101 items.
namespace refdata {

// The columns of an entry of gResList.
enum ResListColumn : int {
    kResKind = 0,  // 0..3 the resource kind, 100 a service, 0 for an ignored letter
    kResId = 1,    // the item's id (0 when it has no number)
    kResMark = 2,  // kInvalidEntry when the entry names nothing usable, else 0
};

inline constexpr qint16 kServiceKind = 100;
inline constexpr qint16 kInvalidEntry = 255;
inline constexpr int kResListSize = 101;

using ResListEntry = std::array<qint16, 3>;
using ResList = std::array<ResListEntry, kResListSize>;

// The result of the last parse, shared by the whole program: every parse clears it, so
// a caller reads its entries right after its own call.
extern ResList gResList;

// Parses a resource list into gResList against gResources and gMethods and returns the
// number of the last entry, -1 for an empty list or one without ";". A "D" entry is
// marked invalid when its id is negative, above gResourceMax or not Defined; a "U" entry
// when its id is above gMethodMax or not Defined. An id has at most three characters
// after its letter; a longer one ("D1234;") marks its entry invalid with id -1, so it is
// never read as another item. A list of more than 101 items, an id beyond 16 bits
// ("R9e9;"), or a "U" id that cannot index gMethods, stops the parse and is told
// (TellUnreadableList, unreadable_lists.h: once per user action, naming the appointment
// TerminId, 0 for a page's list); the number of the entry that failed (at most 100) is
// returned, the entries before it are complete and the failed one is marked invalid.
// A database Null counts as the empty list.
qint16 GetResFromString(const vb::Variant& Resources, qint32 TerminId = 0);

// Whether the last parse stopped at an item it could not read (the list is cut there).
bool LastResListUnreadable();

// Where the last parse stopped: the list's text from the item it could not read on
// ("G9D9;" of "D2;G9D9;"), and the entry of that item, which names nothing (-1 where the
// item has none: the 102nd of a list). An empty rest where the list was read whole.
struct ResListCut {
    QString rest;
    qint16 entry = -1;
};
ResListCut LastResListCut();

// The error's text of the item at which GetResFromString would stop reading `text`, ""
// for a list it reads whole. Tells nothing and leaves gResList as it is.
QString UnreadableListError(const QString& text);

// The resources a list names by its entries' letters and ids alone, each once, in the
// list's order: "D2;", a room, assistant or device by kind ("R2;", "M2;", "G2;") and an
// item of any other letter, whose entry the parse gives the kind of a practitioner ("K2;";
// an empty item names id 0). Services and ids below 0 or of more than three characters
// are left out. It reads the items that GetResFromString reads: where that parse fails on
// an item (an id beyond 16 bits, as in "R9e9;" or "D2;G9D9;", or a service id below 0)
// the list ends, and only the items before it count. Unlike GetResFromString it reads no
// reference data, asks nothing and raises nothing: the write's re-check, which holds the
// database's write lock, judges by what the rows name, whatever this workstation has
// loaded, and reads each list as far as the collision display does.
QList<int> ResourceIdsNamedIn(const QString& text);

// The parser of the page editor: checks against the given arrays instead of the
// program's ones. The id is all of the text after the letter; ids of 255 or more are not
// tested ("D" gives kind 0, "U" kind 100, neither marked); a "U" entry needs both Active
// and Defined. Null or an empty text gives -1.
qint16 GetResFromTestString(const vb::Variant& Resources, const QList<ResourceRec>& ResourceArray,
                            const QList<MethodRec>& MethodArray);

// What GetResNames names.
enum ResNamesWhich : qint16 {
    kNamesPractitioners = -1,  // the names of kind-0 resources, separated by blanks
    kNamesAll = 0,             // resources and services, each as " [name]"
    kNamesResources = 1,       // resources only
    kNamesServices = 2,        // services only
};

// Names the entries 0 to LastIndex of the last parse, each resource and service as
// " [name]" (trimmed at the ends), or the practitioners' names for kNamesPractitioners.
// ColorId receives the colour id of the last named entry that has a valid colour, -1
// when none has. Ids outside the arrays, and service slots without a
// name (a deleted service), are skipped.
QString GetResNames(qint16 LastIndex, qint16 Which, qint16& ColorId);

// The lowest resource id whose Marked flag is set; -1 when none is.
qint16 GetFirstMarkedResource();

}  // namespace refdata
