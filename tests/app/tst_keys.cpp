// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Keys on the main window: Enter, Escape, Q and Alt+Q, space; the tooltips and mouse cursors.

#include "support/controls.h"
#include "app/gamesteps.h"
#include "app/keyboard.h"
#include "app/messageboxes.h"
#include "round/roundhelpers.h"
#include "support/storedplayers.h"

#include <QApplication>
#include <QGroupBox>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <memory>

// Sends key presses to the game's window and checks which button, field or menu they worked,
// mostly by comparing the panels in view before and after. Key tests each start a GameFixture of
// their own, bring the game to a screen through its buttons, put the focus where the case needs it
// and press the key. The fixture's fakes record sounds and dialogs, so a key that should do
// nothing can be shown to have had no such side effect. The tooltip and cursor tests share one
// window that is created on demand and never shown, since they only read properties.
class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void enterRightAfterStartUpDoesNothing_data();
    void enterRightAfterStartUpDoesNothing();
    void enterClicksTheFocusedButton();
    void enterInTheStakeFieldAcceptsTheStake();
    void enterClosesTheEvaluationBeforeTheChampionPanel();
    void enterWithoutDefaultButtonDoesNothing();
    void escapeDoesNothing();
    void qAloneOnAButtonQuits_data();
    void qAloneOnAButtonQuits();
    void qInAnEditJustTypes_data();
    void qInAnEditJustTypes();
    void altQQuitsFromAnEdit();
    void coveredQuitTakesNoKeys_data();
    void coveredQuitTakesNoKeys();
    void tabPassesByWhatCannotBeSeen_data();
    void tabPassesByWhatCannotBeSeen();
    void focusFollowsTheReelButtons();
    void focusIsShownWhereKeyboardPlayGoesOn_data();
    void focusIsShownWhereKeyboardPlayGoesOn();
    void focusRingStandsOut_data();
    void focusRingStandsOut();
    void altQQuitsToTheChampionWhenTheBalanceBeatsIt();
    void spaceClicksTheFocusedButton();
    void altFOpensTheFileMenu();
    void menuBarKeepsItsOwnKeys_data();
    void menuBarKeepsItsOwnKeys();
    void keyAfterTheClickedButtonWentAwayClicksNothing_data();
    void keyAfterTheClickedButtonWentAwayClicksNothing();
    void tooltipsOnlyWhereGiven();
    void crossHairOnButtonsExceptFour();
    void cleanupTestCase();

private:
    /// A window as created and never shown, for what it carries from creation on.
    TGlForm &createdForm();
    // The shared window is given pointers to these fakes, so they have to outlive it. Members are
    // destroyed in reverse order, which is why the window is declared last.
    FakeDialogs m_dialogs;
    FakeSound m_sound;
    FakeClock m_clock;
    FakePrinter m_printer;
    ManualTimers m_timers;
    std::unique_ptr<TGlForm> m_created;
};

namespace {

/// Gives w the keyboard focus and checks it has it, so a key goes where the test means.
bool focusOn(QWidget *w)
{
    // Qt does not give the focus to a disabled or hidden widget, so the result must be checked
    // before a key is sent; otherwise the test would go on from the wrong starting point.
    w->setFocus();
    return QApplication::focusWidget() == w;
}

/// Which of the panels that a key could open or close are in view, for before/after comparisons.
QString panelsInView(TGlForm &form)
{
    // The names are gathered in a fixed order and joined, so equal views give equal strings and a
    // failed comparison prints which panels differ. The first start button is in the list because
    // its appearance marks a round under way.
    QStringList names;
    for (QWidget *w : {static_cast<QWidget *>(form.ui().InitPanel), static_cast<QWidget *>(form.ui().NamePanel),
                       static_cast<QWidget *>(form.ui().GeSe), static_cast<QWidget *>(form.ui().Auswertbox),
                       static_cast<QWidget *>(form.ui().RekordPan), static_cast<QWidget *>(form.ui().GameOver),
                       static_cast<QWidget *>(form.ui().EndePanel), static_cast<QWidget *>(form.ui().getPanel),
                       form.FindComponent(QStringLiteral("staButton1"))}) {
        // A panel that merely lies under another one still counts as visible, while one inside a
        // hidden parent does not.
        if (w->isVisible())
            names << w->objectName();
    }
    return names.join(QLatin1Char(','));
}

} // namespace

TGlForm &KeysTest::createdForm()
{
    // Built at the first request and reused, so tests that call this must not change the window's
    // state. The application is set up before the window is made.
    if (!m_created) {
        setUpApplication();
        m_created = std::make_unique<TGlForm>(Platform{&m_dialogs, &m_sound, &m_clock, &m_timers});
    }
    return *m_created;
}

