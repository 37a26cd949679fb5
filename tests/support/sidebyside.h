// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For a test whose cases spend their time waiting on a device or a server of their own (sounds played
// at the device's rate, a private sound server started, stopped and killed): every case, each row of
// a data-driven one, runs in a process of its own, a few at once, so their waits overlap instead of
// adding up. Each case runs exactly as it would alone (initTestCase, init, the case, cleanup,
// cleanupTestCase); the logs are printed one after the other, in the test's order, and the test
// fails if any case failed. Started with arguments (a case's name, -o, -v2, ...), the test runs as
// any QtTest does, every case in this process, one after the other.

#include <QTest>

namespace sidebyside {

/// How many cases run at once: enough for their waits to overlap, few enough that a busy two-core
/// machine still gives each case's sound thread its turn in time.
constexpr int kAtOnce = 4;

/// Started without arguments: runs the test's cases side by side and returns the test's exit status.
/// Otherwise (a case's name, -o, -datatags, ...) returns -1, and the caller runs the test as usual.
/// Call it first in main(), before the application is made.
int runApart(int argc, char **argv, int atOnce = kAtOnce);

/// Whether this process only lists the cases for runApart: a test can leave out what its cases
/// need (a display server of its own) and that a listing does not.
bool listing();

} // namespace sidebyside

// As QTEST_MAIN and QTEST_GUILESS_MAIN, with the application's class given.
#define ZANDAVO_TEST_MAIN_SIDE_BY_SIDE(TestObject, Application)                                            \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        if (const int status = sidebyside::runApart(argc, argv); status >= 0)                              \
            return status;                                                                                 \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                 \
        Application app(argc, argv);                                                                       \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                           \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    }
