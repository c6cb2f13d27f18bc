#pragma once
// What the operating system tells or does for the engine: the per-user data folder, the login name,
// the user's language, the running program's file, opening a web address.

#include <string>
#include <vector>

namespace os {

// The folder under which applications keep per-user data: $XDG_DATA_HOME, else ~/.local/share.
std::string userDataFolder();

// The login name of the current user ("" when it cannot be found).
std::string userName();

// The languages the user asks for, most wanted first, as two-letter lower-case codes: each entry of
// LANGUAGE (a colon-separated list of preferences, "de_AT:fr"), then the language of the first of
// LC_ALL, LC_MESSAGES and LANG that is set ("de_AT.UTF-8" gives "de"). Settings that name no
// language ("C", "POSIX", "C.UTF-8") add nothing; a code is listed once.
std::vector<std::string> userLanguages();

// The absolute path of the running program's file, links resolved (from /proc/self/exe); "" when the
// system does not tell.
std::string executablePath();

// Hands `address` to the desktop's opener (xdg-open) as a single argument, without a shell, and
// returns at once. False when the opener could not be started.
bool openAddress(const std::string& address);

// On a crash (segmentation fault, abort, bus error, arithmetic or illegal instruction) writes a line
// naming the signal and a backtrace to the file at `log_path` (appended), then lets the crash go on.
void installCrashHandler(const std::string& log_path);

} // namespace os