void KeysTest::cleanupTestCase()
{
    // Runs once after the last test and destroys the shared window if one was made; resetting an
    // empty pointer does nothing.
    m_created.reset();
}

void KeysTest::enterRightAfterStartUpDoesNothing_data()
{
    // Qt has separate key codes for the main Return key and the one on the keypad, so a handler
    // that knows just one of them would fail a row.
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void KeysTest::enterRightAfterStartUpDoesNothing()
{
    QFETCH(int, key);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    // Start-up leaves the focus in the helper field, which is where a player's first key press
    // lands; the test depends on that starting point.
    QCOMPARE(QApplication::focusWidget(), form.ui().HilfEdit);
    const QString before = panelsInView(form);
    QTest::keyClick(form.ui().HilfEdit, Qt::Key(key));
    // Lets anything the key may have queued take effect, so that a late reaction is not missed by
    // the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(panelsInView(form), before);
    QVERIFY(game.sound.played.empty());
    QVERIFY(game.dialogs.errors.isEmpty());
    QVERIFY(game.dialogs.messages.isEmpty());
    QCOMPARE(game.savBytes().size(), 44);
}

void KeysTest::enterClicksTheFocusedButton()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    QVERIFY(form.ui().GeSe->isVisible());
    // The stake's OK is in view, but the focused button wins.
    QVERIFY(focusOn(form.ui().RekBitBtn));
    // The champion panel opens while the stake panel stays and the stake remains 0, so the key
    // worked the focused button and not the stake's OK as well.
    QTest::keyClick(form.ui().RekBitBtn, Qt::Key_Return);
    QVERIFY(form.ui().RekordPan->isVisible());
    QVERIFY(form.ui().GeSe->isVisible());
    QCOMPARE(form.machine().stake(), 0);
}

void KeysTest::enterInTheStakeFieldAcceptsTheStake()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form.ui().SetzEdit);
    QTest::keyClicks(form.ui().SetzEdit, QStringLiteral("25"));
    QTest::keyClick(form.ui().SetzEdit, Qt::Key_Return);
    QCOMPARE(form.machine().stake(), 25);
    QVERIFY(!form.ui().GeSe->isVisible());
    QVERIFY(form.FindComponent(QStringLiteral("staButton1"))->isVisible());
    // Comparing the whole list shows that accepting the stake played this one sound and no other.
    QCOMPARE(game.sound.paths(), QStringList{QStringLiteral("data/Anfang.wav")});
}

void KeysTest::enterClosesTheEvaluationBeforeTheChampionPanel()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QTest::mouseClick(form.ui().RekBitBtn, Qt::LeftButton);
    // Shown directly instead of by playing a round, so that both panels are open at once and Enter
    // has to choose between them.
    form.ui().Auswertbox->show();
    QVERIFY(form.ui().RekordPan->isVisible());
    // The focus goes to a field and not a button, because a focused button would take Enter for
    // itself and the choice between the panels would not be tested.
    QVERIFY(focusOn(form.ui().PunkteEdit));

    QTest::keyClick(form.ui().PunkteEdit, Qt::Key_Return);
    QVERIFY(!form.ui().Auswertbox->isVisible());
    QVERIFY(form.ui().RekordPan->isVisible());

    // Closing the evaluation may have moved the focus, so it is put back before the second Enter,
    // which now finds the champion panel as the one left to close.
    QVERIFY(focusOn(form.ui().PunkteEdit));
    QTest::keyClick(form.ui().PunkteEdit, Qt::Key_Return);
    QVERIFY(!form.ui().RekordPan->isVisible());
    // The champion panel was opened by its own button and not by quitting, so closing it must not
    // lead on to the goodbye panel.
    QVERIFY(!form.ui().EndePanel->isVisible());
}

void KeysTest::enterWithoutDefaultButtonDoesNothing()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QTest::mouseClick(form.ui().InitnewBtn, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), form.ui().InitEdit);
    QTest::keyClicks(form.ui().InitEdit, QStringLiteral("Bert"));
    // The name panel offers no button for Enter to press: it stays open, the typed name stays in
    // the field and the roster has no player yet.
    QTest::keyClick(form.ui().InitEdit, Qt::Key_Return);
    QVERIFY(form.ui().NamePanel->isVisible());
    QVERIFY(form.ui().InitPanel->isVisible());
    QCOMPARE(form.ui().InitEdit->text(), QStringLiteral("Bert"));
    QVERIFY(form.roster().playerName().isEmpty());
}

