#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/vb/variant.h"

// A database file as the oldest version of the program left it: the core tables without
// the columns that later versions added, with the area code column Vorwahl and the
// street column "straße" in Patienten, a Connected column with its index in Stations, a
// Byte TableTimeDiff and a short Resources column in Pages, short eMail, Name, Kurz and
// VisiblePages columns, the legacy tables Users and Preferences, and none of the tables
// that later versions create (Bearbeiter, Wochentage, GUI_Terms, AdrCategories and the
// tbl_ tables). It holds a few rows in each table so that a test can see that no value is
// lost.
class LegacyDatabase {
  public:
    LegacyDatabase();

    QString path() const { return path_; }
    // A connection of the test's own to the file (the program's connection is gDB).
    db::Database& database() { return database_; }

    // Adds one row, each value bound to its column.
    void row(const QString& table, const QList<std::pair<QString, vb::Variant>>& values);

    // The rows the file starts with.
    static constexpr int kTermineRows = 3;  // one of them marked for purging (Anwesend 254)
    static constexpr int kUsersWithShortName = 2;

  private:
    QTemporaryDir folder_;
    QString path_;
    db::Database database_;
};

// Answers every prompt of the program with its default button (or the typed default text)
// and records it, for runs that show many boxes.
class RecordingPrompts : public ui::PromptBackend {
  public:
    RecordingPrompts();
    ~RecordingPrompts() override;
    RecordingPrompts(const RecordingPrompts&) = delete;
    RecordingPrompts& operator=(const RecordingPrompts&) = delete;

    ui::PromptAnswer show(const ui::PromptRequest& request) override;

    const std::vector<ui::PromptRequest>& shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); }

  private:
    std::vector<ui::PromptRequest> shown_;
    ui::PromptBackend* previous_;
};

// Closes and deletes the report windows (text windows) that the code under test opened;
// gives their texts (the window shows each line break as "\n").
QStringList takeReportWindows();
