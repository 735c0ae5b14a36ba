#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own: started in a temporary folder, listening on a local
// socket there, with one printer "vesk_pdf" whose jobs (PDF passed through unchanged) are
// written to a file, and three paper bins (Upper, Lower, Manual) and two sizes (A4,
// Letter). While it runs, libcups in this process talks to it. Every wait is bounded; when
// the scheduler or the printer can't be set up, or a first job does not come out, start()
// says why and the test skips.
class CupsDaemon {
  public:
    static constexpr const char* kPrinter = "vesk_pdf";

    CupsDaemon();
    ~CupsDaemon();
    CupsDaemon(const CupsDaemon&) = delete;
    CupsDaemon& operator=(const CupsDaemon&) = delete;

    // Starts the scheduler and adds the printer; "" on success, else the reason.
    QString start();
    // The file the printer writes, once a job has been written (waits up to the time
    // given); "" when none came.
    QString waitForOutput(int milliseconds = 20000);

  private:
    QString run(const QString& program, const QStringList& arguments);

    QTemporaryDir dir_;
    QProcess daemon_;
    QString socket_;
    QString output_;
};
