/*
 * Mounts a FUSE file system, the delayfs daemon built when VESK_DELAYFS is defined, over a backing
 * folder in a temporary directory, and steers its faults through a control block that both
 * processes map from the control file. Each setter stores into atomic fields of delayfs_ctl that
 * the daemon reads as calls arrive, and the getters read the counters it keeps. control_ is set
 * only when the mount and the mapping succeeded, and the setters use it without a check. Without
 * VESK_DELAYFS every member does nothing or returns zero, and unavailable() gives the reason to
 * skip.
 */
#include "support/simulated_share.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#ifdef VESK_DELAYFS
#include "delayfs_ctl.h"

namespace {

// The mount point has a device of its own once the share is mounted there.
bool isMountPoint(const QString& path) {
    // A failing stat on either path counts as not mounted.
    struct stat point {};
    struct stat parent {};
    return ::stat(QFile::encodeName(path).constData(), &point) == 0 &&
           ::stat(QFile::encodeName(path + QStringLiteral("/..")).constData(), &parent) == 0 &&
           point.st_dev != parent.st_dev;
}

// Whether a file system is mounted at `path`, as the mount table says: a share whose daemon
// died can't be looked at any more, but is still mounted.
bool mountedAt(const QString& path) {
    // The fifth field of each mountinfo line is the mount point, with spaces written as \040, so
    // the path is encoded the same way before comparing. A table that can't be read gives false,
    // and the destructor then skips the unmount.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray point = QFile::encodeName(path).replace(' ', "\\040");
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.split(' ').value(4) == point)
            return true;
    return false;
}

}  // namespace

#endif

QString SimulatedShare::unavailable() {
#ifdef VESK_DELAYFS
    // Each missing piece returns its reason; an empty text means the share can be used.
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("no /dev/fuse here: the simulated share can't be mounted");
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
        return QStringLiteral("no fusermount3 here (package fuse3): the share can't be unmounted");
    // A container may have the device but refuse the mount: try once per process.
    static const bool mountable = [] {
        SimulatedShare probe;
        return probe.mounted();
    }();
    if (!mountable)
        return QStringLiteral("the simulated share could not be mounted here (FUSE refused)");
    return QString();
#else
    return QStringLiteral("the simulated share (delayfs, fuse3) was not built");
#endif
}

#ifdef VESK_DELAYFS

SimulatedShare::SimulatedShare() {
    ::mkdir(QFile::encodeName(folder_.path() + QStringLiteral("/backing")).constData(), 0700);
    mount(folder_.path() + QStringLiteral("/backing"));
}

SimulatedShare::SimulatedShare(OtherClient, const SimulatedShare& share) {
    // Mounts the first share's backing folder a second time with its own folder, daemon and
    // control block: a second client of the same files. backingPath(QString()) gives the folder
    // with a trailing slash.
    mount(share.backingPath(QString()));
}

void SimulatedShare::mount(const QString& backing) {
    const QString root = folder_.path();
    ::mkdir(QFile::encodeName(root + QStringLiteral("/mnt")).constData(), 0700);
    const QString controlFile = root + QStringLiteral("/control");
    // The daemon's errors show in the test output.
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The share is a tool, not the code under test: a leak inside the FUSE library it
    // leaves at its end is not reported in a sanitizer build.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    daemon_.setProcessEnvironment(environment);
    // The arguments are backing folder, control file and mount point; -f keeps the daemon in the
    // foreground, so daemon_ is the process that serves the mount.
    daemon_.start(QStringLiteral(VESK_DELAYFS),
                  {backing, controlFile, root + QStringLiteral("/mnt"), QStringLiteral("-f")});
    // A daemon that never starts leaves control_ null.
    if (!daemon_.waitForStarted())
        return;
    QElapsedTimer waited;
    waited.start();
    // Polls every 5 ms, for at most 10 s, and stops early once the daemon has exited.
    while (!isMountPoint(root + QStringLiteral("/mnt")) && waited.elapsed() < 10000 &&
           daemon_.state() == QProcess::Running)
        QThread::msleep(5);
    QFile control(controlFile);
    if (!isMountPoint(root + QStringLiteral("/mnt")) || !control.open(QIODevice::ReadWrite))
        return;
    // MAP_SHARED makes every store visible to the daemon's mapping of the same file; under POSIX
    // the mapping stays valid after the file is closed when this function returns.
    void* block = ::mmap(nullptr, sizeof(delayfs_ctl), PROT_READ | PROT_WRITE, MAP_SHARED,
                         control.handle(), 0);
    if (block != MAP_FAILED)
        control_ = static_cast<delayfs_ctl*>(block);
}

