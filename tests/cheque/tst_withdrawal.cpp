// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Withdrawal and the cheque window, printed on the fake printer: which amounts are paid out, what
// the cheque says, and what a failed print leaves behind.

#include "support/controls.h"
#include "chequehelpers.h"
#include "system/gametimer.h"
#include "round/roundhelpers.h"
#include "support/storedplayers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <QTest>
#include <limits>

using namespace cheque_test;

namespace {

const QString Impossible = QStringLiteral("That`s really impossible!!!");
const QString Staked = QStringLiteral("You can\u00b4t withdraw money witch you have staked");
const QString NoPrinter = QStringLiteral("There is no default printer currently selected");

/// A roster file holding "Ann" with balance plus stake: a round lost at stake leaves her balance.
QByteArray savOfAnn(const QString &balance, qint64 stake)
{
    return rosterFileOf({player(QStringLiteral("Ann"), balance.toInt() + qint32(stake))});
}

/// True when some pixel of rect in image is close to colour (labels are antialiased).
bool hasColourIn(const QImage &image, const QRect &rect, QColor colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    return false;
}

} // namespace

class WithdrawalTest : public QObject {
    Q_OBJECT
public:
    /// Starts game with player "Ann" (stored, or new when game has no roster file), plays a round
    /// lost at stake when it is not 0, and opens the withdrawal panel.
    static void openWithdrawal(GameFixture &game, qint64 stake);

private slots:
    void amounts_data();
    void amounts();
    void chequeShowsPlayerRecipientDateAndAmount();
    void getDollarsAndAbortKeepTheEntry();
    void failedPrintKeepsTheMoneyAndThePanel();
    void secondWithdrawalWhileChequeIsUpPrintsAgain();
    void answers_data();
    void answers();
    void waitingForTheAnswerHoldsThePanel();
    void leftOutChequeWaitsForTheAnswer();
};

void WithdrawalTest::openWithdrawal(GameFixture &game, qint64 stake)
{
    game.start();
    TGlForm &form = game.form();
    if (listbox::count(form.ui().InitBox) > 0)
        QVERIFY(round_test::loadPlayer(form, 0));
    else
        QVERIFY(round_test::newPlayer(form, QStringLiteral("Ann")));
    if (stake > std::numeric_limits<qint32>::max()) {
        // Test-only path: the stake field takes 32 bits, so no round can place this stake. It shows
        // that the withdrawal compares the whole stake instead of cutting it to 32 bits.
        form.m_game->machine().setStake(stake);
    } else if (stake > 0) {
        QVERIFY(round_test::playWholeRound(form, QString::number(stake), 2, 3, 4));
    }
    QTest::mouseClick(form.ui().GetBitBtn, Qt::LeftButton);
}

void WithdrawalTest::amounts_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<qint64>("stake");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message"); // plain message box, if any
    QTest::addColumn<QString>("error");   // error display, if any
    QTest::addColumn<QString>("balanceAfter");
    QTest::addColumn<QString>("entryAfter");
    QTest::addColumn<QString>("amountLine"); // the cheque's amount line; empty: no cheque

    QTest::newRow("empty entry prints 0")
        << "250" << qint64(0) << "" << "" << "" << "250" << "0" << "0  Dollars";
    QTest::newRow("balance minus stake leaves the stake")
        << "250" << qint64(50) << "200" << "" << "" << "50" << "200" << "200  Dollars";
    QTest::newRow("one above balance minus stake")
        << "250" << qint64(50) << "201" << Staked << "" << "250" << "201" << "";
    QTest::newRow("stake 0: the whole balance")
        << "250" << qint64(0) << "250" << "" << "" << "0" << "250" << "250  Dollars";
    QTest::newRow("above the balance") << "250" << qint64(0) << "251" << Impossible << "" << "250" << "250" << "";
    QTest::newRow("negative") << "250" << qint64(0) << "-1" << Impossible << "" << "250" << "250" << "";
    QTest::newRow("negative balance refuses even 0")
        << "-10" << qint64(0) << "0" << Impossible << "" << "-10" << "-10" << "";
    QTest::newRow("stake above the balance refuses 0")
        << "30" << qint64(50) << "0" << Staked << "" << "30" << "0" << "";
    QTest::newRow("stake above the balance refuses an empty entry")
        << "30" << qint64(50) << "" << Staked << "" << "30" << "0" << "";
    // Cut to 32 bits this stake would be 10 and let 240 through.
    QTest::newRow("stake beyond 32 bits")
        << "250" << (qint64(1) << 32) + 10 << "0" << Staked << "" << "250" << "0" << "";
    QTest::newRow("leading zeros are paid and printed as typed")
        << "250" << qint64(0) << "007" << "" << "" << "243" << "007" << "007  Dollars";
    QTest::newRow("not a number")
        << "250" << qint64(0) << "x7" << "" << "'x7' is not a valid integer value." << "250" << "x7" << "";
    QTest::newRow("blanks only") << "250" << qint64(0) << "  " << ""
                                 << "'  ' is not a valid integer value." << "250" << "  " << "";
    QTest::newRow("beyond 32 bits") << "250" << qint64(0) << "2147483648" << ""
                                    << "'2147483648' is not a valid integer value." << "250" << "2147483648" << "";
}

