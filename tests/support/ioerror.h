// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The roster file's failures reach the player as an EInOutError: its code (100, 101, 103, errno...)
// and its message. The file tests check both for each fault they inject.

#include "core/errors.h"

#include <QString>
#include <QTest>

/// The statement throws an EInOutError with this code and message:
///   QVERIFY_IO_ERROR(file.write(record), 5, "File access denied");
/// or, where the code is not the point, with this message alone:
///   QVERIFY_IO_ERROR(file.write(record), "File access denied");
#define QVERIFY_IO_ERROR(...) ZANDAVO_IO_ERROR_PICK(__VA_ARGS__, ZANDAVO_IO_ERROR_CODE, ZANDAVO_IO_ERROR_MESSAGE, )(__VA_ARGS__)

#define ZANDAVO_IO_ERROR_PICK(_1, _2, _3, chosen, ...) chosen

#define ZANDAVO_IO_ERROR_CATCH(statement, checks)                                                          \
    do {                                                                                                   \
        try {                                                                                              \
            statement;                                                                                     \
            QFAIL("no EInOutError from " #statement);                                                      \
        } catch (const EInOutError &e) {                                                                   \
            checks                                                                                         \
        }                                                                                                  \
    } while (false)

#define ZANDAVO_IO_ERROR_CODE(statement, expectedCode, expectedMessage)                                    \
    ZANDAVO_IO_ERROR_CATCH(statement, QCOMPARE(e.code(), expectedCode);                                    \
                           QCOMPARE(e.message(), QString(expectedMessage));)

#define ZANDAVO_IO_ERROR_MESSAGE(statement, expectedMessage)                                               \
    ZANDAVO_IO_ERROR_CATCH(statement, QCOMPARE(e.message(), QString(expectedMessage));)
