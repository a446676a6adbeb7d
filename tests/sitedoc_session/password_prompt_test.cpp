// The program password without a window: typed on a terminal with its echo
// off, or the first line of a pipe; nothing to read is told apart from a
// wrong password.

#include "sitedoc/session/password_prompt.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

using namespace sardon::sitedoc;

namespace {

const auto kRight = [](const QString &entry) { return entry == QStringLiteral("секрет12"); };

struct PipeCase
{
    const char *name;
    QByteArray input;    // written, then the pipe is closed
    TPasswordGate expected;
};

class PasswordFromAPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PasswordFromAPipe, TakesTheFirstLine)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const QByteArray input = GetParam().input;
    ASSERT_EQ(::write(fds[1], input.constData(), size_t(input.size())), input.size());
    ::close(fds[1]);
    TPasswordPromptOptions options;
    options.inFd = fds[0];
    EXPECT_EQ(askProgramPassword(kRight, options), GetParam().expected);
    ::close(fds[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, PasswordFromAPipe,
    ::testing::Values(PipeCase{"right", QByteArray("секрет12\n"), TPasswordGate::Open},
                      PipeCase{"rightWithoutLineEnd", QByteArray("секрет12"), TPasswordGate::Open},
                      PipeCase{"rightWithCrLf", QByteArray("секрет12\r\nmore\n"), TPasswordGate::Open},
                      PipeCase{"wrong", QByteArray("Секрет12\n"), TPasswordGate::Refused},
                      PipeCase{"emptyLine", QByteArray("\n"), TPasswordGate::Refused},
                      PipeCase{"nothing", QByteArray(), TPasswordGate::CannotAsk}),
    [](const auto &info) { return std::string(info.param.name); });

// An input that stays open and silent (a job started with a pipe nobody
// writes to) cannot hold the run for ever.
TEST(PasswordPrompt, SilentOpenPipeCannotAsk)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TPasswordPromptOptions options;
    options.inFd = fds[0];
    options.pipeWaitMs = 50;
    EXPECT_EQ(askProgramPassword(kRight, options), TPasswordGate::CannotAsk);
    ::close(fds[0]);
    ::close(fds[1]);
}

// Everything the terminal shows until it has nothing more within a moment.
QByteArray readScreen(int master)
{
    QByteArray shown;
    char buffer[512];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 300) <= 0)
            break;
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        shown.append(buffer, n);
    }
    return shown;
}

// On a terminal the typed password never shows, a wrong one is said and asked
// again, and the terminal's echo is back on afterwards.
TEST(PasswordPrompt, TerminalEntryIsNotEchoedAndMayBeRetried)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);

    TPasswordPromptOptions options;
    options.inFd = terminal;
    options.promptFd = terminal;
    TPasswordGate gate = TPasswordGate::CannotAsk;
    std::thread asking([&] { gate = askProgramPassword(kRight, options); });
    QByteArray screen = readScreen(master);
    EXPECT_TRUE(screen.contains("Ввод пароля. Значение: ")) << screen.toStdString();
    const QByteArray wrong("неверный1\n");
    ASSERT_EQ(::write(master, wrong.constData(), size_t(wrong.size())), wrong.size());
    screen = readScreen(master);
    const QByteArray right("секрет12\n");
    ASSERT_EQ(::write(master, right.constData(), size_t(right.size())), right.size());
    asking.join();
    screen += readScreen(master);
    EXPECT_EQ(gate, TPasswordGate::Open);
    EXPECT_TRUE(screen.contains("Неверное значение")) << screen.toStdString();
    EXPECT_FALSE(screen.contains("неверный1")) << screen.toStdString();
    EXPECT_FALSE(screen.contains("секрет12")) << screen.toStdString();
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO);
    ::close(terminal);
    ::close(master);
}

} // namespace