void KeysTest::escapeDoesNothing()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    QTest::keyClicks(form.ui().SetzEdit, QStringLiteral("7"));
    const QString before = panelsInView(form);
    // Escape is tried from a field and then from a button, since the two can handle keys
    // differently. The typed 7 must survive and must not become a stake.
    QTest::keyClick(form.ui().SetzEdit, Qt::Key_Escape);
    QVERIFY(focusOn(form.ui().RekBitBtn));
    QTest::keyClick(form.ui().RekBitBtn, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(panelsInView(form), before);
    QCOMPARE(form.ui().SetzEdit->text(), QStringLiteral("7"));
    QCOMPARE(form.machine().stake(), 0);
}

void KeysTest::qAloneOnAButtonQuits_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("play") << QStringLiteral("SpiBitBtn") << int(Qt::NoModifier);
    // Holding Shift still counts as Q alone; Alt is covered by a separate test.
    QTest::newRow("save, shifted") << QStringLiteral("SaveBtn") << int(Qt::ShiftModifier);
    QTest::newRow("quit? itself") << QStringLiteral("BitBtn1") << int(Qt::NoModifier);
}

void KeysTest::qAloneOnAButtonQuits()
{
    QFETCH(QString, button);
    QFETCH(int, modifiers);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    // Checked before the key as well, so that the button's absence afterwards is known to be the
    // work of the quit.
    QVERIFY(form.ui().GetBitBtn->isVisible());
    QWidget *focus = form.FindComponent(button);
    QVERIFY(focusOn(focus));
    QTest::keyClick(focus, Qt::Key_Q, Qt::KeyboardModifiers(modifiers));
    // 250 does not beat the default champion's 333: straight to the goodbye panel.
    QVERIFY(form.ui().EndePanel->isVisible());
    QVERIFY(!form.ui().RekordPan->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
    QVERIFY(!form.ui().GeSe->isVisible());
}

void KeysTest::qInAnEditJustTypes_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("stake field") << QStringLiteral("SetzEdit");
    QTest::newRow("helper field") << QStringLiteral("HilfEdit");
}

void KeysTest::qInAnEditJustTypes()
{
    QFETCH(QString, edit);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    auto *field = form.component<QLineEdit>(edit);
    QVERIFY(focusOn(field));
    // Empties whatever the field held, so that the comparison below sees just the typed letter.
    field->clear();
    QTest::keyClick(field, Qt::Key_Q);
    // The key must reach the field as text and go no further: the goodbye panel stays shut, unlike
    // when the focus is on a button.
    QCOMPARE(field->text(), QStringLiteral("q"));
    QVERIFY(!form.ui().EndePanel->isVisible());
    QVERIFY(form.ui().GetBitBtn->isVisible());
}

void KeysTest::altQQuitsFromAnEdit()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    // The withdrawal field leaves "&quit?" in view.
    QTest::mouseClick(form.ui().GetBitBtn, Qt::LeftButton);
    // Typing a plain q here would be ordinary input, so the Alt combination is what has to make
    // the difference.
    QVERIFY(focusOn(form.ui().getEdit));
    form.ui().getEdit->setText(QStringLiteral("5"));
    QTest::keyClick(form.ui().getEdit, Qt::Key_Q, Qt::AltModifier);
    // The quit may follow a moment after the key press, so the test polls for the panel instead of
    // looking once.
    QTRY_VERIFY(form.ui().EndePanel->isVisible());
    // Still just "5": Alt+Q must not leave a letter behind in the field it was pressed in.
    QCOMPARE(form.ui().getEdit->text(), QStringLiteral("5"));
    QVERIFY(!form.ui().GetBitBtn->isVisible());
}

void KeysTest::coveredQuitTakesNoKeys_data()
{
    QTest::addColumn<QString>("cover"); // what covers "&quit?"
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("selection panel, Alt+Q") << QStringLiteral("InitPanel") << QStringLiteral("InitnewBtn") << int(Qt::AltModifier);
    QTest::newRow("selection panel, Q alone") << QStringLiteral("InitPanel") << QStringLiteral("InitnewBtn") << int(Qt::NoModifier);
    QTest::newRow("stake panel, Alt+Q") << QStringLiteral("GeSe") << QStringLiteral("SetzEdit") << int(Qt::AltModifier);
    QTest::newRow("goodbye panel, Alt+Q") << QStringLiteral("EndePanel") << QStringLiteral("TschueButton") << int(Qt::AltModifier);
}

