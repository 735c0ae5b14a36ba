#pragma once

#include <QtGlobal>

// A window that takes a person chosen in the person window: the calendar window books or
// assigns it, the appointment window puts it into its appointment. The person window hands
// the person back to the window that opened it through this interface.
namespace core {

class AddressReceiver {
  public:
    virtual ~AddressReceiver() = default;
    virtual void AddMainAdress(qint32 Pat_id, bool Entered_remotely) = 0;
};

}  // namespace core
