/*
 * Works out each person's cell text once and packs all the texts into chars_, with ends_[k]
 * marking where the text of person number k ends. The two halves of the persons are built by
 * RunInTwoThreads into separate vectors; the second half is then appended and its ends shifted.
 * text() slices the block by the row's person number.
 */
#include "views/overview/year_person_texts.h"

#include "core/program_preferences.h"
#include "platform/vb/variant.h"
#include "views/overview/two_threads.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/person_cell_cache.h"

namespace overview {

YearPersonTexts::YearPersonTexts(const YearAppointments& appointments)
    : appointments_(appointments) {
    // With persons off no texts are built, and text() reads the appointment's name instead.
    if (core::gPatsDisabled) {
        return;
    }
    // The texts of the first half of the persons on this thread, those of the second on
    // another; the persons' fields are only read meanwhile.
    const std::vector<qint32>& ids = appointments.persons;
    // With 5 persons, middle is 2: this thread builds persons 0 and 1, the other 2 to 4.
    const size_t middle = ids.size() / 2;
    std::vector<char16_t> secondChars;
    std::vector<size_t> secondEnds;
    RunInTwoThreads([&](int half) {
        std::vector<char16_t>& chars = half == 0 ? chars_ : secondChars;
        std::vector<size_t>& ends = half == 0 ? ends_ : secondEnds;
        for (size_t i = half == 0 ? 0 : middle; i < (half == 0 ? middle : ids.size()); ++i) {
            const qint32 id = ids[i];
            const timeslot::PersonFields kept = timeslot::gPersonCellCache.fieldsOf(id);
            const auto fields = [id, &kept](timeslot::PersonField field) {
                return field == timeslot::PersonField::Patient_id ? vb::Variant::fromLong(id)
                                                                  : kept(field);
            };
            const QString text = timeslot::GetPersCellText(fields, 1);
            chars.insert(chars.end(), text.utf16(), text.utf16() + text.size());
            ends.push_back(chars.size());
        }
    });
    const size_t firstChars = chars_.size();
    chars_.insert(chars_.end(), secondChars.begin(), secondChars.end());
    for (const size_t end : secondEnds) {
        // If the first half holds 10 characters, a second-half end of 4 becomes 14.
        ends_.push_back(firstChars + end);
    }
}

QStringView YearPersonTexts::text(const YearAppointment& row) const {
    // With persons off the text is the appointment's own name.
    if (core::gPatsDisabled) {
        return row.personId < 1 ? QStringView() : QStringView(appointments_.texts.text(row.name));
    }
    if (row.person < 0) {
        return QStringView();
    }
    const auto person = static_cast<size_t>(row.person);
    // Person 0 starts at 0, any other where the previous person's text ends.
    const size_t begin = person == 0 ? 0 : ends_[person - 1];
    return QStringView(chars_.data() + begin, static_cast<qsizetype>(ends_[person] - begin));
}

}  // namespace overview
