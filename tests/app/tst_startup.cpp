// Start-up: what the window shows when the game comes up.

#include "support/gamefixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void freshStartShowsSelectionAndResetMachine();
};

void StartupTest::freshStartShowsSelectionAndResetMachine()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QCOMPARE(form.windowTitle(), QStringLiteral("Zandavo 3.0"));
    QVERIFY(form.InitPanel->isVisible());
    QVERIFY(!form.InitabortButton->isVisible());
    QVERIFY(!form.getPanel->isVisible());
    QVERIFY(!form.GetBitBtn->isVisible());
    QCOMPARE(form.InitBox->count(), 0);
    QCOMPARE(form.Edit1->text(), QStringLiteral("ROCK"));
    QCOMPARE(form.Edit2->text(), QStringLiteral("ON"));
    QCOMPARE(form.Edit3->text(), QStringLiteral("BUDDY!!!!!"));
    for (int n = 1; n <= 30; ++n) {
        const bool lit = n % 5 == 1;
        QCOMPARE(form.FindComponent(QStringLiteral("Im%1").arg(n))->isVisible(), lit);
        QCOMPARE(form.FindComponent(QStringLiteral("i%1").arg(n))->isVisible(), !lit);
    }
    QCOMPARE(game.savBytes().size(), 44);
    QVERIFY(game.dialogs.errors.isEmpty());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
