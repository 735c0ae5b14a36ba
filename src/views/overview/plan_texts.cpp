/*
 * Interns texts: each distinct UTF-8 byte sequence gets the next number and its QString is built
 * once, and later lookups of the same bytes return that number without converting again.
 */
#include "views/overview/plan_texts.h"

namespace overview {

PlanTexts::PlanTexts() {
    texts_.emplace_back();
}

qint32 PlanTexts::number(QByteArrayView utf8) {
    if (utf8.isEmpty()) {
        return 0;
    }
    const std::string_view bytes(utf8.data(), static_cast<size_t>(utf8.size()));
    const auto found = numbers_.find(bytes);
    if (found != numbers_.end()) {
        return found->second;
    }
    // The new number is the count before the push: with the empty text and two others kept, the
    // next text gets 3.
    const auto number = static_cast<qint32>(texts_.size());
    texts_.push_back(QString::fromUtf8(utf8));
    numbers_.emplace(bytes, number);
    return number;
}

std::vector<qint32> PlanTexts::adopt(const PlanTexts& other) {
    std::vector<qint32> numbers(other.texts_.size(), 0);
    for (const auto& [bytes, number] : other.numbers_) {
        numbers[static_cast<size_t>(number)] =
            this->number(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return numbers;
}

}  // namespace overview
