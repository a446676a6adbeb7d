#pragma once
// sitedoc's exit codes. The operating system keeps the low 8 bits of a
// process's status, so a parent sees 1441 as 161.

namespace sardon::sitedoc {
inline constexpr int kExitAlreadyRunning = 12;      // a running sitedoc was raised instead
inline constexpr int kExitRegistered = 138;         // "23": registration written, no window
inline constexpr int kExitPasswordRefused = 1441;   // the program password was not given
} // namespace sardon::sitedoc
