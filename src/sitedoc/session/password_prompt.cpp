#include "sitedoc/session/password_prompt.h"

#include <QByteArray>

#include <cerrno>
#include <optional>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sardon::sitedoc {

namespace {

// A password is at most ten characters; a longer line is read no further.
constexpr qsizetype kLineLimit = 1024;

void writeText(int fd, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += n;
    }
}

// One line from fd (without its end), nothing at end of input or when
// waitMs passes first (-1: no limit).
std::optional<QByteArray> readLine(int fd, int waitMs)
{
    QByteArray line;
    bool any = false;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break; // silent for too long
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kLineLimit)
            line.append(c);
    }
    if (!any)
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Prompts on a terminal and reads a line with its echo off; the echo is off
// before the prompt shows, and back on after.
std::optional<QByteArray> readHidden(int fd, int promptFd, const QString &prompt)
{
    termios saved{};
    const bool haveTerminal = ::tcgetattr(fd, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSANOW, &quiet);
    }
    writeText(promptFd, prompt);
    std::optional<QByteArray> line = readLine(fd, -1);
    if (haveTerminal)
        ::tcsetattr(fd, TCSANOW, &saved);
    return line;
}

} // namespace

TPasswordGate askProgramPassword(const std::function<bool(const QString &)> &check,
                                 const TPasswordPromptOptions &options)
{
    if (!::isatty(options.inFd)) {
        const std::optional<QByteArray> line = readLine(options.inFd, options.pipeWaitMs);
        if (!line)
            return TPasswordGate::CannotAsk;
        return check(QString::fromUtf8(*line)) ? TPasswordGate::Open : TPasswordGate::Refused;
    }
    // The words of the window's password dialog.
    for (int attempt = 0; attempt < TPasswordPromptOptions::kPromptAttempts; ++attempt) {
        const std::optional<QByteArray> line =
            readHidden(options.inFd, options.promptFd, QStringLiteral("Ввод пароля. Значение: "));
        if (!line)
            return TPasswordGate::Refused; // end of input: the person gave up
        if (check(QString::fromUtf8(*line)))
            return TPasswordGate::Open;
        writeText(options.promptFd, QStringLiteral("Неверное значение\n"));
    }
    return TPasswordGate::Refused;
}

} // namespace sardon::sitedoc