void KeysTest::coveredQuitTakesNoKeys()
{
    QFETCH(QString, cover);
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    // Each cover needs its own way in. The goodbye panel is reached from the player selection, so
    // that case creates no player.
    if (cover == QLatin1String("InitPanel")) {
        // A loaded player, then "load": the selection panel is back over the options group.
        steps::createPlayer(game);
        QTest::mouseClick(form.FindComponent(QStringLiteral("LoadBtn")), Qt::LeftButton);
    } else if (cover == QLatin1String("GeSe")) {
        steps::createPlayer(game);
        QTest::mouseClick(form.FindComponent(QStringLiteral("SpiBitBtn")), Qt::LeftButton);
    } else {
        QTest::mouseClick(form.FindComponent(QStringLiteral("InitquitButton")), Qt::LeftButton);
    }
    QVERIFY(form.FindComponent(cover)->isVisible());
    QWidget *focused = form.FindComponent(focus);
    // The focus is put on a control of the covering panel itself, which is where a player's keys
    // would go while "&quit?" is hidden behind it.
    QVERIFY(focusOn(focused));
    const QString before = panelsInView(form);
    QTest::keyClick(focused, Qt::Key_Q, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    // The key must change nothing at all, and in particular must not open the goodbye panel from
    // behind the cover. In the goodbye row that panel is in view both before and after.
    QCOMPARE(panelsInView(form), before);
    QVERIFY(!form.FindComponent(QStringLiteral("RekordPan"))->isVisible());
    QVERIFY(game.sound.played.empty());
}

void KeysTest::tabPassesByWhatCannotBeSeen_data()
{
    QTest::addColumn<QString>("screen");
    // Every control Tab reaches, in any order; the read-only symbol and money fields are passed by.
    QTest::addColumn<QStringList>("reached");
    QTest::newRow("player selection")
        << QStringLiteral("selection")
        << QStringList{QStringLiteral("InitBox"), QStringLiteral("InitnewBtn"), QStringLiteral("InitloadBtn"),
                       QStringLiteral("InitclearBtn"), QStringLiteral("InitChangeBtn"), QStringLiteral("InitquitButton")};
    QTest::newRow("machine")
        << QStringLiteral("machine")
        << QStringList{QStringLiteral("SpiBitBtn"), QStringLiteral("RekBitBtn"), QStringLiteral("SaveBtn"),
                       QStringLiteral("LoadBtn"), QStringLiteral("BitBtn1"), QStringLiteral("GetBitBtn")};
    QTest::newRow("stake panel over the options")
        << QStringLiteral("stake")
        << QStringList{QStringLiteral("SetzEdit"), QStringLiteral("SetzOkBtn"), QStringLiteral("GetBitBtn")};
    // With a single control to reach, Tab has to stay on it in both directions.
    QTest::newRow("goodbye") << QStringLiteral("goodbye") << QStringList{QStringLiteral("TschueButton")};
}

void KeysTest::tabPassesByWhatCannotBeSeen()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, reached);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    // The player selection and the goodbye panel are reached without a player; the other two
    // screens need one.
    if (screen != QLatin1String("selection") && screen != QLatin1String("goodbye"))
        steps::createPlayer(game);
    if (screen == QLatin1String("stake"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("SpiBitBtn")), Qt::LeftButton);
    if (screen == QLatin1String("goodbye"))
        QTest::mouseClick(form.FindComponent(QStringLiteral("InitquitButton")), Qt::LeftButton);
    const QString before = panelsInView(form);
    // Backtab is the key Qt reports for Shift+Tab, so the order is walked forwards and then
    // backwards.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QSet<QString> seen;
        // Three presses for each expected control make several full turns: six controls get 18
        // presses, enough for a stray extra stop to show up as well.
        for (int n = 0; n < 3 * reached.size(); ++n) {
            QTest::keyClick(QApplication::focusWidget(), key);
            seen << QApplication::focusWidget()->objectName();
        }
        // Comparing sets fails both on a control that was missed and on one that should have been
        // passed by. Order and repeats do not count.
        QCOMPARE(QSet<QString>(reached.cbegin(), reached.cend()), seen);
    }
    QCOMPARE(panelsInView(form), before);
}

namespace {

// The ring is looked up by its object name among the window's descendants and then cast to its
// class; the result is null if either step fails.
keyboard::FocusRing *focusRing(TGlForm &form)
{
    return dynamic_cast<keyboard::FocusRing *>(form.findChild<QWidget *>(QStringLiteral("FocusRing")));
}

/// How many pixels round and on the control the focus ring changes by at least 3:1, measured in
/// the window's picture with the ring and without it.
int pixelsTheRingChanges(TGlForm &form, QWidget *control)
{
    // The control's place is turned into window coordinates and widened by 6 pixels on each side,
    // so that a ring drawn outside the control's edge is still in the picture.
    const QRect area = QRect(control->mapTo(&form, QPoint(0, 0)), control->size()).adjusted(-6, -6, 6, 6);
    const QImage with = form.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    // The same area is grabbed again without the ring, so that whatever differs is the ring's
    // doing and not the background's. The ring is shown again afterwards whatever its state was
    // before, so callers first wait until it has a target.
    focusRing(form)->hide();
    const QImage without = form.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    focusRing(form)->show();
    int changed = 0;
    // Each comparison adds 1 or 0. A pixel the ring changes only faintly, below 3:1, is not
    // counted.
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += keyboard::contrast(with.pixel(x, y), without.pixel(x, y)) >= 3.0;
    return changed;
}

} // namespace

