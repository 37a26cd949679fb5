// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A test that cannot run here at all (no root for the other-user test, no sound server, no print
// server) says so on a line of its own that ctest reads (SKIP_REGULAR_EXPRESSION, set for every test
// in tests/CMakeLists.txt): it shows as skipped, not passed, and under CI (CI=true) scripts/test.sh
// fails the run, since the test command installed everything. Call ZANDAVO_SKIP_SUITE from
// initTestCase only; a single case or data row that does not apply here keeps a plain QSKIP, which
// leaves the test passed.

#include <QByteArray>
#include <QString>
#include <QTest>

#include <cstdio>

namespace testskip {

/// What ctest looks for; the shell tests print the same (support/skip.sh).
inline constexpr const char *Marker = "zandavo-test-skipped: ";

/// Prints the marker line with the reason and returns the reason for QSKIP.
inline QByteArray announce(const QString &reason)
{
    const QByteArray text = reason.toLocal8Bit();
    std::printf("%s%s\n", Marker, text.constData());
    std::fflush(stdout);
    return text;
}

} // namespace testskip

/// Skips the whole test: the marker line for ctest, then QSKIP. Use in initTestCase.
#define ZANDAVO_SKIP_SUITE(reason)                                                                         \
    do {                                                                                                   \
        const QByteArray zandavoSkipReason = testskip::announce(QString(reason));                         \
        QSKIP(zandavoSkipReason.constData());                                                              \
    } while (false)
