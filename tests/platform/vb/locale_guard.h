/*
 * Sets the default QLocale and a vb clock fixed at 2024-03-06 10:00 for one test's scope. The
 * destructor sets the C locale, not the one found before, and calls resetClock. Copying is
 * deleted, so the reset runs once.
 */
#pragma once

#include <QLocale>

#include "platform/vb/clock.h"

// Fixes the regional settings and the clock for one test and restores them afterwards.
class RegionalTest {
  public:
    explicit RegionalTest(QLocale::Language language = QLocale::German,
                          QLocale::Territory territory = QLocale::Germany) {
        QLocale::setDefault(QLocale(language, territory));
        vb::setClock([] { return QDateTime(QDate(2024, 3, 6), QTime(10, 0)); });
    }
    ~RegionalTest() {
        QLocale::setDefault(QLocale::c());
        vb::resetClock();
    }
    RegionalTest(const RegionalTest&) = delete;
    RegionalTest& operator=(const RegionalTest&) = delete;
};

inline QLocale germany() {
    return QLocale(QLocale::German, QLocale::Germany);
}
inline QLocale unitedStates() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
