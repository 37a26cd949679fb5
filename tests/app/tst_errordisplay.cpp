// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The error display: the full-stop rule, what a raising handler leaves behind, and the whole-number
// conversion whose message is the one players meet most.

#include "support/controls.h"
#include "core/errors.h"
#include "app/gamesteps.h"
#include "system/gametimer.h"

#include <QTest>
#include <stdexcept>

// Throws errors of several types inside the main window's guard and reads back what the fake
// dialogs recorded, so the path from a throw to the text a player sees is checked without a real
// message box. The conversion raises its message bare, and the full stop is added only on the way
// to the display, which is why the direct checks of strToInt expect none. Tests named with a _data
// partner take their rows from it. Those that need a window build their own GameFixture and start
// it first, so the list of recorded errors begins empty in each.
class ErrorDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void fullStop_data();
    void fullStop();
    void shownThroughTheDisplay_data();
    void shownThroughTheDisplay();
    void raisingHandlerStopsThereAndKeepsWhatItDid();
    void badStakeIsReportedAndTheGameGoesOn();
    void enabledTimerKeepsTickingAfterARaise();
    void errorLeavingAMachineTickIsShown();
    void strToIntAccepts_data();
    void strToIntAccepts();
    void strToIntRejects_data();
    void strToIntRejects();
};

void ErrorDisplayTest::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The message doubles as the row's name, so a failure names the very text that went wrong.
    // UTF-8 decoding matters for the row with the umlaut.
    auto row = [](const char *message, const char *shown) {
        QTest::newRow(message) << QString::fromUtf8(message) << QString::fromUtf8(shown);
    };
    row("abc", "abc.");
    row("ends!", "ends!");
    row("42", "42.");
    row("done.", "done.");
    row("I/O error 103", "I/O error 103.");
    // Characters before '.' in character order get nothing added, those after it do.
    row("(x)", "(x)");
    // The comma and the hyphen are 0x2C and 0x2D, just below the full stop at 0x2E, so they end
    // the text as they are. The slash in a later row is 0x2F, just above it, and gets the stop.
    row("a,", "a,");
    row("a-", "a-");
    row("trailing ", "trailing ");
    row("a/", "a/.");
    row("what?", "what?.");
    row("Glück", "Glück.");
    // An empty message has no last character to judge and must stay empty rather than become a
    // lone full stop.
    row("", "");
}

void ErrorDisplayTest::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

void ErrorDisplayTest::shownThroughTheDisplay_data()
{
    // The number picks the exception type in the switch of the test function; a row with a number
    // that has no case of its own throws std::runtime_error.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("game error") << 0 << QStringLiteral("abc") << QStringLiteral("abc.");
    QTest::newRow("conversion") << 1 << QStringLiteral("'x' is not a valid integer value")
                                << QStringLiteral("'x' is not a valid integer value.");
    QTest::newRow("roster file") << 2 << QStringLiteral("I/O error 103") << QStringLiteral("I/O error 103.");
    QTest::newRow("sound, ends with !") << 3 << QStringLiteral("device busy!") << QStringLiteral("device busy!");
    QTest::newRow("printer, ends with .") << 4 << QStringLiteral("no paper.") << QStringLiteral("no paper.");
    QTest::newRow("standard library") << 5 << QStringLiteral("disk full") << QStringLiteral("disk full.");
}

void ErrorDisplayTest::shownThroughTheDisplay()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    GameFixture game;
    game.start();
    // The throw happens inside guard, as it would in an event handler. If guard let one of these
    // types through, the exception would leave the test function instead of reaching the list
    // compared below.
    game.form().guard([&] {
        switch (kind) {
        case 0: throw GameError(message);
        case 1: throw EConvertError(message);
        // The I/O error carries a number beside its text; only the text is expected in the
        // display.
        case 2: throw EInOutError(103, message);
        case 3: throw EMCIDeviceError(message);
        case 4: throw EPrinterError(message);
        default: throw std::runtime_error(message.toStdString());
        }
    });
    // Comparing the whole list checks the count as well as the wording: one throw gives exactly
    // one error, and none of it lands among the ordinary messages.
    QCOMPARE(game.dialogs.errors, QStringList{shown});
    QVERIFY(game.dialogs.messages.isEmpty());
}

void ErrorDisplayTest::raisingHandlerStopsThereAndKeepsWhatItDid()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    // Turns true only if the code behind the throw runs, which would mean that the raise had not
    // ended the handler.
    bool after = false;
    form.guard([&] {
        form.ui().Edit1->setText(QStringLiteral("before"));
        form.Init();
        throw EInOutError(100, QStringLiteral("I/O error 100"));
        after = true;
    });
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("I/O error 100.")});
    QVERIFY(!after);
    QCOMPARE(form.ui().Edit1->text(), QStringLiteral("before"));
    // Read after the raise, with Init called before it: guard reports the error but rolls back
    // nothing that the handler had already done.
    QCOMPARE(ui::Timer1(form)->interval(), 75);
    // The next event runs as usual.
    form.guard([&] { form.ui().Edit2->setText(QStringLiteral("next")); });
    QCOMPARE(form.ui().Edit2->text(), QStringLiteral("next"));
    QCOMPARE(game.dialogs.errors.size(), 1);
}

