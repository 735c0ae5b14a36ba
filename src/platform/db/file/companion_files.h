#pragma once

#include <QString>
#include <QStringList>

namespace db {

// The files the database layer keeps beside a database file on its own: the lock file of
// the writers' turn (write_turn.h), the logins' locks (login_lock.h) and the records of the
// pages commits changed (change_record.h). None holds data: a copy of the database needs
// none, and a file nobody else works on (a copy being made, a work file) leaves none behind.
QStringList companionFilesOf(const QString& databasePath);
void removeCompanionFiles(const QString& databasePath);

}  // namespace db
