#pragma once

#include <QHash>
#include <QString>

#include "platform/vb/variant.h"

namespace persons {

// Formats dates of a long list with one format, each distinct value once: birth dates
// repeat over a register of many persons, and formatting is the costly part of a row.
class DateTextCache {
  public:
    explicit DateTextCache(QString format) : format_(std::move(format)) {}
    // The value formatted; "" for Null.
    QString text(const vb::Variant& value);

  private:
    QString format_;
    QHash<double, QString> texts_;
};

}  // namespace persons
