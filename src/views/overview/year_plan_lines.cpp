#include "views/overview/year_plan_lines.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/overview/two_threads.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_cell_text.h"

namespace overview {

namespace {

// The resources and services that a line appends (AppendResourcesAndServices), worked out
// once for each resource text: a year holds a few of them a hundred thousand times. The
// part depends on the resource text and, where no resource name stands before the
// services, on whether the line before them is longer than two characters.
class ResourceParts {
  public:
    struct Part {
        QString appended;
        timeslot::WeekServices services;
    };

    explicit ResourceParts(const PlanTexts& texts)
        : texts_(texts), parts_(2 * static_cast<size_t>(texts.size())) {}

    // Works out the parts of the resource text numbered `resources`.
    void prepare(qint32 resources) {
        for (const bool longText : {false, true}) {
            std::optional<Part>& part = parts_[index(resources, longText)];
            if (!part) {
                const QString before = longText ? QStringLiteral("...") : QString();
                QString probe = before;
                const qint16 last = refdata::GetResFromString(vb::Variant(texts_.text(resources)));
                const timeslot::WeekServices services =
                    timeslot::AppendResourcesAndServices(probe, last);
                part = Part{probe.mid(before.size()), services};
            }
        }
    }
    // The part of a resource text prepared before, after a line of `lineSize`.
    const Part& of(qint32 resources, qsizetype lineSize) const {
        return *parts_[index(resources, lineSize > 2)];
    }

  private:
    static size_t index(qint32 resources, bool longText) {
        return 2 * static_cast<size_t>(resources) + (longText ? 1 : 0);
    }

    const PlanTexts& texts_;
    std::vector<std::optional<Part>> parts_;  // by resource text, after a short or long line
};

// What the lines take from an appointment's type, by its id.
class TypeParts {
  public:
    struct Part {
        QString text;  // the name and the merge separator
        bool withoutPersons = false;
        qint32 colorId = 0;
    };

    TypeParts() {
        for (int type = 0; type <= std::max<int>(refdata::gStatusMax, 0); ++type) {
            const auto id = static_cast<qint16>(type);
            parts_.push_back(Part{timeslot::TypeText(id), timeslot::TypeWithoutPersons(id),
                                  timeslot::TypeColorId(id)});
        }
    }
    // `type` lies between 0 and the last appointment type.
    const Part& of(qint16 type) const { return parts_[static_cast<size_t>(type)]; }

  private:
    std::vector<Part> parts_;
};

// The texts of the begin times, each formatted once: by the minute, and the few that are
// not on a whole minute by their second.
class TimeTexts {
  public:
    TimeTexts() : minutes_(24 * 60) {}
    // Formats the time of `value`, whose seconds into its day are `seconds`.
    void prepare(vb::OleDate value, int seconds) {
        QString& text =
            seconds % 60 == 0 ? minutes_[static_cast<size_t>(seconds / 60)] : others_[seconds];
        if (text.isNull()) {
            text = TimeText(value);
        }
    }
    // The time of the seconds of a day, formatted before.
    const QString& of(int seconds) const {
        return seconds % 60 == 0 ? minutes_[static_cast<size_t>(seconds / 60)]
                                 : others_.at(seconds);
    }

  private:
    std::vector<QString> minutes_;  // by the minute of the day
    std::unordered_map<int, QString> others_;
};

// The line of an appointment, as parts that each stand for many lines.
struct Line {
    bool dayNote = false;
    char16_t marks[2] = {};  // "." and "*" where they stand
    int markCount = 0;
    const QString* type = nullptr;
    QStringView person;
    const QString* separator = nullptr;  // before the note, or none
    const QString* info = nullptr;
    const ResourceParts::Part* resources = nullptr;
    const QString* time = nullptr;  // shown on the first day of the appointment in the plan
    qsizetype size = 0;             // without the time
};

// The lines of the rows of a year, and the days they touch.
class Lines {
  public:
    Lines(const YearAppointments& year, const YearPersonTexts& persons, qint64 firstDay,
          qint64 days)
        : year_(year),
          persons_(persons),
          resources_(year.texts),
          separator_(timeslot::CellTextSeparator()),
          firstDay_(firstDay),
          days_(days) {}

    // Works out the parts of the lines that repeat: of each resource text and each begin
    // time of the rows.
    void prepare() {
        std::vector<bool> resourceTexts(static_cast<size_t>(year_.texts.size()), false);
        for (const YearAppointment& a : year_.rows) {
            resourceTexts[static_cast<size_t>(a.resources)] = true;
            times_.prepare(a.begin, a.beginSeconds);
        }
        for (qint32 text = 0; text < year_.texts.size(); ++text) {
            if (resourceTexts[static_cast<size_t>(text)]) {
                resources_.prepare(text);
            }
        }
    }

    // The first and last day of `a` in the plan (from 0); none when `last` is before `first`.
    void days(const YearAppointment& a, qint64& first, qint64& last) const {
        first = std::max<qint64>(0, a.beginDay - firstDay_);
        last = std::min<qint64>(days_ - 1, a.endDay - firstDay_);
    }

