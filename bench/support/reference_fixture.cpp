/*
 * Fills a reference model with `count` numbered resources and sizes its status table to the fixed
 * maximum.
 */
#include "support/reference_fixture.h"

#include <QString>

#include "refdata/reference_model.h"

namespace bench {

void defineResources(refdata::ReferenceModel& model, int count) {
    // Slot 0 stays unused, so resource r sits at gResources[r].
    model.gResources.resize(count + 1);
    for (int r = 1; r <= count; ++r) {
        refdata::ResourceRec& resource = model.gResources[r];
        resource.Name = QStringLiteral("Resource %1").arg(r);
        // Starting at resource 1, the types run 1, 2, 3, 0 in turn.
        resource.Type = static_cast<quint8>(r % 4);
        resource.Defined = refdata::kTrue;
        resource.Active = refdata::kTrue;
    }
    model.gResourceMax = count;
    model.gStatuses.resize(refdata::kStatusMax + 1);
    model.gStatusMax = refdata::kStatusMax;
}

}  // namespace bench
