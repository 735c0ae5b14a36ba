#include "platform/os/running_image.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/os/program_copy.h"

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The guard runs before the program file's pages are in memory of the process's own. The system
// read one page of its code to run its first instruction: the guard's entry page, the section
// vesk_guard_entry, which holds everything the guard runs until the rest of its pages are its
// own, and every word that needs: the watch of SIGBUS, the taking of its other pages, and where
// it can't take them, the start of this computer's copy or the end with the watch's line. Its
// other code (the taking of the program's pages) lies in the section vesk_guard_code, which the
// entry takes into memory of its own before the loader runs it, as the second initialiser. Until
// its pages are its own, the guard touches no page of the file but its entry page: its state lies
// in a page-aligned object past the file's data (memory that was never in the file); it calls
// the C library through the entries that the loader wrote at the start (this file is built
// without the procedure linkage table, whose stubs lie in the file) and uses no table the
// compiler would put among the program's constants. The build checks that the entry page holds
// all it runs (check_guard_page.sh). Without Qt: Qt's own initialisers have not run yet.
#define VESK_GUARD_ENTRY_CODE \
    __attribute__((section("vesk_guard_entry"), noinline, no_sanitize("address,undefined")))
#define VESK_GUARD_CODE \
    __attribute__((section("vesk_guard_code"), noinline, no_sanitize("address,undefined")))
#define VESK_GUARD_INLINE __attribute__((always_inline, no_sanitize("address,undefined"))) inline

// The words of the guard, at the start of its entry page (the section is aligned to a page and
// the assembler puts what the top of the file says into it before any code). Each is an object
// of its own, which the build's check reads as words, not instructions.
#define VESK_GUARD_WORD(name, text) \
    ".type " #name ", @object\n" #name ": .asciz \"" text "\"\n.size " #name ", . - " #name "\n"
// The file systems that lie on a disk (or in the memory) of this computer, by the magic number
// statfs gives: those that isLocalFileSystem (network_path.h) names. Every other may lie
// elsewhere.
#define VESK_LOCAL_FILE_SYSTEMS(X)       \
    X(0xEF53)     /* ext2, ext3, ext4 */ \
    X(0x58465342) /* xfs */              \
    X(0x9123683E) /* btrfs */            \
    X(0xF2F52010) /* f2fs */             \
    X(0x3153464A) /* jfs */              \
    X(0x52654973) /* reiserfs */         \
    X(0x2FC12FC1) /* zfs */              \
    X(0xCA451A4E) /* bcachefs */         \
    X(0x3434)     /* nilfs2 */           \
    X(0x01021994) /* tmpfs */            \
    X(0x858458F6) /* ramfs */            \
    X(0x794C7630) /* overlay */          \
    X(0x4D44)     /* vfat */             \
    X(0x2011BAB0) /* exfat */            \
    X(0x7366746E) /* ntfs3 */            \
    X(0x5346544E) /* ntfs */             \
    X(0x482B)     /* hfsplus */
#define VESK_AS_WORD(number) ".long " #number "\n"
#define VESK_COUNTED(number) +1
#define VESK_INSTALLATION_WORD "--installation"

asm(".pushsection vesk_guard_entry, \"ax\", @progbits\n"
    ".balign 4096\n"
    VESK_GUARD_WORD(vesk_guard_self_exe, "/proc/self/exe")
    VESK_GUARD_WORD(vesk_guard_self_maps, "/proc/self/maps")
    VESK_GUARD_WORD(vesk_guard_deleted_mark, " (deleted)")
    VESK_GUARD_WORD(vesk_guard_line_middle,
                    ": the network folder that holds the program does not answer (")
    VESK_GUARD_WORD(vesk_guard_line_end,
                    "); the program ends. Start it again once the folder answers.\\n")
    VESK_GUARD_WORD(vesk_guard_data_home, "XDG_DATA_HOME=")
    VESK_GUARD_WORD(vesk_guard_home, "HOME=")
    VESK_GUARD_WORD(vesk_guard_data_below_home, "/.local/share")
    // localProgramFolder() below the user's data folder.
    VESK_GUARD_WORD(vesk_guard_programs_below_data, "/vesk/programs/")
    VESK_GUARD_WORD(vesk_guard_installation_word, VESK_INSTALLATION_WORD)
    ".balign 4\n"
    ".type vesk_guard_local_file_systems, @object\n"
    "vesk_guard_local_file_systems:\n"
    VESK_LOCAL_FILE_SYSTEMS(VESK_AS_WORD)
    ".size vesk_guard_local_file_systems, . - vesk_guard_local_file_systems\n"
    ".popsection\n");

