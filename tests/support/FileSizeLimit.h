#pragma once
// Runs a piece of a test in a child process whose files cannot grow past a limit: a disk that
// fills up at a chosen byte, without a real disk. SIGXFSZ is ignored there, so the limit is a
// failed write, as the programs see it.
#include <QByteArray>

#include <functional>
#include <sys/resource.h>

namespace testsupport {

struct LimitedRun {
    bool exited = false; // the child ended by _exit, not by a signal
    int exitCode = -1;
    QByteArray told; // what the child sent through tell()
};

// body runs in the child and returns its exit code; tell(bytes) passes a few bytes back.
LimitedRun RunWithFileSizeLimit(rlim_t bytes,
                                const std::function<int(const std::function<void(const QByteArray&)>& tell)>& body);

} // namespace testsupport
