/*
 * Turns Null values of the current recordset row into 0 or an empty note, and collects printable
 * names from refdata::gResList.
 */
#include "output/appointment_print_query.h"

#include "platform/db/recordset.h"
#include "platform/vb/conversions.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace output {

qint32 PrintLong(const db::Recordset& rs, const QString& field) {
    const vb::Variant value = rs.value(field);
    return value.isNull() ? 0 : vb::CLng(value);
}

QString PrintNote(const db::Recordset& rs) {
    const vb::Variant info = rs.value(QStringLiteral("Info"));
    return info.isNull() ? QString() : info.toString().trimmed();
}

PrintResources ParsedPrintResources(qint16 lastEntry, int columnResource) {
    PrintResources out;
    // Walks the entries up to lastEntry, bounded by kResListSize; a kind outside 0 to 3 that is
    // not kServiceKind adds no name.
    for (int i = 0; i <= lastEntry && i < refdata::kResListSize; ++i) {
        const refdata::ResListEntry& entry = refdata::gResList[i];
        const int kind = entry[refdata::kResKind];
        const int id = entry[refdata::kResId];
        if (entry[refdata::kResMark] == refdata::kInvalidEntry)
            continue;
        if (kind >= 0 && kind <= 3) {
            if (id < 0 || id >= refdata::gResources.size() || !refdata::gResources[id].Defined)
                continue;
            const refdata::ResourceRec& res = refdata::gResources[id];
            // A room that is the column's resource still goes into roomNames; with the default of
            // -1, every resource lands in otherResources.
            if (id != columnResource)
                out.otherResources << res.Name;
            if (kind == 1)
                out.roomNames << res.Name;
        } else if (kind == refdata::kServiceKind) {
            if (id < 0 || id >= refdata::gMethods.size() || !refdata::gMethods[id].Defined)
                continue;
            // Both service lists stay parallel, in list order.
            out.serviceShort << refdata::gMethods[id].kurz;
            out.serviceNames << refdata::gMethods[id].Name;
        }
    }
    return out;
}

}  // namespace output
