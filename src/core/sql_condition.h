#pragma once

#include <QList>
#include <QString>

#include "platform/vb/variant.h"

namespace core {

// A Jet SQL condition that travels between procedures and windows together with the
// values of its "?" parameters, bound in order where the condition is used. Values that
// come from outside (typed names, search texts) stay in `params` and never enter `where`.
struct SqlCondition {
    QString where;
    QList<vb::Variant> params;

    bool isEmpty() const { return where.isEmpty(); }
};

}  // namespace core