    // The line of `a`, prepared before (its time only when the appointment has days in the
    // plan).
    Line line(const YearAppointment& a, bool hasDays) const {
        Line line;
        line.dayNote = a.type == refdata::gDayNoteStatusId;
        const TypeParts::Part& type = types_.of(a.type);
        if (!line.dayNote) {
            if (a.basic) {
                line.marks[line.markCount++] = u'.';
            }
            if (a.personId < 1 && !type.withoutPersons) {
                line.marks[line.markCount++] = u'*';
            }
            line.type = &type.text;
            line.person = persons_.text(a);
            line.size = line.markCount + line.type->size() + line.person.size();
        }
        const QString& info = year_.texts.text(a.info);
        if (!info.isEmpty()) {
            if (line.size > 0) {
                line.separator = &separator_;
                line.size += separator_.size();
            }
            line.info = &info;
            line.size += info.size();
        }
        line.resources = &resources_.of(a.resources, line.size);
        line.size += line.resources->appended.size();

        if (!line.dayNote && hasDays) {
            line.time = &times_.of(a.beginSeconds);
        }
        return line;
    }

    // The colour of a line's cell.
    qint32 color(const YearAppointment& a, const Line& line) {
        const timeslot::WeekServices& services = line.resources->services;
        return colors_.firstValid(
            {a.colorId, types_.of(a.type).colorId, services.methodColorId, services.resColorId});
    }

  private:
    const YearAppointments& year_;
    const YearPersonTexts& persons_;
    ResourceParts resources_;
    const TypeParts types_;
    TimeTexts times_;
    timeslot::ColorIdValues colors_;
    const QString separator_;
    const qint64 firstDay_;
    const qint64 days_;
};

// Writes the characters of a text at `out` and moves it on.
void put(char16_t*& out, QStringView text) {
    if (!text.isEmpty()) {
        std::memcpy(out, text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
        out += text.size();
    }
}

// Writes a line (with its time on its first day) at `out`.
void put(char16_t*& out, const Line& line, bool withTime) {
    if (withTime) {
        put(out, *line.time);
        *out++ = u' ';
    }
    for (int m = 0; m < line.markCount; ++m) {
        *out++ = line.marks[m];
    }
    if (line.type != nullptr) {
        put(out, *line.type);
        put(out, line.person);
    }
    if (line.info != nullptr) {
        if (line.separator != nullptr) {
            put(out, *line.separator);
        }
        put(out, *line.info);
    }
    put(out, line.resources->appended);
}

}  // namespace

std::vector<YearDay> ComposeYearDays(const YearAppointments& year, const YearPersonTexts& persons,
                                     const std::vector<QString>& firstLines, qint64 firstDay) {
    const auto dayCount = static_cast<qint64>(firstLines.size());
    Lines lines(year, persons, firstDay, dayCount);
    lines.prepare();
    std::vector<YearDay> days(firstLines.size());
    // The days of the first half of the plan on this thread, those of the second on
    // another: each day's text made at its full length at once and written in place.
    const qint64 middle = dayCount / 2;
    const Lines& prepared = lines;
    RunInTwoThreads([&](int half) {
        const qint64 from = half == 0 ? 0 : middle;
        const qint64 to = half == 0 ? middle : dayCount;
        // Calls `write` with each row with days in the half (and its line), and each of
        // those days.
        const auto eachDay = [&](const auto& write) {
            for (size_t i = 0; i < year.rows.size(); ++i) {
                const YearAppointment& a = year.rows[i];
                qint64 first = 0;
                qint64 last = 0;
                prepared.days(a, first, last);
                if (first >= to) {
                    break;  // the rows come in the order of their begin
                }
                if (last < from) {
                    continue;
                }
                const Line line = prepared.line(a, true);
                for (qint64 d = std::max(first, from); d <= std::min(last, to - 1); ++d) {
                    write(i, line, d, d == first && line.time != nullptr);
                }
            }
        };
        // The length of each day's text: its first line, and each appointment's line after
        // a line break (none before the first line of a day whose own first line is empty).
        std::vector<qsizetype> sizes(static_cast<size_t>(to - from));
        for (qint64 d = from; d < to; ++d) {
            sizes[static_cast<size_t>(d - from)] = firstLines[static_cast<size_t>(d)].size();
        }
        eachDay([&](size_t i, const Line& line, qint64 d, bool withTime) {
            qsizetype& size = sizes[static_cast<size_t>(d - from)];
            size += (size > 0 ? 2 : 0) + line.size + (withTime ? line.time->size() + 1 : 0);
            days[static_cast<size_t>(d)].last = static_cast<qint32>(i);
        });
        std::vector<char16_t*> ends(static_cast<size_t>(to - from), nullptr);
        for (qint64 d = from; d < to; ++d) {
            YearDay& day = days[static_cast<size_t>(d)];
            if (day.last < 0) {
                day.text = firstLines[static_cast<size_t>(d)];
                continue;
            }
            day.text = QString(sizes[static_cast<size_t>(d - from)], Qt::Uninitialized);
            char16_t*& out = ends[static_cast<size_t>(d - from)];
            out = reinterpret_cast<char16_t*>(day.text.data());
            put(out, firstLines[static_cast<size_t>(d)]);
        }
        eachDay([&](size_t, const Line& line, qint64 d, bool withTime) {
            const YearDay& day = days[static_cast<size_t>(d)];
            char16_t*& out = ends[static_cast<size_t>(d - from)];
            if (out != reinterpret_cast<const char16_t*>(day.text.constData())) {
                *out++ = u'\r';
                *out++ = u'\n';
            }
            put(out, line, withTime);
        });
    });
    for (YearDay& day : days) {
        if (day.last >= 0) {
            const YearAppointment& a = year.rows[static_cast<size_t>(day.last)];
            day.color = lines.color(a, lines.line(a, true));
        }
    }
    return days;
}

}  // namespace overview