void KeysTest::focusIsShownWhereKeyboardPlayGoesOn_data()
{
    // The moments are ways of getting to a state where the focus is parked; the test function
    // turns each name into the steps that lead there.
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("next"); // the control the ring is round, which the next Tab reaches
    QTest::newRow("start-up") << QStringLiteral("start-up") << QStringLiteral("InitBox");
    QTest::newRow("machine reset of a new player") << QStringLiteral("new player") << QStringLiteral("SpiBitBtn");
    QTest::newRow("evaluation's OK") << QStringLiteral("evaluation") << QStringLiteral("SpiBitBtn");
    QTest::newRow("play again") << QStringLiteral("play again") << QStringLiteral("SpiBitBtn");
}

void KeysTest::focusIsShownWhereKeyboardPlayGoesOn()
{
    // The focus rests where nobody sees it; the ring shows where keyboard play goes on, keys doing
    // what they did: Enter and space click nothing, Tab reaches the control in the ring.
    QFETCH(QString, moment);
    QFETCH(QString, next);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    if (moment != QLatin1String("start-up"))
        QVERIFY(round_test::newPlayer(form));
    if (moment == QLatin1String("evaluation")) {
        QVERIFY(round_test::playRound(form, QStringLiteral("10"), 1, 2, 3));
        round_test::tickSpeech(form);
        QVERIFY(focusOn(&form)); // the last stop button went away with the focus
        QTest::keyClick(&form, Qt::Key_Return);
        QVERIFY(!form.ui().Auswertbox->isVisible());
    } else if (moment == QLatin1String("play again")) {
        // Staking the whole 250 lets a lost round end the game, which brings up the panel with the
        // "play again" button.
        QVERIFY(round_test::playWholeRound(form, QStringLiteral("250"), 1, 2, 3));
        QVERIFY(form.ui().GameOver->isVisible());
        form.ui().Gameov2Btn->click();
    }
    // The focus must be on the helper field or on the window itself. Anywhere else, the ring would
    // simply be following the focus and the test would prove nothing.
    QWidget *parked = QApplication::focusWidget();
    QVERIFY2(parked == form.ui().HilfEdit || parked == &form, qPrintable(parked ? parked->objectName() : QString()));
    QWidget *target = form.FindComponent(next);
    // The ring follows the screen with a short delay, so its target is polled.
    QTRY_COMPARE(focusRing(form)->target(), target);
    QVERIFY(focusRing(form)->isVisible());
    // Twice the perimeter is what a ring two pixels wide needs: a button of 100 by 30 has a
    // perimeter of 260, so at least 520 pixels must change clearly.
    const int perimeter = 2 * (target->width() + target->height());
    QVERIFY2(pixelsTheRingChanges(form, target) >= 2 * perimeter, qPrintable(QString::number(pixelsTheRingChanges(form, target))));

    const QString before = panelsInView(form);
    const auto played = game.sound.played.size();
    // The ring only points at the next control. Neither key may click it, play a sound or move the
    // focus away from where it is parked.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(parked, key);
        QCoreApplication::processEvents();
    }
    QCOMPARE(panelsInView(form), before);
    QCOMPARE(game.sound.played.size(), played);
    QCOMPARE(QApplication::focusWidget(), parked);

    // Tab must land on the very control the ring was showing, so that what the player saw was a
    // true announcement.
    QTest::keyClick(parked, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
    QTRY_COMPARE(focusRing(form)->target(), target);
}

void KeysTest::focusRingStandsOut_data()
{
    // Each screen brings up a button on a background of a different colour, since a ring that
    // stands out on white could vanish on black.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("button"); // on a panel of its own colour
    QTest::newRow("on blue") << QStringLiteral("machine") << QStringLiteral("SpiBitBtn");
    QTest::newRow("on silver") << QStringLiteral("selection") << QStringLiteral("InitnewBtn");
    QTest::newRow("on white") << QStringLiteral("stake") << QStringLiteral("SetzOkBtn");
    QTest::newRow("on black") << QStringLiteral("evaluation") << QStringLiteral("BitBtn2");
    QTest::newRow("on lime") << QStringLiteral("game over") << QStringLiteral("Gameov2Btn");
    QTest::newRow("on red") << QStringLiteral("goodbye") << QStringLiteral("TschueButton");
    QTest::newRow("on button face") << QStringLiteral("withdrawal") << QStringLiteral("OkgetButton");
}