SimulatedShare::~SimulatedShare() {
    if (control_) {
        // Nothing armed may fail or hold the calls made while unmounting, and clearing hold lets
        // any held call go on.
        control_->fail.store(DFS_FAIL_OFF);
        control_->fail_writes.store(0);
        control_->drop_at_unlink.store(DFS_DROP_NONE);
        control_->fail_unlink.store(DFS_UNLINK_NONE);
        control_->fail_unlock_len.store(0);
        control_->refuse_unlock_len.store(0);
        control_->drop_at_read.store(0);
        for (dfs_call_rule& rule : control_->call_rules) {
            rule.hold.store(0);
            rule.kind.store(DFS_K_NONE);
        }
        ::munmap(control_, sizeof(delayfs_ctl));
    }
    // Also a share whose daemon died stays mounted until it is unmounted. A file still open
    // on it makes the plain unmount fail: the lazy one takes the share out of the file
    // system at once, and the daemon is ended then (the file answers that the share is gone).
    const QString mountPoint = folder_.path() + QStringLiteral("/mnt");
    bool lazily = false;
    if (mountedAt(mountPoint) &&
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mountPoint}) != 0) {
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint});
        lazily = true;
    }
    // After a plain unmount the daemon is left to end by itself; after a lazy one it is asked to.
    // Either way it gets 10 s before it is killed.
    if (daemon_.state() != QProcess::NotRunning) {
        if (lazily)
            daemon_.terminate();
        if (!daemon_.waitForFinished(10000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
}

qint64 SimulatedShare::daemonProcessId() const {
    return daemon_.processId();
}

void SimulatedShare::failNextUnlockOf(quint64 start, quint64 length) {
    control_->fail_unlock_start.store(start);
    // A length of 0 stands for "to the end of the file"; the failure counts as due while the
    // length field is non-zero.
    control_->fail_unlock_len.store(length == 0 ? DFS_UNLOCK_TO_END : length);
}

bool SimulatedShare::unlockFailureDue() const {
    return control_->fail_unlock_len.load() != 0;
}

void SimulatedShare::refuseUnlocksOf(quint64 start, quint64 length) {
    control_->refused_fixed.store(0);
    control_->refuse_unlock_start.store(start);
    // A length of 0 again means to the end of the file.
    control_->refuse_unlock_len.store(length == 0 ? DFS_UNLOCK_TO_END : length);
}

quint64 SimulatedShare::unlocksRefused() const {
    return control_->unlocks_refused.load();
}

quint64 SimulatedShare::lockWaitsInterrupted() const {
    return control_->lock_waits_interrupted.load();
}

void SimulatedShare::setDelay(int microseconds, bool meta) {
    // Microseconds become nanoseconds in 64 bits: 2,000,000 µs give 2,000,000,000 ns without
    // overflowing an int.
    control_->delay_ns.store(quint64(microseconds) * 1000);
    control_->delay_meta.store(meta ? 1 : 0);
}

void SimulatedShare::fail(Fail how) {
    // Any value other than Eio or Hang turns failing off.
    control_->fail.store(how == Fail::Eio    ? DFS_FAIL_EIO
                         : how == Fail::Hang ? DFS_FAIL_HANG
                                             : DFS_FAIL_OFF);
}

void SimulatedShare::failNextWrites(int count, const QString& name) {
    // Names are matched with a leading slash and cut to the buffer less one byte, so a terminating
    // zero always remains; the old name is cleared first and the count that arms it is written
    // last.
    const QByteArray end = '/' + QFile::encodeName(name);
    std::memset(control_->fail_writes_to, 0, sizeof control_->fail_writes_to);
    std::memcpy(control_->fail_writes_to, end.constData(),
                std::min<size_t>(end.size(), sizeof control_->fail_writes_to - 1));
    control_->fail_writes.store(quint64(count));
}

void SimulatedShare::dropAtNextUnlink(Drop when) {
    control_->drop_at_unlink.store(when == Drop::AfterUnlink ? DFS_DROP_AFTER : DFS_DROP_INSTEAD);
}

void SimulatedShare::failNextUnlink(Deletion deletion, Then then) {
    // The deletion outcome and the drop bit are combined into a single stored value.
    control_->fail_unlink.store((deletion == Deletion::Done ? DFS_UNLINK_DONE : DFS_UNLINK_UNDONE) |
                                (then == Then::ShareDrops ? DFS_UNLINK_DROP : 0));
}

void SimulatedShare::dropAtNextRead(const QString& name) {
    const QByteArray end = '/' + QFile::encodeName(name);
    std::memset(control_->drop_read_of, 0, sizeof control_->drop_read_of);
    std::memcpy(control_->drop_read_of, end.constData(),
                std::min<size_t>(end.size(), sizeof control_->drop_read_of - 1));
    // Armed only after the name is in place.
    control_->drop_at_read.store(1);
}

int SimulatedShare::failCall(Call call, const QString& name, int nth, int count, Then then,
                             Outcome outcome) {
    return armCallRule(call, name, nth, count, then, outcome, 0);
}

int SimulatedShare::failCallWith(int error, Call call, const QString& name, int nth, int count,
                                 Then then, Outcome outcome) {
    return armCallRule(call, name, nth, count, then, outcome, error);
}

// Takes the first free slot, the first whose kind is none, and returns its index for callHeld,
// releaseCall, callsSeen and callsFailed. The kind is written last, so the daemon sees the rule
// only once all its fields are set. A name starting with '*' is kept as it is; any other name gets
// a leading slash. A negative nth or count becomes 0.
int SimulatedShare::armCallRule(Call call, const QString& name, int nth, int count, Then then,
                                Outcome outcome, int error) {
    // A Call value plus DFS_K_ANY is the daemon's kind; this checks that Link lines up.
    static_assert(int(Call::Link) + DFS_K_ANY == DFS_K_LINK);
    for (int i = 0; i < DFS_CALL_RULES; ++i) {
        dfs_call_rule& rule = control_->call_rules[i];
        if (rule.kind.load() != DFS_K_NONE)
            continue;
        control_->call_rule_error[i].store(quint64(error));
        const QByteArray pattern = name.startsWith(QLatin1Char('*'))
                                       ? QFile::encodeName(name)
                                       : '/' + QFile::encodeName(name);
        std::memset(rule.path, 0, sizeof rule.path);
        std::memcpy(rule.path, pattern.constData(),
                    std::min<size_t>(pattern.size(), sizeof rule.path - 1));
        rule.seen.store(0);
        rule.failed.store(0);
        rule.nth.store(quint64(std::max(nth, 0)));
        rule.count.store(quint64(std::max(count, 0)));
        rule.drop.store(then == Then::ShareDrops ? 1 : 0);
        rule.done.store(outcome == Outcome::CarriedOutAnswerLost ? 1 : 0);
        rule.hold.store(0);
        rule.held.store(0);
        rule.recount.store(0);
        rule.kind.store(quint64(int(call) + DFS_K_ANY));
        return i;
    }
    // With every slot taken, the test program stops.
    qFatal("SimulatedShare::failCall: %d rules stand already", DFS_CALL_RULES);
}

int SimulatedShare::holdCall(Call call, const QString& name, int nth) {
    // Armed with nothing to fail and then told to hold, before a call can reach it.
    const int rule = failCall(call, name, 0);
    // Hold, count and nth are set after arming; an nth of 0 or less becomes 1, the first call.
    control_->call_rules[rule].hold.store(1);
    control_->call_rules[rule].count.store(1);
    control_->call_rules[rule].nth.store(quint64(std::max(nth, 1)));
    return rule;
}

int SimulatedShare::holdCallsFrom(Call call, const QString& name, int nth) {
    const int rule = holdCall(call, name, nth);
    // More calls than any test makes, and far from the counter's end.
    control_->call_rules[rule].count.store(quint64(1) << 40);
    // The rule is armed once more here, so when this returns the counts set here are in force.
    control_->call_rules[rule].recount.store(1);
    return rule;
}

bool SimulatedShare::callHeld(int rule) const {
    return control_->call_rules[rule].held.load() != 0;
}

void SimulatedShare::releaseCall(int rule) {
    dfs_call_rule& held = control_->call_rules[rule];
    // Disarmed first: a call that comes now passes, none is failed in place of being held.
    held.kind.store(DFS_K_NONE);
    held.hold.store(0);
    // The slot may be taken again once the waiting calls have left it.
    while (held.held.load() != 0)
        QThread::yieldCurrentThread();
}

quint64 SimulatedShare::callsSeen(int rule) const {
    return control_->call_rules[rule].seen.load();
}

quint64 SimulatedShare::callsFailed(int rule) const {
    return control_->call_rules[rule].failed.load();
}

void SimulatedShare::clearCallRules() {
    // Every slot is disarmed before any wait, so no newly arriving call is held while the loop
    // below waits for the others.
    for (dfs_call_rule& rule : control_->call_rules) {
        rule.kind.store(DFS_K_NONE);
        rule.hold.store(0);
    }
    for (const dfs_call_rule& rule : control_->call_rules) {
        while (rule.held.load() != 0)
            QThread::yieldCurrentThread();
    }
}

void SimulatedShare::failReadsOf(const QString& name, quint64 start, quint64 length, int times) {
    // The length is zeroed first and written last, so the name, start and count change while the
    // length field is zero. A count of 0 or less means every read fails.
    control_->bad_read_len.store(0);
    const QByteArray end = '/' + QFile::encodeName(name);
    std::memset(control_->bad_read_of, 0, sizeof control_->bad_read_of);
    std::memcpy(control_->bad_read_of, end.constData(),
                std::min<size_t>(end.size(), sizeof control_->bad_read_of - 1));
    control_->bad_read_start.store(start);
    control_->bad_read_left.store(times > 0 ? quint64(times) : DFS_FOR_GOOD);
    control_->bad_read_len.store(length);
}

quint64 SimulatedShare::badReads() const {
    return control_->bad_reads.load();
}

void SimulatedShare::keepLocks(bool keep) {
    control_->keep_locks.store(keep ? 1 : 0);
}

void SimulatedShare::offerExclusiveRename(bool offered) {
    control_->exclusive_rename.store(offered ? 1 : 0);
}

void SimulatedShare::offerHardLinks(bool offered) {
    control_->hard_links.store(offered ? 1 : 0);
}

void SimulatedShare::offerLocks(bool offered) {
    // The daemon's field is inverted: offering locks clears no_locks.
    control_->no_locks.store(offered ? 0 : 1);
}

void SimulatedShare::hideOpenDeletedFiles(bool hide) {
    control_->hide_open_deleted.store(hide ? 1 : 0);
}

void SimulatedShare::refuseRenamingFoldersInUse(bool refuse) {
    control_->refuse_busy_rename.store(refuse ? 1 : 0);
}

quint64 SimulatedShare::calls(Calls which) const {
    switch (which) {
        case Calls::Writes:
            return control_->count[C_WRITE].load();
        case Calls::Syncs:
            return control_->count[C_FSYNC].load();
        case Calls::Meta:
            return control_->count[C_META].load();
        case Calls::Unlinks:
            return control_->count[C_UNLINK].load();
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

quint64 SimulatedShare::callsFailedInAll() const {
    return control_->failed.load();
}

#else

// Built without delayfs, nothing is mounted and unavailable() tells tests to skip.
SimulatedShare::SimulatedShare() = default;
SimulatedShare::SimulatedShare(OtherClient, const SimulatedShare&) {}
SimulatedShare::~SimulatedShare() = default;
quint64 SimulatedShare::callsFailedInAll() const {
    return 0;
}
qint64 SimulatedShare::daemonProcessId() const {
    return 0;
}
void SimulatedShare::setDelay(int, bool) {}
void SimulatedShare::fail(Fail) {}
void SimulatedShare::failNextWrites(int, const QString&) {}
void SimulatedShare::dropAtNextUnlink(Drop) {}
void SimulatedShare::failNextUnlink(Deletion, Then) {}
void SimulatedShare::dropAtNextRead(const QString&) {}
void SimulatedShare::keepLocks(bool) {}
void SimulatedShare::offerExclusiveRename(bool) {}
void SimulatedShare::offerHardLinks(bool) {}
void SimulatedShare::offerLocks(bool) {}
void SimulatedShare::hideOpenDeletedFiles(bool) {}
void SimulatedShare::refuseRenamingFoldersInUse(bool) {}
int SimulatedShare::failCall(Call, const QString&, int, int, Then, Outcome) {
    return 0;
}
int SimulatedShare::failCallWith(int, Call, const QString&, int, int, Then, Outcome) {
    return 0;
}
void SimulatedShare::failReadsOf(const QString&, quint64, quint64, int) {}
quint64 SimulatedShare::badReads() const {
    return 0;
}
int SimulatedShare::holdCall(Call, const QString&, int) {
    return 0;
}
int SimulatedShare::holdCallsFrom(Call, const QString&, int) {
    return 0;
}
bool SimulatedShare::callHeld(int) const {
    return false;
}
void SimulatedShare::releaseCall(int) {}
quint64 SimulatedShare::callsSeen(int) const {
    return 0;
}
quint64 SimulatedShare::callsFailed(int) const {
    return 0;
}
void SimulatedShare::clearCallRules() {}
void SimulatedShare::failNextUnlockOf(quint64, quint64) {}
bool SimulatedShare::unlockFailureDue() const {
    return false;
}
void SimulatedShare::refuseUnlocksOf(quint64, quint64) {}
quint64 SimulatedShare::unlocksRefused() const {
    return 0;
}
quint64 SimulatedShare::lockWaitsInterrupted() const {
    return 0;
}
quint64 SimulatedShare::calls(Calls) const {
    return 0;
}

#endif

// Runs `naming` six times: three ways of giving a name, each once with the failing call carried
// out but its answer lost and once with it not carried out. Each run offers exclusive rename and
// hard links as its way says, fails the first call of its kind on `name`, and clears the rules
// afterwards. The last way offers neither feature, so the share is left with both turned off.
void SimulatedShare::forEachFailedNaming(const QString& name,
                                         const std::function<void(bool carriedOut)>& naming) {
    struct NamingWay {
        const char* what;
        bool exclusiveRename;
        bool hardLinks;
        Call call;  // the call that gives the name
    };
    const NamingWay ways[] = {
        {"the exclusive rename", true, false, Call::Rename},
        {"a hard link", false, true, Call::Link},
        {"a rename over a reservation", false, false, Call::Rename},
    };
    for (const NamingWay& way : ways) {
        for (const Outcome outcome : {Outcome::CarriedOutAnswerLost, Outcome::NotCarriedOut}) {
            const bool carriedOut = outcome == Outcome::CarriedOutAnswerLost;
            SCOPED_TRACE(std::string(way.what) + (carriedOut ? ", done" : ", not done"));
            offerExclusiveRename(way.exclusiveRename);
            offerHardLinks(way.hardLinks);
            failCall(way.call, name, 1, 1, Then::ShareStaysUp, outcome);
            naming(carriedOut);
            clearCallRules();
        }
    }
}

QString SimulatedShare::path(const QString& name) const {
    // A path through the mounted share, where the armed faults apply.
    return folder_.path() + QStringLiteral("/mnt/") + name;
}

QString SimulatedShare::backingPath(const QString& name) const {
    // The same file in the backing folder, reached without the share and its faults.
    return folder_.path() + QStringLiteral("/backing/") + name;
}