void WithdrawalTest::amounts()
{
    QFETCH(QString, balance);
    QFETCH(qint64, stake);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(QString, balanceAfter);
    QFETCH(QString, entryAfter);
    QFETCH(QString, amountLine);

    // A stake beyond 32 bits is placed on the balance as it is, without a round.
    const QByteArray stored = savOfAnn(balance, stake > std::numeric_limits<qint32>::max() ? 0 : stake);
    GameFixture game(&stored);
    openWithdrawal(game, stake);
    TGlForm &form = game.form();
    const QByteArray sav = game.savBytes();
    form.ui().getEdit->setText(entry);

    QTest::mouseClick(form.ui().OkgetButton, Qt::LeftButton);

    QCOMPARE(game.dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(game.dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(form.ui().PunkteEdit->text(), balanceAfter);
    QCOMPARE(form.ui().getEdit->text(), entryAfter);
    const bool paid = !amountLine.isEmpty();
    QCOMPARE(int(game.printer.pages.size()), paid ? 1 : 0);
    QCOMPARE(game.printForm().isVisible(), paid);
    QCOMPARE(form.ui().getPanel->isVisible(), !paid);
    if (paid)
        QCOMPARE(game.printForm().Label3->text(), amountLine);
    // A withdrawal is stored only when the player saves.
    QCOMPARE(game.savBytes(), sav);
}

void WithdrawalTest::chequeShowsPlayerRecipientDateAndAmount()
{
    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    TPrintForm &cheque = game.printForm();
    game.clock.dateText = QStringLiteral("24.12.26");
    form.ui().getEdit->setText(QStringLiteral("75"));

    form.ui().OkgetButton->click();

    QCOMPARE(form.ui().HilfmirEdit->text(), QStringLiteral("Ann"));
    QCOMPARE(cheque.Label1->text(), QStringLiteral("Ann"));
    QCOMPARE(cheque.Label7->text(), QStringLiteral("Gruffo-Dollars"));
    QCOMPARE(cheque.Label4->text(), QStringLiteral("24.12.26"));
    QCOMPARE(cheque.Label3->text(), QStringLiteral("75  Dollars"));
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("175"));

    // One page: the window's client area with every control, at the screen's 96 dpi.
    QCOMPARE(int(game.printer.pages.size()), 1);
    const QImage page = game.printer.pages.front();
    QCOMPARE(page.size(), cheque.size());
    QCOMPARE(game.printer.dpi, 96);
    const QImage background = QImage(QStringLiteral(":/pictures/cheque.png"));
    const QColor lightGreen = background.pixelColor(background.width() / 2, background.height() / 2);
    QVERIFY(hasColourIn(page, QRect(300, 125, 1, 1), lightGreen));
    QVERIFY(hasColourIn(page, QRect(0, 0, 1, 1), Qt::white));
    // The amount line is yellow on the picture; it was filled in before the page was drawn.
    QVERIFY(hasColourIn(page, cheque.Label3->geometry(), Qt::yellow));
    QVERIFY(hasColourIn(page, cheque.Label7->geometry(), QColor(0, 128, 0)));

    // Up only for a moment: the first tick of its timer takes it down and switches the timer off.
    QVERIFY(cheque.isVisible());
    QVERIFY(cheque.Timer->enabled());
    QCOMPARE(cheque.Timer->interval(), 1);
    QVERIFY(ui::tick(cheque.Timer)); // its one tick hides it
    QVERIFY(!cheque.isVisible());
    QVERIFY(!cheque.Timer->enabled());
    QVERIFY(!form.ui().getPanel->isVisible());
}

void WithdrawalTest::getDollarsAndAbortKeepTheEntry()
{
    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    QVERIFY(form.ui().getPanel->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.ui().getEdit);
    QCOMPARE(form.ui().getEdit->text(), QString());

    QTest::keyClicks(form.ui().getEdit, QStringLiteral("40"));
    QTest::mouseClick(form.ui().abortgetButton, Qt::LeftButton);
    QVERIFY(!form.ui().getPanel->isVisible());
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));

    QTest::mouseClick(form.ui().GetBitBtn, Qt::LeftButton);
    QVERIFY(form.ui().getPanel->isVisible());
    QCOMPARE(form.ui().getEdit->text(), QStringLiteral("40"));
    QVERIFY(game.printer.pages.empty());
}

