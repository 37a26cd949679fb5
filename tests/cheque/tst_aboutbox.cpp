// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The about box: File, Info shows it with the recipient name; it closes from its OK button and
// never blocks the main window.

#include "support/controls.h"
#include "support/gamefixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QString label(TInfoForm &box, const char *name)
{
    QLabel *l = box.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

void openAbout(GameFixture &game)
{
    game.form().ui().Info2->trigger();
    QVERIFY(game.infoForm().isVisible());
}

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void showsRecipientWithOkFocused();
    void keysOnOk_data();
    void keysOnOk();
    void openCloseOpenShowsTheSame();
    void infoWhileOpenOnlyRaisesAndMainWindowStaysUsable();
};

void AboutBoxTest::showsRecipientWithOkFocused()
{
    GameFixture game;
    game.start();
    TInfoForm &box = game.infoForm();
    QVERIFY(!box.isVisible());

    openAbout(game);

    QCOMPARE(box.windowTitle(), QStringLiteral("Info"));
    QCOMPARE(label(box, "Label9"), QStringLiteral("made eclusively for :"));
    QCOMPARE(box.Label10->text(), QStringLiteral("Gruffo"));
    QCOMPARE(box.focusWidget(), box.BitBtn1);
    QCOMPARE(box.BitBtn1->text(), QStringLiteral("OK"));
    QVERIFY(box.BitBtn1->isDefault());
    QCOMPARE(box.windowModality(), Qt::NonModal);
    QVERIFY(game.form().isVisible());
}

void AboutBoxTest::keysOnOk_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void AboutBoxTest::keysOnOk()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    GameFixture game;
    game.start();
    TInfoForm &box = game.infoForm();
    openAbout(game);

    // The key goes where the keyboard focus of the box is.
    QTest::keyClick(box.focusWidget(), Qt::Key(key));

    QCOMPARE(box.isVisible(), !closes);
    QVERIFY(game.form().isVisible());
    QVERIFY(game.dialogs.errors.isEmpty());
}

void AboutBoxTest::openCloseOpenShowsTheSame()
{
    GameFixture game;
    game.start();
    TInfoForm &box = game.infoForm();
    for (int round = 0; round < 2; ++round) {
        openAbout(game);
        QCOMPARE(label(box, "Label9"), QStringLiteral("made eclusively for :"));
        QCOMPARE(box.Label10->text(), QStringLiteral("Gruffo"));
        QCOMPARE(box.focusWidget(), box.BitBtn1);
        QTest::mouseClick(box.BitBtn1, Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }
    // Closing the box is no end of the game.
    QVERIFY(game.form().isVisible());
    QVERIFY(game.form().roster().isOpen());
}

void AboutBoxTest::infoWhileOpenOnlyRaisesAndMainWindowStaysUsable()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    TInfoForm &box = game.infoForm();
    openAbout(game);

    // Were the show step run again, the label would follow the changed name.
    form.ui().ErhalterEdit->setText(QStringLiteral("Somebody"));
    form.ui().Info2->trigger();
    QVERIFY(box.isVisible());
    QCOMPARE(box.Label10->text(), QStringLiteral("Gruffo"));

    // The main window takes clicks while the box is open.
    QVERIFY(!QApplication::activeModalWidget());
    QTest::mouseClick(form.ui().InitnewBtn, Qt::LeftButton);
    QVERIFY(form.ui().NamePanel->isVisible());
    QVERIFY(box.isVisible());

    // Shown afresh after closing, the box reads the name again.
    box.BitBtn1->click();
    form.ui().Info2->trigger();
    QCOMPARE(box.Label10->text(), QStringLiteral("Somebody"));
}

QTEST_MAIN(AboutBoxTest)
#include "tst_aboutbox.moc"