// The words above, and the linker's bounds of the guard's sections and of the program's image
// in memory.
extern "C" {
#define VESK_GUARD_SYMBOL __attribute__((visibility("hidden")))
extern const char vesk_guard_self_exe[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_self_maps[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_deleted_mark[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_line_middle[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_line_end[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_data_home[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_home[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_data_below_home[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_programs_below_data[] VESK_GUARD_SYMBOL;
extern const char vesk_guard_installation_word[] VESK_GUARD_SYMBOL;
extern const uint32_t vesk_guard_local_file_systems[] VESK_GUARD_SYMBOL;
extern const char __start_vesk_guard_entry[] VESK_GUARD_SYMBOL;
extern const char __stop_vesk_guard_entry[] VESK_GUARD_SYMBOL;
extern const char __start_vesk_guard_code[] VESK_GUARD_SYMBOL;
extern const char __stop_vesk_guard_code[] VESK_GUARD_SYMBOL;
extern const char __ehdr_start[] VESK_GUARD_SYMBOL;
extern const char _end[] VESK_GUARD_SYMBOL;
#undef VESK_GUARD_SYMBOL
}

namespace os {

namespace {

constexpr useconds_t kPauseMicroseconds = 100 * 1000;
// The pages of the program's code are read in pieces of this size by this many threads: a
// share answers several reads at a time, and the start waits for the slowest.
constexpr size_t kPieceBytes = size_t(1) << 20;
constexpr int kReaders = 4;
constexpr size_t kMaxRanges = 64;
constexpr size_t kMaxPieces = 4096;
constexpr int kMaxArguments = 1024;
constexpr size_t kPathBytes = 4096;
constexpr size_t kLocalFileSystemCount = 0 VESK_LOCAL_FILE_SYSTEMS(VESK_COUNTED);

constexpr bool sameWord(const char* a, const char* b) {
    return *a == *b && (*a == '\0' || sameWord(a + 1, b + 1));
}
static_assert(sameWord(VESK_INSTALLATION_WORD, kInstallationOption));

struct Range {
    uintptr_t start;
    size_t length;
    int protection;
};

// Everything the guard keeps: zero until it runs, in pages of its own that the file never held.
struct alignas(4096) GuardState {
    char maps[64 * 1024];
    char running[kPathBytes];
    char line[2 * kPathBytes];
    size_t lineLength;
    char copy[2 * kPathBytes];
    char folder[kPathBytes + 2];
    char* copyArguments[kMaxArguments + 4];
    Range ranges[kMaxRanges];
    size_t rangeCount;
    Range pieces[kMaxPieces];
    size_t pieceCount;
    size_t nextPiece;
    int pieceError;
    timespec deadline;  // of the wait for a folder that does not answer, from the start
    bool guarded;       // the pages were taken (or tried to be) into memory of the process's own
    bool watching;      // SIGBUS ends the process with the line
    int error;          // of the last try to take the pages
};

GuardState state;

// --- Small pieces that every step uses (inlined, so they lie where their caller lies) -------

VESK_GUARD_INLINE bool startsWith(const char* text, const char* word) {
    for (; *word != '\0'; ++text, ++word) {
        if (*text != *word)
            return false;
    }
    return true;
}

VESK_GUARD_INLINE timespec deadlineFromNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += kImageWaitSeconds;
    return now;
}

VESK_GUARD_INLINE bool past(const timespec& deadline) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec ||
           (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

VESK_GUARD_INLINE void waitBeforeTryingAgain() {
    ::usleep(kPauseMicroseconds);
}

// Makes every page of the range a private copy in memory (a page is copied when it is written
// to, and the call writes to none: it only makes each page ready to be written), reading the
// pages that are not in memory yet. A read that fails is answered with an error, never a
// signal. 0, or the error (EIO for a page that could not be read).
VESK_GUARD_INLINE int populate(uintptr_t start, size_t length) {
    void* at = reinterpret_cast<void*>(start);
    if (::madvise(at, length, MADV_POPULATE_WRITE) == 0)
        return 0;
    int error = errno;
    // A system that can't make the copies reads the pages in at least.
    if (error == EINVAL) {
        if (::madvise(at, length, MADV_POPULATE_READ) == 0)
            return 0;
        error = errno;
        if (error == EINVAL)
            return 0;  // nor that: the watch alone tells a drop
    }
    return error == EFAULT ? EIO : error;
}

// --- The entry page: what the guard runs before its other pages are its own ----------------

VESK_GUARD_ENTRY_CODE size_t wordLength(const char* word) {
    size_t length = 0;
    while (word[length] != '\0')
        ++length;
    return length;
}

// Appends `count` characters of `word` to the text of `length` characters in `buffer` (of
// `size` bytes), as many as fit; the text stays terminated.
VESK_GUARD_ENTRY_CODE void append(char* buffer, size_t size, size_t& length, const char* word,
                                  size_t count) {
    for (size_t i = 0; i < count && length + 1 < size; ++i)
        buffer[length++] = word[i];
    buffer[length] = '\0';
}

VESK_GUARD_INLINE void append(char* buffer, size_t size, size_t& length, const char* word) {
    append(buffer, size, length, word, wordLength(word));
}

// Ends the process with the line that names the folder, and the status kExitFolderDropped.
[[noreturn]] VESK_GUARD_ENTRY_CODE void endWithTheLine() {
    const ssize_t written = ::write(STDERR_FILENO, state.line, state.lineLength);
    (void)written;
    ::_exit(kExitFolderDropped);
}

VESK_GUARD_ENTRY_CODE void onBusError(int) {
    endWithTheLine();
}

// The running file's path into state.running ("" where it can't be told).
VESK_GUARD_ENTRY_CODE void readRunningFile() {
    const ssize_t length = ::readlink(vesk_guard_self_exe, state.running, kPathBytes - 1);
    size_t end = length > 0 ? size_t(length) : 0;
    const size_t mark = wordLength(vesk_guard_deleted_mark);
    if (end > mark && startsWith(state.running + end - mark, vesk_guard_deleted_mark))
        end -= mark;
    state.running[end] = '\0';
}

// Where the file lies on a file system of this computer.
VESK_GUARD_ENTRY_CODE bool onThisComputer(const char* path) {
    struct statfs fileSystem {};
    if (::statfs(path, &fileSystem) != 0)
        return false;
    const uint32_t type = static_cast<uint32_t>(fileSystem.f_type);
    for (size_t i = 0; i < kLocalFileSystemCount; ++i) {
        if (type == vesk_guard_local_file_systems[i])
            return true;
    }
    return false;
}

// The length of the running file's folder in state.running (without its last slash).
VESK_GUARD_ENTRY_CODE size_t folderLength() {
    size_t slash = 0;
    for (size_t i = 0; state.running[i] != '\0'; ++i) {
        if (state.running[i] == '/')
            slash = i;
    }
    return slash;
}

VESK_GUARD_ENTRY_CODE void watchBusErrors() {
    const size_t folder = folderLength();
    const char* name = state.running + (state.running[folder] == '/' ? folder + 1 : folder);
    size_t length = 0;
    const size_t size = sizeof(state.line);
    append(state.line, size, length, name);
    append(state.line, size, length, vesk_guard_line_middle);
    append(state.line, size, length, state.running, folder == 0 ? 1 : folder);
    append(state.line, size, length, vesk_guard_line_end);
    state.lineLength = length;
    struct sigaction action {};
    action.sa_handler = &onBusError;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
    state.watching = true;
}

// The value of the environment's variable `name` ("NAME="), nullptr where it has none.
VESK_GUARD_ENTRY_CODE const char* environmentValue(char** environment, const char* name) {
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        if (startsWith(*entry, name))
            return *entry + wordLength(name);
    }
    return nullptr;
}

// Where the process was started from a network folder that does not answer and this computer
// holds the copy that an earlier start made: that copy runs in the process's place, with the
// installation's folder and the words the process was started with (as program_copy.h starts
// it), and waits for the folder itself. Returns where there is none or it can't be started.
VESK_GUARD_ENTRY_CODE void runLocalCopyInstead(int argc, char** argv, char** environment) {
    if (argc < 1 || argc > kMaxArguments || state.running[0] == '\0')
        return;
    if (argc >= 2 && startsWith(argv[1], vesk_guard_installation_word) &&
        argv[1][wordLength(vesk_guard_installation_word)] == '\0')
        return;  // a copy already
    size_t base = 0;
    const size_t size = sizeof(state.copy);
    const char* data = environmentValue(environment, vesk_guard_data_home);
    if (data != nullptr && data[0] == '/') {
        append(state.copy, size, base, data);
    } else {
        const char* home = environmentValue(environment, vesk_guard_home);
        if (home == nullptr || home[0] == '\0')
            return;
        append(state.copy, size, base, home);
        append(state.copy, size, base, vesk_guard_data_below_home);
    }
    append(state.copy, size, base, vesk_guard_programs_below_data);
    const size_t folder = folderLength();
    size_t length = 0;
    append(state.folder, sizeof(state.folder), length, state.running, folder + 1);
    // The name the program was started by where it names a file of the same folder (a link
    // to the program: its copy takes the link's name), then the running file's own.
    const char* names[2] = {nullptr, state.running + folder + 1};
    const char* started = argv[0];
    const size_t startedLength = started != nullptr ? wordLength(started) : 0;
    size_t startedFolder = 0;
    for (size_t i = 0; i < startedLength; ++i) {
        if (started[i] == '/')
            startedFolder = i;
    }
    if (startedLength > 0 && started[startedFolder] == '/' && startedFolder == folder &&
        startsWith(started, state.folder))
        names[0] = started + startedFolder + 1;
    for (const char* name : names) {
        if (name == nullptr || name[0] == '\0')
            continue;
        size_t copyLength = base;
        state.copy[copyLength] = '\0';
        append(state.copy, size, copyLength, name);
        if (::access(state.copy, X_OK) != 0 || !onThisComputer(state.copy))
            continue;
        int count = 0;
        state.copyArguments[count++] = state.copy;
        state.copyArguments[count++] = const_cast<char*>(vesk_guard_installation_word);
        state.copyArguments[count++] = state.folder;
        for (int i = 1; i < argc; ++i)
            state.copyArguments[count++] = argv[i];
        state.copyArguments[count] = nullptr;
        ::execve(state.copy, state.copyArguments, environment);
    }
}

// Makes the pages from `start` to `end` private copies, with `protection` as they have it; waits
// for a folder that does not answer until the deadline. 0, or the error of the last try.
VESK_GUARD_INLINE int takeOwn(const char* start, const char* end, long page, int protection) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(start) & ~uintptr_t(page - 1);
    const size_t length = size_t(reinterpret_cast<uintptr_t>(end) - first);
    void* at = reinterpret_cast<void*>(first);
    for (;;) {
        if (::mprotect(at, length, protection | PROT_WRITE) != 0)
            return 0;  // they stay as they are
        const int error = populate(first, length);
        ::mprotect(at, length, protection);
        if (error == 0 || past(state.deadline))
            return error;
        waitBeforeTryingAgain();
    }
}

// The process's first initialiser. The system read its page to get here. Where the program file
// lies elsewhere than on this computer, it watches for SIGBUS first, then takes its own pages
// (this one among them, for its watch) into memory of its own. Where it can't within the wait,
// it runs this computer's copy in the process's place, or where there is none, ends with the
// watch's line: nothing of it but this page can be run.
VESK_GUARD_ENTRY_CODE void guardAtStart(int argc, char** argv, char** environment) {
    state.deadline = deadlineFromNow();
    readRunningFile();
    if (onThisComputer(vesk_guard_self_exe))
        return;
    state.guarded = true;
    watchBusErrors();
    const long page = ::sysconf(_SC_PAGESIZE);
    int error =
        takeOwn(__start_vesk_guard_entry, __stop_vesk_guard_entry, page, PROT_READ | PROT_EXEC);
    if (error == 0)
        error =
            takeOwn(__start_vesk_guard_code, __stop_vesk_guard_code, page, PROT_READ | PROT_EXEC);
    if (error == 0)
        return;
    state.error = error;
    runLocalCopyInstead(argc, argv, environment);
    endWithTheLine();
}

// --- The rest of the guard, which its entry took into memory of its own ---------------------

VESK_GUARD_CODE uintptr_t hexNumber(const char*& text) {
    uintptr_t value = 0;
    for (;; ++text) {
        const char c = *text;
        if (c >= '0' && c <= '9')
            value = value * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + uintptr_t(c - 'a' + 10);
        else
            return value;
    }
}

VESK_GUARD_CODE void skipField(const char*& text) {
    while (*text != ' ' && *text != '\n' && *text != '\0')
        ++text;
    while (*text == ' ')
        ++text;
}

// The mappings of the program file, as /proc/self/maps lists them ("start-end perms offset
// major:minor inode path"): those of the program's image that a file backs.
VESK_GUARD_CODE void findFileMappings() {
    state.rangeCount = 0;
    const int fd = ::open(vesk_guard_self_maps, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t got = 0;
    while (got + 1 < sizeof(state.maps)) {
        const ssize_t read = ::read(fd, state.maps + got, sizeof(state.maps) - 1 - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += size_t(read);
    }
    ::close(fd);
    state.maps[got] = '\0';
    const long page = ::sysconf(_SC_PAGESIZE);
    const uintptr_t imageStart = reinterpret_cast<uintptr_t>(__ehdr_start) & ~uintptr_t(page - 1);
    const uintptr_t imageEnd =
        (reinterpret_cast<uintptr_t>(_end) + uintptr_t(page - 1)) & ~uintptr_t(page - 1);
    for (const char* line = state.maps; *line != '\0' && state.rangeCount < kMaxRanges;) {
        const char* text = line;
        const uintptr_t start = hexNumber(text);
        ++text;
        const uintptr_t end = hexNumber(text);
        ++text;
        int protection = 0;
        protection |= text[0] == 'r' ? PROT_READ : 0;
        protection |= text[1] == 'w' ? PROT_WRITE : 0;
        protection |= text[2] == 'x' ? PROT_EXEC : 0;
        skipField(text);  // permissions
        skipField(text);  // offset
        skipField(text);  // device
        const char* inode = text;
        const bool fileBacked =
            !(inode[0] == '0' && (inode[1] == ' ' || inode[1] == '\n' || inode[1] == '\0'));
        if (fileBacked && start >= imageStart && end <= imageEnd && end > start)
            state.ranges[state.rangeCount++] = {start, size_t(end - start), protection};
        while (*line != '\n' && *line != '\0')
            ++line;
        if (*line == '\n')
            ++line;
    }
}

VESK_GUARD_CODE void* populatePieces(void*) {
    for (;;) {
        const size_t i = __atomic_fetch_add(&state.nextPiece, 1, __ATOMIC_RELAXED);
        if (i >= state.pieceCount || __atomic_load_n(&state.pieceError, __ATOMIC_RELAXED) != 0)
            return nullptr;
        if (const int error = populate(state.pieces[i].start, state.pieces[i].length)) {
            int none = 0;
            __atomic_compare_exchange_n(&state.pieceError, &none, error, false, __ATOMIC_RELAXED,
                                        __ATOMIC_RELAXED);
        }
    }
}

// The pages of the code, in pieces on a few threads at once.
VESK_GUARD_CODE int populateCode() {
    state.pieceCount = 0;
    for (size_t r = 0; r < state.rangeCount; ++r) {
        const Range& range = state.ranges[r];
        if ((range.protection & PROT_EXEC) == 0)
            continue;
        for (size_t offset = 0; offset < range.length && state.pieceCount < kMaxPieces;
             offset += kPieceBytes) {
            const size_t rest = range.length - offset;
            state.pieces[state.pieceCount++] = {range.start + offset,
                                                rest < kPieceBytes ? rest : kPieceBytes, 0};
        }
    }
    state.nextPiece = 0;
    state.pieceError = 0;
    pthread_t helpers[kReaders];
    int started = 0;
    for (int i = 1; i < kReaders; ++i) {
        if (::pthread_create(&helpers[started], nullptr, &populatePieces, nullptr) == 0)
            ++started;
    }
    populatePieces(nullptr);
    for (int i = 0; i < started; ++i)
        ::pthread_join(helpers[i], nullptr);
    return state.pieceError;
}

// One try to make every page of the program file's mappings a private copy: first those of
// its data and constants (among them what a new thread copies for its thread-local values), on
// this thread; then those of its code, on several. A mapping that can't be made writable for
// the time it takes has its pages read in at least. 0, or the error of a read that failed.
VESK_GUARD_CODE int takeImageOnce() {
    findFileMappings();
    bool writable[kMaxRanges] = {};
    for (size_t r = 0; r < state.rangeCount; ++r) {
        const Range& range = state.ranges[r];
        writable[r] = (range.protection & PROT_WRITE) != 0 ||
                      ::mprotect(reinterpret_cast<void*>(range.start), range.length,
                                 range.protection | PROT_WRITE) == 0;
    }
    int error = 0;
    for (size_t r = 0; r < state.rangeCount && error == 0; ++r) {
        const Range& range = state.ranges[r];
        if ((range.protection & PROT_EXEC) != 0)
            continue;
        if (writable[r]) {
            error = populate(range.start, range.length);
        } else if (::madvise(reinterpret_cast<void*>(range.start), range.length,
                             MADV_POPULATE_READ) != 0 &&
                   errno != EINVAL) {
            error = errno == EFAULT ? EIO : errno;
        }
    }
    if (error == 0)
        error = populateCode();
    for (size_t r = 0; r < state.rangeCount; ++r) {
        const Range& range = state.ranges[r];
        if ((range.protection & PROT_WRITE) == 0 && writable[r])
            ::mprotect(reinterpret_cast<void*>(range.start), range.length, range.protection);
    }
    return error;
}

// Tries until every page is taken or the wait is over: 0, or the error of the last try.
VESK_GUARD_CODE int takeImage() {
    for (;;) {
        const int error = takeImageOnce();
        if (error == 0 || past(state.deadline))
            return error;
        waitBeforeTryingAgain();
    }
}

// The second initialiser: where the entry guards the program, it takes every page of the program
// file into memory of the process's own; where it can't within the wait, this computer's copy
// runs in the process's place, if there is one.
VESK_GUARD_CODE void takeImageAtStart(int argc, char** argv, char** environment) {
    if (!state.guarded)
        return;
    state.error = takeImage();
    if (state.error != 0)
        runLocalCopyInstead(argc, argv, environment);
}

// First of all initialisers: those of the pre-initialisation array run before the libraries',
// in their order. Where a sanitizer starts there, first among the program's own. Aligned as one
// pointer is: the compiler aligns an object of that size to 16 bytes by itself, and the gap that
// could leave before it in the linker's list of initialisers would be called.
using Initialiser = void (*)(int, char**, char**);
struct GuardInitialisers {
    Initialiser entry;
    Initialiser image;
};
static_assert(alignof(GuardInitialisers) == alignof(Initialiser) &&
              sizeof(GuardInitialisers) == 2 * sizeof(Initialiser));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
__attribute__((section(".init_array.00101"), used, aligned(alignof(Initialiser))))
#else
__attribute__((section(".preinit_array"), used, aligned(alignof(Initialiser))))
#endif
GuardInitialisers guardInitialisers = {&guardAtStart, &takeImageAtStart};

}  // namespace

int KeepRunningImage() {
    if (!state.guarded || state.error != 0) {
        state.deadline = deadlineFromNow();
        if (!state.watching) {
            readRunningFile();
            watchBusErrors();
        }
        state.guarded = true;
        state.error = takeImage();
    }
    return state.error;
}

}  // namespace os
