#pragma once

namespace refdata {
struct ReferenceModel;
}

// The reference data the benchmarks share.
namespace bench {

// Gives `model` the resources 1 to `count`, named "Resource 1" and so on, of the resource
// types 0 to 3 in turn, all defined and active, and the full table of appointment types
// (none named yet).
void defineResources(refdata::ReferenceModel& model, int count);

}  // namespace bench