void WithdrawalTest::failedPrintKeepsTheMoneyAndThePanel()
{
    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    TPrintForm &cheque = game.printForm();
    game.printer.failure = NoPrinter;
    form.ui().getEdit->setText(QStringLiteral("100"));

    QTest::mouseClick(form.ui().OkgetButton, Qt::LeftButton);

    QCOMPARE(game.dialogs.errors, QStringList{NoPrinter + QLatin1Char('.')});
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    QVERIFY(form.ui().getPanel->isVisible());
    QCOMPARE(form.ui().getEdit->text(), QStringLiteral("100"));
    QVERIFY(!cheque.isVisible());
    QVERIFY(!cheque.Timer->enabled());

    // The printer is back: the same amount goes through.
    game.printer.failure.clear();
    QTest::mouseClick(form.ui().OkgetButton, Qt::LeftButton);
    QCOMPARE(game.dialogs.errors.size(), 1);
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("150"));
    QCOMPARE(int(game.printer.pages.size()), 1);
    QVERIFY(cheque.isVisible());
    QVERIFY(!form.ui().getPanel->isVisible());
}

void WithdrawalTest::secondWithdrawalWhileChequeIsUpPrintsAgain()
{
    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    TPrintForm &cheque = game.printForm();
    form.ui().getEdit->setText(QStringLiteral("10"));
    form.ui().OkgetButton->click();
    QVERIFY(cheque.isVisible());

    // Its timer has not ticked yet.
    QTest::mouseClick(form.ui().GetBitBtn, Qt::LeftButton);
    form.ui().getEdit->setText(QStringLiteral("20"));
    QTest::mouseClick(form.ui().OkgetButton, Qt::LeftButton);

    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("220"));
    QCOMPARE(int(game.printer.pages.size()), 2);
    QCOMPARE(cheque.Label3->text(), QStringLiteral("20  Dollars"));
    QVERIFY(cheque.isVisible());
    QVERIFY(cheque.Timer->enabled());
    QVERIFY(game.dialogs.errors.isEmpty());
    QVERIFY(ui::tick(cheque.Timer)); // its one tick hides it
    QVERIFY(!cheque.isVisible());
}

void WithdrawalTest::answers_data()
{
    QTest::addColumn<int>("outcome"); // ChequeAnswer::Outcome
    QTest::addColumn<QString>("said"); // what the printing system's answer says
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("balanceAfter");

    const QString queued = QStringLiteral("The cheque (job 1) waits in the queue of the printer \"cheques\": the printer is stopped.");
    const QString refused = QStringLiteral("The printer \"cheques\" did not take the cheque: not accepting jobs");
    const QString silent = QStringLiteral("The printing system does not answer");
    const int accepted = int(ChequeAnswer::Outcome::Accepted);
    QTest::newRow("accepted, on its way") << accepted << "" << "" << "" << "150";
    QTest::newRow("accepted, waits in the queue") << accepted << queued << queued << "" << "150";
    QTest::newRow("refused") << int(ChequeAnswer::Outcome::Refused) << refused << "" << refused + "." << "250";
    QTest::newRow("no answer") << int(ChequeAnswer::Outcome::NoAnswer) << silent << "" << silent + "." << "250";
}

