// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The champion's date as the roster file keeps it: today in the user's short date format where that
// is all digits and fits the record's 10 characters whole, day.month.year otherwise.

#include "roster/datetext.h"

#include <QDate>
#include <QLocale>
#include <QTest>

class ChampionDateTest : public QObject {
    Q_OBJECT
private slots:
    void championDateFitsWhole_data();
    void championDateFitsWhole();
};

void ChampionDateTest::championDateFitsWhole_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");   // 17 December 2026
    QTest::addColumn<QString>("early");  // 5 January 2026: a day and month of one digit each
    // The user's short date as it stands, where it is all numbers and fits the 10 characters.
    QTest::newRow("US English, two-digit year") << QLocale(QStringLiteral("en_US")) << QStringLiteral("12/17/26") << QStringLiteral("1/5/26");
    QTest::newRow("German, two-digit year") << QLocale(QStringLiteral("de_DE")) << QStringLiteral("17.12.26") << QStringLiteral("05.01.26");
    QTest::newRow("British English") << QLocale(QStringLiteral("en_GB")) << QStringLiteral("17/12/2026") << QStringLiteral("05/01/2026");
    QTest::newRow("Japanese, year first") << QLocale(QStringLiteral("ja_JP")) << QStringLiteral("2026/12/17") << QStringLiteral("2026/01/05");
    QTest::newRow("Swedish, ISO") << QLocale(QStringLiteral("sv_SE")) << QStringLiteral("2026-12-17") << QStringLiteral("2026-01-05");
    QTest::newRow("Russian") << QLocale(QStringLiteral("ru_RU")) << QStringLiteral("17.12.2026") << QStringLiteral("05.01.2026");
    // Day.month.year otherwise: a short date that names the month, ...
    QTest::newRow("C: month name") << QLocale(QLocale::C) << QStringLiteral("17.12.2026") << QStringLiteral("05.01.2026");
    QTest::newRow("POSIX: month name") << QLocale(QStringLiteral("POSIX")) << QStringLiteral("17.12.2026") << QStringLiteral("05.01.2026");
    // ... one longer than the field ("2026. 12. 17."), ...
    QTest::newRow("Hungarian, too long") << QLocale(QStringLiteral("hu_HU")) << QStringLiteral("17.12.2026") << QStringLiteral("05.01.2026");
    // ... or one in digits the single-byte file cannot hold.
    QTest::newRow("Egyptian Arabic digits") << QLocale(QStringLiteral("ar_EG")) << QStringLiteral("17.12.2026") << QStringLiteral("05.01.2026");
}

void ChampionDateTest::championDateFitsWhole()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QString, early);
    QCOMPARE(dateTextOfTen(locale, QDate(2026, 12, 17)), text);
    QCOMPARE(dateTextOfTen(locale, QDate(2026, 1, 5)), early);
}

QTEST_GUILESS_MAIN(ChampionDateTest)

#include "tst_championdate.moc"
