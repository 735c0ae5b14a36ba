#pragma once

#include <QStringView>
#include <vector>

#include "views/overview/year_plan_rows.h"

namespace overview {

// The person part of the lines of a year plan (the person's cell text without details) of
// each person of the rows, worked out once per person; the fields come from
// timeslot::gPersonCellCache. With persons off, the appointment's own name. The texts lie
// one after the other in one block: the lines of a year look them up in the order of
// their appointments, and tens of thousands of texts apart would each be a look far away.
class YearPersonTexts {
  public:
    explicit YearPersonTexts(const YearAppointments& appointments);
    // "" for a row without a person. Valid while the object and `appointments` live.
    QStringView text(const YearAppointment& row) const;

  private:
    const YearAppointments& appointments_;
    std::vector<char16_t> chars_;  // the texts, by the number of the person
    std::vector<size_t> ends_;     // where the text of each person ends in chars_
};

}  // namespace overview