void WithdrawalTest::answers()
{
    QFETCH(int, outcome);
    QFETCH(QString, said);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(QString, balanceAfter);

    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    const bool accepted = outcome == int(ChequeAnswer::Outcome::Accepted);
    if (accepted) {
        game.printer.notice = said;
    } else {
        game.printer.failure = said;
        game.printer.failureOutcome = ChequeAnswer::Outcome(outcome);
    }
    form.ui().getEdit->setText(QStringLiteral("100"));

    QTest::mouseClick(form.ui().OkgetButton, Qt::LeftButton);

    QCOMPARE(game.dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(game.dialogs.errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(form.ui().PunkteEdit->text(), balanceAfter);
    // Not taken: the panel and the entry stay for another try; no cheque window stays up.
    QCOMPARE(form.ui().getPanel->isVisible(), !accepted);
    QCOMPARE(form.ui().getEdit->text(), QStringLiteral("100"));
    QCOMPARE(game.printForm().isVisible(), accepted);
    QCOMPARE(game.printForm().Timer->enabled(), accepted);
}

void WithdrawalTest::waitingForTheAnswerHoldsThePanel()
{
    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    game.printer.holdAnswers = true;
    form.ui().getEdit->setText(QStringLiteral("100"));

    // While the printing system thinks: the cheque window is up, nothing is taken yet, the panel's
    // buttons are off and the cursor is busy. Then the answer comes.
    struct Seen {
        bool checked = false, busy = false, okOn = true, abortOn = true, entryReadOnly = false, chequeUp = false;
        QString balance;
    } seen;
    QTimer::singleShot(0, &form, [&] {
        seen.checked = true;
        seen.busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        seen.okOn = form.ui().OkgetButton->isEnabled();
        seen.abortOn = form.ui().abortgetButton->isEnabled();
        seen.entryReadOnly = form.ui().getEdit->isReadOnly();
        seen.chequeUp = game.printForm().isVisible();
        seen.balance = form.ui().PunkteEdit->text();
        QVERIFY(game.printer.answerHeld());
    });
    QTest::mouseClick(form.ui().OkgetButton, Qt::LeftButton);

    QVERIFY(seen.checked);
    QVERIFY(seen.busy);
    QVERIFY(!seen.okOn);
    QVERIFY(!seen.abortOn);
    QVERIFY(seen.entryReadOnly);
    QVERIFY(seen.chequeUp);
    QCOMPARE(seen.balance, QStringLiteral("250"));
    // Answered: paid, and everything as it was before the wait.
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("150"));
    QVERIFY(!form.ui().getPanel->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(form.ui().OkgetButton->isEnabled());
    QVERIFY(form.ui().abortgetButton->isEnabled());
    QVERIFY(!form.ui().getEdit->isReadOnly());
    QVERIFY(game.dialogs.errors.isEmpty());
}

void WithdrawalTest::leftOutChequeWaitsForTheAnswer()
{
    // A second withdrawal while the first cheque has no answer yet (the panel reached without the
    // window, as a test can) changes nothing and says why.
    GameFixture game;
    openWithdrawal(game, 0);
    TGlForm &form = game.form();
    game.printer.holdAnswers = true;
    QCOMPARE(form.m_game->withdraw(QStringLiteral("10")), withdrawal::Verdict::Allowed);
    QVERIFY(form.m_game->chequePending());
    QVERIFY_THROWS_EXCEPTION(EPrinterError, form.m_game->withdraw(QStringLiteral("20")));
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    QVERIFY(game.printer.answerHeld());
    QVERIFY(!form.m_game->chequePending());
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("240"));
    QCOMPARE(int(game.printer.pages.size()), 1);
}

QTEST_MAIN(WithdrawalTest)
#include "tst_withdrawal.moc"
