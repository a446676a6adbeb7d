#pragma once
// The program password where there is no window to ask it in (reports from
// the command line): from a terminal it is typed without echo; from anything
// else (a pipe, a file: how a timer job gives it) the first line of standard
// input is taken. Nothing to read means it cannot be asked, which the caller
// reports with a status of its own rather than going on unprotected.

#include <QString>

#include <functional>

namespace sardon::sitedoc {

enum class TPasswordGate {
    Open,       // the password was given and is right
    Refused,    // a wrong password (on a terminal: after kPromptAttempts tries)
    CannotAsk,  // standard input gave nothing: no terminal and no line
};

struct TPasswordPromptOptions
{
    static constexpr int kPromptAttempts = 3;
    int inFd = 0;          // where the password comes from
    int promptFd = 2;      // where a terminal is prompted
    // How long a pipe may take to give its line; an input that stays open
    // and silent must not hold a timer job for ever.
    int pipeWaitMs = 10000;
};

// Asks for the password and checks each entry with `check`.
TPasswordGate askProgramPassword(const std::function<bool(const QString &)> &check,
                                 const TPasswordPromptOptions &options = {});

} // namespace sardon::sitedoc
