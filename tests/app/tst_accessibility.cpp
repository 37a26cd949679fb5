// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the main window, read over AT-SPI by python3-pyatspi from the
// running game: the fields, the list, the reels with the symbol in view, the lamp ring as one group.

#include "app/gamesteps.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

namespace {

struct Node {
    int depth = 0;
    QString role;
    bool showing = false;
    QString name;
    QString description;
};

/// The game's accessibility tree as the screen reader's library reads it. The game answers the
/// questions from its event loop, which runs while the reader works.
QList<Node> readTree(QString *error)
{
    QProcess reader;
    reader.start(qEnvironmentVariable("ZANDAVO_ATSPI_PYTHON", QStringLiteral("python3")),
                 {qEnvironmentVariable("ZANDAVO_SOURCE_DIR") + QStringLiteral("/tests/app/atspi_tree.py"),
                  QString::number(QCoreApplication::applicationPid())});
    if (!QTest::qWaitFor([&] { return reader.state() == QProcess::NotRunning; }, 120000)) {
        reader.kill();
        reader.waitForFinished();
        *error = QStringLiteral("the reader did not finish");
        return {};
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    QList<Node> nodes;
    for (const QString &line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 5)
            nodes.append({f[0].toInt(), f[1], f[2] == QLatin1String("1"), f[3], f[4]});
    }
    return nodes;
}

QString describe(const QList<Node> &nodes)
{
    QStringList lines;
    for (const Node &n : nodes) {
        if (n.showing)
            lines << QStringLiteral("%1%2 \"%3\" (%4)").arg(QString(n.depth * 2, QLatin1Char(' ')), n.role, n.name, n.description);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void namedControls_data();
    void namedControls();
    void reelsNameTheSymbolInView();
};

void AccessibilityTest::namedControls_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("expected"); // "role|name|description": each shown once
    QTest::newRow("player selection")
        << QStringLiteral("selection")
        << QStringList{QStringLiteral("list|players|the stored players with their balances; choose one and load it"),
                       QStringLiteral("panel|lamp ring|30 lamps round the title ZANDAVO; they chase round while a reel turns")};
    QTest::newRow("name entry") << QStringLiteral("name") << QStringList{QStringLiteral("text|player name|up to 20 characters")};
    QTest::newRow("stake")
        << QStringLiteral("stake")
        << QStringList{QStringLiteral("text|money|your balance in play dollars"),
                       QStringLiteral("text|symbol of reel 1|what reel 1 shows"),
                       QStringLiteral("text|symbol of reel 2|what reel 2 shows"),
                       QStringLiteral("text|symbol of reel 3|what reel 3 shows"),
                       QStringLiteral("text|stake|How much do you want to risk?"),
                       QStringLiteral("panel|lamp ring|30 lamps round the title ZANDAVO; they chase round while a reel turns")};
    QTest::newRow("withdrawal")
        << QStringLiteral("withdrawal") << QStringList{QStringLiteral("text|amount to withdraw|How much do you want to withdraw?")};
}

void AccessibilityTest::namedControls()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, expected);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    if (screen == QLatin1String("name"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("InitnewBtn")), Qt::LeftButton);
    if (screen == QLatin1String("stake") || screen == QLatin1String("withdrawal"))
        steps::createPlayer(game);
    if (screen == QLatin1String("stake"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("SpiBitBtn")), Qt::LeftButton);
    if (screen == QLatin1String("withdrawal"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("GetBitBtn")), Qt::LeftButton);

    QString error;
    const QList<Node> tree = readTree(&error);
    QVERIFY2(!tree.isEmpty(), qPrintable(error));
    const QString shown = describe(tree);
    for (const QString &want : expected) {
        const QStringList f = want.split(QLatin1Char('|'));
        int found = 0;
        for (const Node &n : tree)
            found += n.showing && n.role == f[0] && n.name == f[1] && n.description == f[2];
        QVERIFY2(found == 1, qPrintable(QStringLiteral("%1 found %2 times in\n%3").arg(want).arg(found).arg(shown)));
    }
    // No picture in view is left unnamed: the 60 lamp pictures are the one lamp ring.
    for (const Node &n : tree)
        QVERIFY2(!(n.showing && n.role == QLatin1String("image") && n.name.isEmpty()), qPrintable(shown));
}

void AccessibilityTest::reelsNameTheSymbolInView()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    steps::placeStake(game);
    // Reel 1 turns a few steps and comes to rest; reel 2's start button then comes up.
    QTest::mouseClick(form.FindComponent(QStringLiteral("staButton1")), Qt::LeftButton);
    QTest::qWait(300);
    QTest::mouseClick(form.FindComponent(QStringLiteral("stoButton1")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form.FindComponent(QStringLiteral("staButton2"))->isVisible(), 60000);

    QString error;
    const QList<Node> tree = readTree(&error);
    QVERIFY2(!tree.isEmpty(), qPrintable(error));
    for (int reel = 1; reel <= 3; ++reel) {
        const QString symbol = form.component<QLineEdit>(QStringLiteral("Edit%1").arg(reel))->text();
        const QString prefix = QStringLiteral("reel %1: ").arg(reel);
        QStringList inView;
        for (const Node &n : tree) {
            if (n.showing && n.name.startsWith(prefix))
                inView << n.name;
        }
        // Reels 2 and 3 have not turned: they show their first picture, whose symbol the reset does not write.
        if (reel == 1)
            QCOMPARE(inView, QStringList{prefix + symbol});
        else
            QCOMPARE(inView.size(), 1);
    }
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
