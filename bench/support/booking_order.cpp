#include "support/booking_order.h"

#include <algorithm>
#include <random>
#include <utility>

#include "support/fixture_database.h"

namespace bench {

void writeInBookingOrder(sqlite3* handle, const std::vector<PlannedAppointment>& rows,
                         unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> ahead(0.0, kBookedAheadDays);
    // (moment of booking, row): rows booked at the same moment keep their order.
    std::vector<std::pair<double, size_t>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].begin - ahead(random), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    AppointmentWriter writer(handle);
    for (const auto& [booked, i] : order) {
        const PlannedAppointment& row = rows[i];
        writer.add(row.begin, row.end, row.person, row.resources, row.status, nullptr, 0, booked);
    }
}

}  // namespace bench
