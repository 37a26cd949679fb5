// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line, read before any window exists, so that --help and --version answer on a
// machine without a display.

#pragma once

#include <QStringList>
#include <optional>

class QTextStream;

namespace commandline {

/// What the command line asks of the program.
struct Answer {
    /// Set: the program ends here with this status (--help, --version, a usage error).
    std::optional<int> exitCode;
    /// Not empty: the program only shows this reason why the game cannot start, and ends (the
    /// launcher's --show-start-failure, for a failure it finds before the game runs).
    QString startFailure;
};

/// Answers --help and --version on out and an unknown option or argument with the usage on err.
/// arguments holds the program's name first, as argv does.
Answer answer(const QStringList &arguments, QTextStream &out, QTextStream &err);

/// The same for main's own argc and argv, on standard output and standard error.
Answer answer(int argc, char *argv[]);

} // namespace commandline
