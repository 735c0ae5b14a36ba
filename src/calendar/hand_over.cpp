#include "calendar/hand_over.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>

#include "calendar/frm_terminliste.h"
#include "core/texts.h"
#include "platform/os/local_instance.h"

namespace calendar {

namespace {

// The refusals a box shows at most.
constexpr qsizetype kRefusalsShown = 5;

// Where the box keeps the refusals it shows, one apart from the next.
const char* const kRefusalsProperty = "refusals";

}  // namespace

void InstallHandOver(os::LocalInstance& instance) {
    instance.setRecordHandler([](const QString& record, const os::RecordReply& reply) {
        if (!frmTerminlisteLoaded()) {
            reply(QString::fromLatin1(os::kAnswerBusy));
            return;
        }
        frmTerminliste().HandOverRecord(record, reply);
    });
}

void TellRefusedHandOver(const QString& text) {
    if (!frmTerminlisteLoaded())
        return;
    static QPointer<QMessageBox> box;
    if (box == nullptr) {
        box = new QMessageBox(QMessageBox::Warning, core::LoadText(4390), QString(),
                              QMessageBox::Ok, &frmTerminliste());
        box->setObjectName(QStringLiteral("HandOverRefusal"));
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    QStringList refusals = box->property(kRefusalsProperty).toStringList();
    refusals << text;
    while (refusals.size() > kRefusalsShown)
        refusals.removeFirst();
    box->setProperty(kRefusalsProperty, refusals);
    box->setText(refusals.join(QStringLiteral("\n\n")));
    box->show();
}

}  // namespace calendar
