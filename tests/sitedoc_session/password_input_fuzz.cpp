// Fuzzes the program password as a timer job gives it: whatever standard
// input holds is read through a pipe, bounded, and checked; nothing hangs or
// reads past the line.

#include "sitedoc/session/password_prompt.h"

#include <QString>

#include <algorithm>
#include <cstdint>

#include <unistd.h>

using namespace sardon::sitedoc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // What one pipe holds without a reader; a longer input is cut.
    size = std::min<std::size_t>(size, 60000);
    int fds[2];
    if (::pipe(fds) != 0)
        return 0;
    if (size > 0 && ::write(fds[1], data, size) != ssize_t(size))
        __builtin_trap();
    ::close(fds[1]);
    TPasswordPromptOptions options;
    options.inFd = fds[0];
    options.pipeWaitMs = 0;
    qsizetype longest = 0;
    const TPasswordGate gate = askProgramPassword(
        [&longest](const QString &entry) {
            longest = std::max(longest, entry.size());
            return entry == QStringLiteral("секрет12");
        },
        options);
    ::close(fds[0]);
    // A line is never taken past the reader's bound, and nothing read is no password.
    if (longest > 1024 || (size == 0 && gate != TPasswordGate::CannotAsk))
        __builtin_trap();
    return 0;
}
