// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The crash loop in small: the driver makes the window's changes on a roster of 300 players and is
// killed with SIGKILL at random moments; after each kill the next start must leave the file as
// before or as after the change in flight. First, that the check itself tells those apart.

#include "crashcheck.h"
#include "roster/rosterfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace crashcheck;

namespace {

constexpr int R = RosterRecord::Size;

QByteArray roster(int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += recordBytes(player(QStringLiteral("P%1").arg(i), i));
    return bytes;
}

Intent writing(int record, const QString &name)
{
    return {Intent::Write, record, recordBytes(player(name, 7))};
}

Intent removing(int record) { return {Intent::Remove, record, {}}; }

} // namespace

Q_DECLARE_METATYPE(std::vector<crashcheck::Intent>)

class CrashLoopTest : public QObject {
    Q_OBJECT
private slots:
    void checkTellsBeforeFromAfter_data();
    void checkTellsBeforeFromAfter();
    void logCutByTheKill();
    void fiftyKills();
};

void CrashLoopTest::checkTellsBeforeFromAfter_data()
{
    QTest::addColumn<std::vector<Intent>>("intents");
    QTest::addColumn<QByteArray>("found");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("changed");

    const QByteArray model = roster(6);
    const std::vector<Intent> one{writing(2, QStringLiteral("New"))};
    const std::vector<Intent> two{writing(2, QStringLiteral("New")), removing(1)};
    QByteArray written = model;
    written.replace(2 * R, R, recordBytes(player(QStringLiteral("New"), 7)));
    QByteArray removed = written;
    removed.remove(R, R);

    QByteArray torn = model;
    torn.replace(2 * R, R / 2, recordBytes(player(QStringLiteral("New"), 7)).left(R / 2));
    // Records moved down but the file not cut: each record is some old or new value, yet a player
    // shows twice. Only the file as a whole tells.
    QByteArray notCut = removed + written.right(R);

    QTest::newRow("nothing logged, nothing changed") << std::vector<Intent>() << model << true << false;
    QTest::newRow("nothing logged, yet changed") << std::vector<Intent>() << written << false << false;
    QTest::newRow("write not made") << one << model << true << false;
    QTest::newRow("write made") << one << written << true << true;
    QTest::newRow("write torn") << one << torn << false << false;
    QTest::newRow("earlier change lost") << two << model << false << false;
    QTest::newRow("removal not made") << two << written << true << false;
    QTest::newRow("removal made") << two << removed << true << true;
    QTest::newRow("removal moved, not cut") << two << notCut << false << false;
    QTest::newRow("append made") << std::vector<Intent>{writing(6, QStringLiteral("New"))}
                                 << model + recordBytes(player(QStringLiteral("New"), 7)) << true << true;
}

void CrashLoopTest::checkTellsBeforeFromAfter()
{
    QFETCH(std::vector<Intent>, intents);
    QFETCH(QByteArray, found);
    QFETCH(bool, ok);
    QFETCH(bool, changed);

    const Verdict verdict = check(roster(6), intents, found);
    QVERIFY2(verdict.ok == ok, qPrintable(verdict.problem));
    QCOMPARE(verdict.changed, changed);
    QCOMPARE(verdict.problem.isEmpty(), ok);
}

// A line the kill cut off was never followed by its change.
void CrashLoopTest::logCutByTheKill()
{
    const Intent w = writing(3, QStringLiteral("Cut"));
    const QByteArray log = logLine(removing(2)) + logLine(w).left(40);
    std::vector<Intent> intents;
    QString problem;
    QVERIFY(parseLog(log, &intents, &problem));
    QCOMPARE(intents.size(), std::size_t(1));
    QCOMPARE(intents[0].kind, Intent::Remove);
    QCOMPARE(intents[0].record, 2);

    QVERIFY(parseLog(log + logLine(w).mid(40), &intents, &problem));
    QCOMPARE(intents.size(), std::size_t(2));
    QCOMPARE(intents[1].bytes, w.bytes);
    QVERIFY(!parseLog("X 1\n", &intents, &problem));
}

void CrashLoopTest::fiftyKills()
{
    QTemporaryDir dir;
    QProcess driver;
    driver.setProcessChannelMode(QProcess::MergedChannels);
    driver.start(QStringLiteral(CRASHDRIVER), {QStringLiteral("loop"), dir.filePath(QStringLiteral("loop")),
                                               QStringLiteral("50"), QStringLiteral("1")});
    QVERIFY(driver.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(driver.readAll());
    QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("crash loop: 50 kills")), qPrintable(output));
    qInfo().noquote() << output.trimmed();
}

QTEST_GUILESS_MAIN(CrashLoopTest)
#include "tst_crashloop.moc"