void ErrorDisplayTest::badStakeIsReportedAndTheGameGoesOn()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    // The letter makes the conversion throw in the middle of the stake handler, before the stake
    // is taken.
    steps::placeStake(game, QStringLiteral("12x"));
    QCOMPARE(game.dialogs.errors, QStringList{QStringLiteral("'12x' is not a valid integer value.")});
    // The stake handler ended at the conversion: the panel stays, nothing was accepted or played.
    QVERIFY(form.ui().GeSe->isVisible());
    QVERIFY(!form.FindComponent(QStringLiteral("staButton1"))->isVisible());
    QCOMPARE(form.machine().stake(), 0);
    QVERIFY(game.sound.played.empty());
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));

    // The panel is still open, so the corrected stake goes into the same field without another
    // click on "play". The error count at the end stays at the one from the first attempt.
    form.ui().SetzEdit->setText(QStringLiteral("12"));
    QTest::mouseClick(form.ui().SetzOkBtn, Qt::LeftButton);
    QCOMPARE(form.machine().stake(), 12);
    QVERIFY(form.FindComponent(QStringLiteral("staButton1"))->isVisible());
    QCOMPARE(game.dialogs.errors.size(), 1);
}

void ErrorDisplayTest::enabledTimerKeepsTickingAfterARaise()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    GameTimer timer(QStringLiteral("probe"), 5);
    int ticks = 0;
    // The guard sits inside the timer's handler, so the exception ends there and does not travel
    // into Qt's event loop, which cannot carry it. The count goes up before the throw, so each
    // tick is counted even though it fails.
    timer.onTimer = [&] { form.guard([&] { ++ticks; throw GameError(QStringLiteral("tick")); }); };
    timer.setEnabled(true);
    // Runs the event loop until three ticks have come; a timer that stopped at the first raise
    // would leave the count at 1 and fail here.
    QTRY_VERIFY(ticks >= 3);
    QVERIFY(timer.enabled());
    // Switched off before the counts are compared, so that no further tick can come in between.
    // Every tick must have left one error, however many there were.
    timer.setEnabled(false);
    QCOMPARE(game.dialogs.errors.size(), ticks);
    QCOMPARE(game.dialogs.errors.first(), QStringLiteral("tick."));
}

void ErrorDisplayTest::errorLeavingAMachineTickIsShown()
{
    // The machine takes its tickers' ticks itself; an error that leaves one reaches the error
    // display as one that leaves a click does, and the reel turns on at the next tick.
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    steps::placeStake(game);
    QTest::mouseClick(form.FindComponent(QStringLiteral("staButton1")), Qt::LeftButton);
    int shown = 0;
    // The slot throws out of the signal's emission, so the error starts within the machine's own
    // tick and no guard of the test's is round it. The connection is kept so that it can be cut
    // later.
    const auto failing = QObject::connect(&form.machine(), &Machine::pictureShown, &form, [&] {
        ++shown;
        throw GameError(QStringLiteral("tick"));
    });
    for (int n = 0; n < 2; ++n)
        QVERIFY(ui::tick(ui::Timer1(form)));
    // The second tick showed a picture too, so the raise in the first neither stopped the timer
    // nor left the machine stuck.
    QCOMPARE(shown, 2);
    QCOMPARE(game.dialogs.errors, QStringList(2, QStringLiteral("tick.")));
    QVERIFY(ui::Timer1(form)->enabled());
    // With the failing slot gone, the next tick must move the lamps on and add no third error.
    QObject::disconnect(failing);
    const int lamps = form.machine().lampPhase();
    QVERIFY(ui::tick(ui::Timer1(form)));
    QVERIFY(form.machine().lampPhase() != lamps);
    QCOMPARE(game.dialogs.errors.size(), 2);
}

void ErrorDisplayTest::strToIntAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("250") << 250;
    QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
    QTest::newRow("leading blank") << QStringLiteral(" 5") << 5;
    QTest::newRow("plus sign") << QStringLiteral("+5") << 5;
    QTest::newRow("negative") << QStringLiteral("-40") << -40;
    QTest::newRow("minus zero") << QStringLiteral("-0") << 0;
    // This row and the next are the two ends of the signed 32-bit range; the rejected rows hold
    // the numbers one step beyond each.
    QTest::newRow("largest") << QStringLiteral("2147483647") << 2147483647;
    // Written as a long long and then narrowed, because 2147483648 without its sign does not fit
    // an int.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << int(-2147483648LL);
}

void ErrorDisplayTest::strToIntAccepts()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(strToInt(text), value);
}

void ErrorDisplayTest::strToIntRejects_data()
{
    QTest::addColumn<QString>("text");
    auto row = [](const char *tag, const char *text) { QTest::newRow(tag) << QString::fromLatin1(text); };
    // Blanks are treated differently at the two ends: " 5" is accepted as 5, while "5 " is an
    // error.
    row("trailing blank", "5 ");
    row("letters", "abc");
    row("empty", "");
    row("blank only", " ");
    row("sign only", "-");
    row("blank after sign", "- 5");
    row("one too large", "2147483648");
    row("one too small", "-2147483649");
    // Cut down to 32 bits this number would be 0, so the row catches a conversion that wraps
    // instead of checking the range. The next row is too large even for 64 bits.
    row("two to the 32", "4294967296");
    row("far too large", "99999999999999999999");
    row("decimal point", "1.5");
    row("digits then letter", "12x");
}

void ErrorDisplayTest::strToIntRejects()
{
    QFETCH(QString, text);
    try {
        const qint32 value = strToInt(text);
        // Reached only when nothing was thrown; the failure then shows which number the text was
        // taken for.
        QFAIL(qPrintable(QStringLiteral("accepted as %1").arg(value)));
    } catch (const EConvertError &error) {
        // The text is quoted exactly as given, blanks included, so the empty row expects two quote
        // marks with nothing between them.
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file must
// have its generated code compiled with that file.
QTEST_MAIN(ErrorDisplayTest)
#include "tst_errordisplay.moc"
