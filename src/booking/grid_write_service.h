#pragma once

#include "calendar/grid_write_service.h"

// The calendar grid's writes on the program's connection, with this workstation's name
// and clock and the program's preferences.
namespace booking {

class BookingGridWrites : public calendar::GridWriteService {
  public:
    calendar::GridWriteResult setPresence(qint32 terminId, int mark) override;
    calendar::GridWriteResult deleteTermin(qint32 terminId, bool freePattern) override;
    calendar::GridWriteResult deleteRange(const QList<qint32>& ids) override;
    calendar::GridWriteResult deletePersonDay(qint32 patId, vb::OleDate day) override;
    calendar::GridWriteResult assignPerson(qint32 terminId, qint32 shownPatId,
                                           qint32 newPatId) override;
    calendar::GridWriteResult insertPersonTermin(vb::OleDate begin, vb::OleDate end, qint32 patId,
                                                 qint32 resourceId) override;
    calendar::GridWriteResult drop(const calendar::DropOrder& order) override;
    bool patCollision(qint32 patId, qint32 excludeId, vb::OleDate begin, vb::OleDate end) override;
    QString terminText(qint32 terminId) override;
};

// The program's instance, for the start-up wiring.
BookingGridWrites& bookingGridWrites();

}  // namespace booking
