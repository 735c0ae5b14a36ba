#include "calendar/hand_over.h"

#include "calendar/frm_terminliste.h"
#include "platform/os/local_instance.h"

namespace calendar {

void InstallHandOver(os::LocalInstance& instance) {
    instance.setRecordHandler([](const QString& record, const os::RecordReply& reply) {
        if (!frmTerminlisteLoaded()) {
            reply(QString::fromLatin1(os::kAnswerBusy));
            return;
        }
        frmTerminliste().HandOverRecord(record, reply);
    });
}

}  // namespace calendar
