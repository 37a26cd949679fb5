// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the main window, read over AT-SPI by python3-pyatspi from the
// running game: the fields, the list, the reels with the symbol in view, the lamp ring as one group.
// A window for each screen is up at once, so the tree is read once for all of them.

#include "app/gamesteps.h"
#include "round/roundhelpers.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Node {
    int depth = 0;
    QString role;
    bool showing = false;
    QString name;
    QString description;
};

/// The game's accessibility tree as the screen reader's library reads it. The game answers the
/// reader's questions from an event loop that runs while the reader works, each at once: a loop
/// that polls would add its pause to every one of the reader's thousand-odd questions.
QList<Node> readTree(QString *error)
{
    QProcess reader;
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(120000);
    reader.start(qEnvironmentVariable("ZANDAVO_ATSPI_PYTHON", QStringLiteral("python3")),
                 {qEnvironmentVariable("ZANDAVO_SOURCE_DIR") + QStringLiteral("/tests/app/atspi_tree.py"),
                  QString::number(QCoreApplication::applicationPid())});
    loop.exec();
    if (reader.error() == QProcess::FailedToStart) {
        *error = QStringLiteral("the reader did not start: ") + reader.errorString();
        return {};
    }
    if (reader.state() != QProcess::NotRunning) {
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

/// The application's tree cut into its windows' subtrees, by window name.
QHash<QString, QList<Node>> byWindow(const QList<Node> &tree)
{
    QHash<QString, QList<Node>> windows;
    QList<Node> *current = nullptr;
    for (const Node &n : tree) {
        if (n.depth == 1)
            current = &windows[n.name];
        if (current && n.depth >= 1)
            current->append(n);
    }
    return windows;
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
    void initTestCase();
    void namedControls_data();
    void namedControls();
    void reelsNameTheSymbolInView();
    void cleanupTestCase();

private:
    /// A game of its own at the screen, its window named after the screen, so one reading of the
    /// tree serves every screen.
    TGlForm &openAt(const QString &screen);
    std::vector<std::unique_ptr<GameFixture>> m_games; // closed last to first: each restores the directory before it
    QHash<QString, QList<Node>> m_trees;               // by screen
    QString m_error;
};

namespace {

QString windowName(const QString &screen)
{
    return QStringLiteral("Zandavo 3.0 [%1]").arg(screen);
}

} // namespace

TGlForm &AccessibilityTest::openAt(const QString &screen)
{
    m_games.push_back(std::make_unique<GameFixture>());
    GameFixture &game = *m_games.back();
    game.start();
    TGlForm &form = game.form();
    form.setWindowTitle(windowName(screen));
    if (screen == QLatin1String("name"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("InitnewBtn")), Qt::LeftButton);
    if (screen == QLatin1String("stake") || screen == QLatin1String("withdrawal") || screen == QLatin1String("reels"))
        steps::createPlayer(game);
    if (screen == QLatin1String("stake"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("SpiBitBtn")), Qt::LeftButton);
    if (screen == QLatin1String("withdrawal"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("GetBitBtn")), Qt::LeftButton);
    if (screen == QLatin1String("reels")) {
        // Reel 1 turns a few steps and comes to rest; reel 2's start button then comes up.
        steps::placeStake(game);
        QTest::mouseClick(form.FindComponent(QStringLiteral("staButton1")), Qt::LeftButton);
        for (int step = 0; step < 4; ++step)
            ui::tick(ui::Timer1(form));
        QTest::mouseClick(form.FindComponent(QStringLiteral("stoButton1")), Qt::LeftButton);
        round_test::tickUntilOff(ui::Timer1(form));
    }
    return form;
}

void AccessibilityTest::initTestCase()
{
    for (const char *screen : {"selection", "name", "stake", "withdrawal", "reels"})
        openAt(QString::fromLatin1(screen));
    QVERIFY(m_games.back()->form().FindComponent(QStringLiteral("staButton2"))->isVisible());
    const QList<Node> tree = readTree(&m_error);
    const QHash<QString, QList<Node>> windows = byWindow(tree);
    for (const char *screen : {"selection", "name", "stake", "withdrawal", "reels"})
        m_trees.insert(QString::fromLatin1(screen), windows.value(windowName(QString::fromLatin1(screen))));
}

void AccessibilityTest::cleanupTestCase()
{
    while (!m_games.empty())
        m_games.pop_back();
}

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
    const QList<Node> &tree = m_trees[screen];
    QVERIFY2(!tree.isEmpty(), qPrintable(m_error));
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
    const QList<Node> &tree = m_trees[QStringLiteral("reels")];
    QVERIFY2(!tree.isEmpty(), qPrintable(m_error));
    TGlForm &form = m_games.back()->form();
    for (int reel = 1; reel <= 3; ++reel) {
        const QString symbol = form.component<QLineEdit>(QStringLiteral("Edit%1").arg(reel))->text();
        const QString prefix = QStringLiteral("reel %1: ").arg(reel);
        QStringList inView;
        for (const Node &n : tree) {
            if (n.showing && n.role == QLatin1String("image") && n.name.startsWith(prefix))
                inView << n.name;
        }
        // The next reel's start button says where this one came to rest.
        if (reel == 1) {
            const QString start = prefix + symbol + QStringLiteral(", start reel 2");
            QVERIFY2(std::any_of(tree.cbegin(), tree.cend(),
                                 [&](const Node &n) { return n.showing && n.role == QLatin1String("push button") && n.name == start; }),
                     qPrintable(describe(tree)));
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
