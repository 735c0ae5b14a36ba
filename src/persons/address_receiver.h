#pragma once

#include <QtGlobal>

// A window that takes a person chosen in the person window: the calendar window books or
// assigns it, the appointment window puts it into its appointment.
namespace persons {

class AddressReceiver {
  public:
    virtual ~AddressReceiver() = default;
    virtual void AddMainAdress(qint32 Pat_id, bool Entered_remotely) = 0;
};

}  // namespace persons