void KeysTest::focusRingStandsOut()
{
    QFETCH(QString, screen);
    QFETCH(QString, button);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    // The goodbye panel is opened straight from the player selection, and the selection itself
    // needs no step at all; the remaining screens start from a new player.
    if (screen == QLatin1String("goodbye")) {
        QTest::mouseClick(form.FindComponent(QStringLiteral("InitquitButton")), Qt::LeftButton);
    } else if (screen != QLatin1String("selection")) {
        QVERIFY(round_test::newPlayer(form));
        if (screen == QLatin1String("stake"))
            form.ui().SpiBitBtn->click();
        else if (screen == QLatin1String("evaluation"))
            QVERIFY(round_test::playRound(form, QStringLiteral("10"), 1, 2, 3));
        else if (screen == QLatin1String("game over"))
            QVERIFY(round_test::playWholeRound(form, QStringLiteral("250"), 1, 2, 3));
        else if (screen == QLatin1String("withdrawal"))
            form.ui().GetBitBtn->click();
    }
    QWidget *b = form.FindComponent(button);
    QVERIFY(b->isVisible());
    // Reached by Tab, as a keyboard player does.
    for (int n = 0; n < 30 && QApplication::focusWidget() != b; ++n)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop above gives up after 30 presses, so a button that Tab never reaches fails here
    // instead of hanging the test.
    QCOMPARE(QApplication::focusWidget(), b);
    QTRY_COMPARE(focusRing(form)->target(), b);
    // A ring at least two pixels wide all round, each of its pixels 3:1 or more against what it covers.
    const int perimeter = 2 * (b->width() + b->height());
    const int changed = pixelsTheRingChanges(form, b);
    // Writes the measured count and the floor to the log on a pass too, so a ring that is only
    // just strong enough can be noticed.
    qInfo().noquote() << button << ":" << changed << "pixels changed by 3:1 or more; floor" << 2 * perimeter;
    QVERIFY(changed >= 2 * perimeter);
}

void KeysTest::focusFollowsTheReelButtons()
{
    // Keyboard play: the stop button takes the focus from its start button, and the next reel's
    // start button takes it when it comes up; space works each one.
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    steps::placeStake(game);
    auto button = [&](const char *name) { return form.FindComponent(QString::fromLatin1(name)); };
    QCOMPARE(QApplication::focusWidget(), button("staButton1"));
    // One pass for each reel. The test never sets the focus itself after the stake, so a single
    // wrong move of the focus breaks the chain.
    for (int reel = 1; reel <= 3; ++reel) {
        QWidget *start = button(qPrintable(QStringLiteral("staButton%1").arg(reel)));
        QWidget *stop = button(qPrintable(QStringLiteral("stoButton%1").arg(reel)));
        // Polled because the start button of the next reel takes the focus only once it has come
        // up.
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Space);
        QVERIFY(!start->isVisible());
        // The start button has just hidden itself, and the stop button must have the focus at
        // once, with no waiting, so that a quick second key press stops this reel.
        QCOMPARE(QApplication::focusWidget(), stop);
        // The second reel is stopped with Enter and the others with space, so both keys are proven
        // on a stop button.
        QTest::keyClick(stop, reel == 2 ? Qt::Key_Return : Qt::Key_Space);
        QVERIFY(!stop->isEnabled());
        // The withdrawal panel would be open if the focus had slipped on to "Get dollars" and
        // taken the key.
        QVERIFY(!form.FindComponent(QStringLiteral("getPanel"))->isVisible());
        // Ticks the reel's timer by hand until it switches itself off, so the test does not depend
        // on real time. The next start button is expected only after that.
        QVERIFY(round_test::tickUntilOff(ui::Timer1(form)));
    }
    // After the third reel this second timer has to run out before the evaluation appears.
    QVERIFY(round_test::tickUntilOff(ui::Hilftimer(form)));
    QVERIFY(form.FindComponent(QStringLiteral("Auswertbox"))->isVisible());
}

