#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "refdata/reference_model.h"

namespace db {
class Database;
}

// Saving the definition tables that every workstation reads: resources and services
// (DocRooms, Untersuchungen) and calendar pages (Pages, with this workstation's visible
// pages). Each save rewrites its tables whole in one BEGIN IMMEDIATE transaction, so
// another workstation reads either the old or the new set, never an empty or partial
// table. Inside the transaction the tables are compared with the rows the working copy
// started from; when another workstation changed them since, nothing is written.
// The procedures ask nothing and show nothing: the windows show the outcome.
namespace config {

struct SaveOutcome {
    enum class Kind {
        Saved,     // everything written and committed
        Conflict,  // another workstation changed `table` since it was read; nothing written
        Failed,    // writing `entry` into `table` failed with `error`; nothing written
    };
    Kind kind = Kind::Saved;
    QString table;
    QString entry;
    QString error;
    // Saved: the fingerprints of the tables as written (see refdata/definition_stamp.h).
    QByteArray resourcesStamp, methodsStamp, pagesStamp;
    // Saved: the deleted services whose appointments were adapted after the commit, with
    // their counts; or the error that stopped that (the rest is done later, see
    // core/item_removal.h).
    QList<std::pair<QString, int>> adaptedAppointments;
    QString adaptError;

    bool saved() const { return kind == Kind::Saved; }
};

// A service deleted in the editor whose id the tables still hold: with the save its item
// leaves every appointment, and its name is appended to the appointment's note.
struct DeletedService {
    qint16 id = 0;
    QString name;
};

struct ResourceDefinitions {
    QList<refdata::ResourceRec> resources;  // by id; unnamed slots are not written
    QList<refdata::MethodRec> methods;      // by id; unnamed slots are not written
    QList<DeletedService> deletedServices;
    // The fingerprints of DocRooms and Untersuchungen the working copies started from.
    QByteArray resourcesStamp, methodsStamp;
};

struct PageDefinitions {
    QList<refdata::PageRec> pages;  // by id; unnamed slots are not written
    qint32 stationId = 0;           // the workstation whose visible pages are written
    QByteArray pagesStamp;          // the fingerprint of Pages the working copy started from
};

// Rewrites DocRooms and Untersuchungen and adapts the appointments of deleted services.
SaveOutcome saveResourceDefinitions(db::Database& database, const ResourceDefinitions& input);

// Rewrites Pages and the station's VisiblePages.
SaveOutcome savePageDefinitions(db::Database& database, const PageDefinitions& input);

// The station page list of the pages: "P", the id and ";" for each named page shown on
// this workstation, in ascending id; empty when every named page is shown.
QString stationPageList(const QList<refdata::PageRec>& pages);

// The text of a save error box (the entry, the table and the error), for the windows.
QString saveErrorText(const QString& subject, const SaveOutcome& outcome);

}  // namespace config
