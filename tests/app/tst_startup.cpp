// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up: what the window shows when the game comes up, when the roster file cannot be opened,
// and what minimising and closing do to the running game.

#include "support/controls.h"
#include "support/listbox.h"
#include "app/gamesteps.h"
#include "machine/gametimer.h"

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
    QVERIFY(ui::InitPanel(form)->isVisible());
    QVERIFY(!ui::InitabortButton(form)->isVisible());
    QVERIFY(!ui::getPanel(form)->isVisible());
    QVERIFY(!ui::GetBitBtn(form)->isVisible());
    QCOMPARE(listbox::count(ui::InitBox(form)), 0);
    QCOMPARE(ui::Edit1(form)->text(), QStringLiteral("ROCK"));
    QCOMPARE(ui::Edit2(form)->text(), QStringLiteral("ON"));
    QCOMPARE(ui::Edit3(form)->text(), QStringLiteral("BUDDY!!!!!"));
    for (int n = 1; n <= 30; ++n) {
        const bool lit = n % 5 == 1;
        QCOMPARE(form.FindComponent(QStringLiteral("Im%1").arg(n))->isVisible(), lit);
        QCOMPARE(form.FindComponent(QStringLiteral("i%1").arg(n))->isVisible(), !lit);
    }
    QCOMPARE(ui::ErhalterEdit(form)->text(), QStringLiteral("Gruffo"));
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
    QCOMPARE(ui::ErhalterEdit(form)->text(), QStringLiteral("Gruffo"));
    QCOMPARE(form.roster().currentEntry(), -1);
    QVERIFY(ui::InitPanel(form)->isVisible());
    QVERIFY(ui::InitabortButton(form)->isVisible());
    QCOMPARE(listbox::count(ui::InitBox(form)), 0);
    QVERIFY(ui::Edit1(form)->text().isEmpty());
    for (int n = 1; n <= 30; ++n) {
        // Both images in view, the dark one on top: every lamp looks dark.
        QVERIFY(form.FindComponent(QStringLiteral("Im%1").arg(n))->isVisible());
        QVERIFY(form.FindComponent(QStringLiteral("i%1").arg(n))->isVisible());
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
    ui::Edit1(form)->setText(QStringLiteral("kept"));
    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    QCoreApplication::processEvents();
    QCOMPARE(ui::Edit1(form)->text(), QStringLiteral("kept"));
    QVERIFY(!ui::InitPanel(form)->isVisible());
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