void KeysTest::altQQuitsToTheChampionWhenTheBalanceBeatsIt()
{
    // A stored player one above the default champion's 333.
    const QByteArray sav = rosterFileOf({player(QStringLiteral("Anna"), 334)});
    // The fixture starts from the stored roster, so the balance of 334 is loaded and need not be
    // won in play. It beats 333 by the smallest possible margin.
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::loadPlayer(form, 0));
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("334"));
    QVERIFY(focusOn(form.ui().SpiBitBtn));
    QTest::keyClick(form.ui().SpiBitBtn, Qt::Key_Q, Qt::AltModifier);
    QTRY_VERIFY(form.ui().RekordPan->isVisible());
    QVERIFY(!form.ui().EndePanel->isVisible());
    // The machine remembers that the champion panel was opened on the way out. This is what makes
    // closing it lead to the goodbye panel here and not when it was opened by its own button.
    QVERIFY(form.machine().quitAfterChampion());
    // Enter with the focus off the buttons closes the champion panel, and the goodbye panel follows.
    QVERIFY(focusOn(form.ui().PunkteEdit));
    QTest::keyClick(form.ui().PunkteEdit, Qt::Key_Return);
    QVERIFY(!form.ui().RekordPan->isVisible());
    QVERIFY(form.ui().EndePanel->isVisible());
}

void KeysTest::spaceClicksTheFocusedButton()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QVERIFY(focusOn(form.ui().SpiBitBtn));
    QTest::keyClick(form.ui().SpiBitBtn, Qt::Key_Space);
    QVERIFY(form.ui().GeSe->isVisible());
    // "play" is disabled while the stake panel is open, so a second space cannot start the same
    // step again.
    QVERIFY(!form.ui().SpiBitBtn->isEnabled());
}

void KeysTest::altFOpensTheFileMenu()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QTest::keyClick(form.ui().HilfEdit, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form.ui().Info1->isVisible());
    // The helper field had the focus when the key was pressed, so its being empty shows that Alt+F
    // typed no letter.
    QVERIFY(form.ui().HilfEdit->text().isEmpty());
    QVERIFY(!form.ui().EndePanel->isVisible());
    // An open menu takes the keys for itself, so it is closed before the window goes away.
    form.ui().Info1->close();
}

void KeysTest::menuBarKeepsItsOwnKeys_data()
{
    QTest::addColumn<int>("key");
    // Return and space open the menu that the bar has selected; Q and Escape must leave it closed.
    QTest::addColumn<bool>("opensMenu");
    QTest::newRow("Q") << int(Qt::Key_Q) << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("space") << int(Qt::Key_Space) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void KeysTest::menuBarKeepsItsOwnKeys()
{
    // Alt alone gives the keys to the menu bar: there they work the menu, not the game's buttons
    // (Q would quit, Enter or space click "play"), and Escape gives them back.
    QFETCH(int, key);
    QFETCH(bool, opensMenu);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Focus on "play" makes the case sharp, because each wrongly routed key would then visibly do
    // something. It is also where the focus has to return at the end.
    QVERIFY(focusOn(form.ui().SpiBitBtn));
    auto *bar = static_cast<QWidget *>(form.menuBar());
    // Sent to the native window and not to a widget, so that Qt itself decides who gets the key,
    // as it does for a real press.
    QTest::keyClick(form.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), bar);
    const QString before = panelsInView(form);

    QTest::keyClick(form.windowHandle(), Qt::Key(key));
    QCoreApplication::processEvents();
    QCOMPARE(panelsInView(form), before);
    QCOMPARE(form.ui().Info1->isVisible(), opensMenu);
    QVERIFY(game.sound.played.empty());
    if (opensMenu) {
        // The open menu is the widget that holds the keys now, so Escape goes to it directly.
        QTest::keyClick(form.ui().Info1, Qt::Key_Escape);
        QTRY_VERIFY(!form.ui().Info1->isVisible());
    }
    // Closing the menu can leave the keys with the bar, which takes one more Escape. In the Escape
    // row the bar may have let go already, and then no second one is sent.
    if (QApplication::focusWidget() == bar)
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.ui().SpiBitBtn));
    QCOMPARE(panelsInView(form), before);
}

void KeysTest::keyAfterTheClickedButtonWentAwayClicksNothing_data()
{
    QTest::addColumn<int>("clicks"); // 1: the stake's OK, 2: then "start", 3: then "stop"
    QTest::addColumn<QString>("successor"); // the button that took the focus; empty: none did
    QTest::addColumn<int>("key");
    const std::tuple<const char *, int, const char *> clicks[] = {
        {"stake OK", 1, "staButton1"}, {"start", 2, "stoButton1"}, {"stop", 3, ""}};
    // Three stages with two keys each make six rows. An empty successor stands for the stop
    // button, after which no button takes over.
    for (const auto &[what, n, successor] : clicks) {
        QTest::addRow("%s, Enter", what) << n << QString::fromLatin1(successor) << int(Qt::Key_Return);
        QTest::addRow("%s, space", what) << n << QString::fromLatin1(successor) << int(Qt::Key_Space);
    }
}

