#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace overview {

// The distinct texts of a plan's rows (resource lists, notes, names): a year holds a few
// hundred of them a hundred thousand times, so each is converted once and the rows keep
// its number. Number 0 is the empty text, also for Null.
class PlanTexts {
  public:
    PlanTexts();
    // The number of a text given as UTF-8; a text not met before is kept.
    qint32 number(QByteArrayView utf8);
    const QString& text(qint32 number) const { return texts_[static_cast<size_t>(number)]; }
    qint32 size() const { return static_cast<qint32>(texts_.size()); }
    // Takes in the texts of `other`: gives the number here of each of its numbers.
    std::vector<qint32> adopt(const PlanTexts& other);

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const noexcept {
            return std::hash<std::string_view>{}(bytes);
        }
    };
    std::vector<QString> texts_;
    std::unordered_map<std::string, qint32, Hash, std::equal_to<>> numbers_;
};

}  // namespace overview
