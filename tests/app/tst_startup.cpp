// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: what the window shows when the game comes up, when the roster file cannot be opened,
// and what minimising and closing do to the running game.

#include "support/controls.h"
#include "support/listbox.h"
#include "app/gamesteps.h"
#include "system/gametimer.h"

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void freshStartShowsSelectionAndResetMachine();
    void unopenableRosterStopsStartUpButShowsTheWindow();
    void minimiseAndRestoreNeitherRestartsNorClosesTheRoster();
    void closingWhileAReelTurnsStoresNothing();
};

void StartupTest::freshStartShowsSelectionAndResetMachine()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QCOMPARE(form.windowTitle(), QStringLiteral("Zandavo 3.0"));
    QVERIFY(form.ui().InitPanel->isVisible());
    QVERIFY(!form.ui().InitabortButton->isVisible());
    QVERIFY(!form.ui().getPanel->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
    QCOMPARE(listbox::count(form.ui().InitBox), 0);
    QCOMPARE(form.ui().Edit1->text(), QStringLiteral("ROCK"));
    QCOMPARE(form.ui().Edit2->text(), QStringLiteral("ON"));
    QCOMPARE(form.ui().Edit3->text(), QStringLiteral("BUDDY!!!!!"));
    for (int n = 1; n <= 30; ++n) {
        const bool lit = n % 5 == 1;
        QCOMPARE(form.ui().Lamps->isLit(n), lit);
    }
    QCOMPARE(form.ui().ErhalterEdit->text(), QStringLiteral("Gruffo"));
    QCOMPARE(form.roster().currentEntry(), -1);
    QCOMPARE(game.savBytes().size(), 44);
    QVERIFY(game.dialogs.errors.isEmpty());
}

void StartupTest::unopenableRosterStopsStartUpButShowsTheWindow()
{
    GameFixture game;
    QVERIFY(QDir().mkpath(game.path(QStringLiteral("sav")))); // a directory where the file should be
    game.start();
    TGlForm &form = game.form();
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("I/O error 103.")});
    QVERIFY(form.isVisible());
    // The steps before the roster ran, the machine reset after it did not.
    QCOMPARE(form.ui().ErhalterEdit->text(), QStringLiteral("Gruffo"));
    QCOMPARE(form.roster().currentEntry(), -1);
    QVERIFY(form.ui().InitPanel->isVisible());
    QVERIFY(form.ui().InitabortButton->isVisible());
    QCOMPARE(listbox::count(form.ui().InitBox), 0);
    QVERIFY(form.ui().Edit1->text().isEmpty());
    for (int n = 1; n <= 30; ++n) {
        // Every lamp dark, as the ring was made.
        QVERIFY(!form.ui().Lamps->isLit(n));
    }
    QVERIFY(QFileInfo(game.path(QStringLiteral("sav"))).isDir());

    // The file never opened, so closing it at the end reports the same error again.
    game.close();
    QCOMPARE(game.dialogs.errors,
             (QStringList{QStringLiteral("I/O error 103."), QStringLiteral("I/O error 103.")}));
}

void StartupTest::minimiseAndRestoreNeitherRestartsNorClosesTheRoster()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game, QStringLiteral("Mia"));
    form.ui().Edit1->setText(QStringLiteral("kept"));
    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    QCoreApplication::processEvents();
    QCOMPARE(form.ui().Edit1->text(), QStringLiteral("kept"));
    QVERIFY(!form.ui().InitPanel->isVisible());
    QVERIFY(form.roster().isOpen());
    QVERIFY(game.dialogs.errors.isEmpty());
}

void StartupTest::closingWhileAReelTurnsStoresNothing()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game, QStringLiteral("Mia"));
    steps::placeStake(game, QStringLiteral("100"));
    QTest::mouseClick(form.FindComponent(QStringLiteral("staButton1")), Qt::LeftButton);
    QVERIFY(ui::Timer1(form)->enabled());
    const QByteArray before = game.savBytes();
    game.close();
    QVERIFY(!form.isVisible());
    QVERIFY(!form.roster().isOpen());
    QCOMPARE(game.savBytes(), before);
    QVERIFY(game.dialogs.errors.isEmpty());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
