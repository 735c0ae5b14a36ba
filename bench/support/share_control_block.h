#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>

#include "delayfs_ctl.h"

namespace bench {

// The simulated share's control block, to set its switches, when VESK_BENCH_SHARE_CONTROL
// names its control file; nullptr otherwise. For the benchmarks whose target has the delayfs
// folder among its include folders; unmapped with munmap(block, sizeof(delayfs_ctl)).
inline delayfs_ctl* mapShareControlBlock() {
    const QByteArray path = QFile::encodeName(qEnvironmentVariable("VESK_BENCH_SHARE_CONTROL"));
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR);
    if (fd < 0)
        return nullptr;
    void* block = ::mmap(nullptr, sizeof(delayfs_ctl), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return block == MAP_FAILED ? nullptr : static_cast<delayfs_ctl*>(block);
}

}  // namespace bench
