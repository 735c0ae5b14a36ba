#pragma once

#include <memory>

#include "day_plan_fixture.h"
#include "platform/print/recording_surface.h"
#include "views/timeslot/time_slot_view_set.h"

// The day plan of DayPlanFixture with the views installed (so that the window can refill
// itself), English texts, the print preferences at their defaults and the output printer
// replaced by a recording A4 printer.
class PrintFixture : public DayPlanFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A small practice: the practitioner Adler (1) and the room "Raum 1" (2) on page 0 from
    // 08:00 to 12:00, the services Massage (7, "MA") and Fango (8, "FA"), the person word
    // "Patient" and the person Muster, Eva (10, with an e-mail address).
    void installPractice();

    // A day of `count` appointments of persons "Muster<i>", in 15-minute slots from 08:00
    // over resources 1 to 10, in one transaction.
    void addBusyDay(int count);

    // Runs Print_Parser on the recording printer and gives what it recorded.
    print::RecordingSurface printOnPrinter(int mode, bool gaps = false, int orientation = 0,
                                           int copies = 1);
    // Runs Print_Parser on a recording preview.
    print::RecordingSurface printOnPreview(int mode, bool gaps = false);

    std::shared_ptr<print::RecordingSurface> printer;
    timeslot::TimeSlotViewSet views;
};