void KeysTest::keyAfterTheClickedButtonWentAwayClicksNothing()
{
    // The clicked button hides or disables itself; the focus must not pass to the next button
    // ("Get dollars" comes next), or the key would open the withdrawal in the middle of a round.
    // It goes to the reel's button that took the clicked one's place, or else to the window.
    QFETCH(int, clicks);
    QFETCH(QString, successor);
    QFETCH(int, key);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    form.ui().SetzEdit->setText(QStringLiteral("5"));
    QTest::mouseClick(form.ui().SetzOkBtn, Qt::LeftButton);
    // The stages build on each other: 1 ends after the stake's OK, 2 also starts the first reel
    // and 3 also stops it.
    if (clicks >= 2)
        QTest::mouseClick(form.FindComponent(QStringLiteral("staButton1")), Qt::LeftButton);
    if (clicks >= 3)
        QTest::mouseClick(form.FindComponent(QStringLiteral("stoButton1")), Qt::LeftButton);
    ui::Timer1(form)->setEnabled(false); // the reel is not the point here
    QWidget *focus = QApplication::focusWidget();
    // With a successor the key is meant to do something, namely work that button, so the test
    // checks the effect on it and returns before the part that expects nothing to happen.
    if (!successor.isEmpty()) {
        QCOMPARE(focus, form.FindComponent(successor));
        QTest::keyClick(focus, Qt::Key(key));
        QVERIFY(!form.ui().getPanel->isVisible());
        QVERIFY(!form.ui().GeSe->isVisible());
        QVERIFY(!focus->isVisible() || !focus->isEnabled()); // the key worked the reel's button
        return;
    }
    const QString before = panelsInView(form);
    const auto played = game.sound.played.size();
    // Nothing holds the place of the stopped reel's button yet, so the key must fall on the window
    // and have no effect.
    QTest::keyClick(focus, Qt::Key(key));
    QCOMPARE(panelsInView(form), before);
    QVERIFY(!form.ui().getPanel->isVisible());
    QCOMPARE(game.sound.played.size(), played);
    // The window itself holds the focus now; Tab leads on to a control again.
    QCOMPARE(focus, static_cast<QWidget *>(&form));
    // The window can hold the focus without trapping it: one Tab has to lead back to a control.
    QTest::keyClick(focus, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != &form);
}

void KeysTest::tooltipsOnlyWhereGiven()
{
    TGlForm &form = createdForm();
    const QHash<QString, QString> expected = {
        {QStringLiteral("Gameov2Btn"), QStringLiteral("certainly!")},
        {QStringLiteral("Gameov1Btn"), QStringLiteral("you must be kidding?")},
        {QStringLiteral("OkgetButton"), QStringLiteral("you can't play with the chosen money any longer")},
    };
    // The search goes through all levels and also finds widgets that belong to separate windows,
    // such as dialogs and menus, so those are skipped.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (w->window() != &form)
            continue;
        // Looking up a name that is not in the table gives an empty string, so the one comparison
        // checks the listed texts and also that no other widget has a tooltip.
        QCOMPARE(w->toolTip(), expected.value(w->objectName()));
    }
}

void KeysTest::crossHairOnButtonsExceptFour()
{
    TGlForm &form = createdForm();
    // These four keep the ordinary arrow; a button added to the window later is expected to have
    // the cross unless it is entered here.
    const QSet<QString> arrow = {QStringLiteral("ChangeOkBtn"), QStringLiteral("GetBitBtn"),
                                 QStringLiteral("OkgetButton"), QStringLiteral("abortgetButton")};
    // Collects the names that were really checked, so that a search which missed some buttons
    // cannot pass unnoticed.
    QSet<QString> seen;
    for (QPushButton *b : form.findChildren<QPushButton *>()) {
        if (b->window() != &form)
            continue;
        seen << b->objectName();
        const Qt::CursorShape want = arrow.contains(b->objectName()) ? Qt::ArrowCursor : Qt::CrossCursor;
        QVERIFY2(b->cursor().shape() == want, qPrintable(b->objectName()));
    }
    // Hidden buttons and those deep in panels count too.
    for (const char *name : {"ChangeOkBtn", "OkgetButton", "stoButton3", "TschueButton", "BitBtn3", "InitquitButton"})
        QVERIFY2(seen.contains(QString::fromLatin1(name)), name);
}

QTEST_MAIN(KeysTest)
#include "tst_keys.moc"
