// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line, read before any window exists, so that --help and --version answer on a
// machine without a display.

#pragma once

#include <QStringList>
#include <optional>

class QTextStream;

namespace commandline {

/// Answers --help and --version on out and an unknown option or argument with the usage on err.
/// Returns the exit code when the program is to end here, nothing when the game is to start.
/// arguments holds the program's name first, as argv does.
std::optional<int> answer(const QStringList &arguments, QTextStream &out, QTextStream &err);

/// The same for main's own argc and argv, on standard output and standard error.
std::optional<int> answer(int argc, char *argv[]);

} // namespace commandline
