#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// vesk-setup run as an installation runs it: a copy of the program in the program folder given,
// where it writes its settings file beside itself, so that no test writes into the build's
// program folder. The locale chooses the language of the starting rows.
class SetupRun {
  public:
    SetupRun(const QString& folder, const QString& locale, const QStringList& args);
    // Waits for its end: its exit code, and what it printed on either channel into *output.
    int finish(QString* output = nullptr);
    // Whether it still runs, waiting a millisecond for its end.
    bool running() {
        return process_.state() != QProcess::NotRunning && !process_.waitForFinished(1);
    }

  private:
    QProcess process_;
};

// A run of vesk-setup from start to end (see SetupRun).
int runSetup(const QString& folder, const QString& locale, const QStringList& args,
             QString* output = nullptr);
inline int runSetup(const QTemporaryDir& folder, const QString& locale, const QStringList& args,
                    QString* output = nullptr) {
    return runSetup(folder.path(), locale, args, output);
}
