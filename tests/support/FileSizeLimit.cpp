/*
 * Forks a child that caps its file size at bytes with SIGXFSZ ignored, runs body there, and
 * returns what body sent through tell over a pipe, with how the child ended. If pipe or fork
 * fails, the default LimitedRun comes back with exited false.
 */
#include "FileSizeLimit.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

LimitedRun RunWithFileSizeLimit(rlim_t bytes,
                                const std::function<int(const std::function<void(const QByteArray&)>& tell)>& body)
{
    LimitedRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    if (pid == 0) {
        close(out[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto tell = [&](const QByteArray& text) {
            if (write(out[1], text.constData(), size_t(text.size())) < 0)
                _exit(125);
        };
        // _exit keeps the child from running the exit handlers and static destructors it carries
        // over from the test process.
        _exit(body(tell));
    }
    close(out[1]);
    QByteArray told(4096, '\0');
    // One read of at most 4096 bytes; a read error counts as nothing told.
    told.truncate(std::max<ssize_t>(read(out[0], told.data(), size_t(told.size())), 0));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.told = told;
    return run;
}

} // namespace testsupport
