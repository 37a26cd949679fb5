// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Player selection through the window: new, load, save, clear, rename and the panel's own buttons,
// checked on the screen, the play state and the bytes of sav; typed names composed, and those the
// roster cannot hold refused.

#include "support/controls.h"
#include "playerwindow.h"
#include "round/roundhelpers.h"

#include <QLabel>

using namespace playerwindow;

namespace {

// Runs the window on roster bytes built in memory and compares three places after the clicks: the
// widgets, the play state behind form.roster() and form.machine(), and the bytes from
// game.savBytes(). A test hands the bytes to a GameFixture, calls start(), then works the form
// through pick, press and typeName. List row n stands for record n + 1 of the file, because record
// 0 is the champion's. currentEntry() counts like the list, with -1 for a player who has no record
// there. The tests share no state, since each builds its own fixture.
const QString Saved = QStringLiteral("saved");

// Three players with balances and rounds of their own, so a mix-up shows.
QList<RosterRecord> threePlayers()
{
    // The order matters: tests address these players by row, so Anna is row 0 and record 1, Carl
    // row 2 and record 3. The balance of -5 also covers the sign in list lines and in the balance
    // field.
    return {stored(QStringLiteral("Anna"), 100, 1), stored(QStringLiteral("Bernadette"), -5, 22),
            stored(QStringLiteral("Carl"), 3000, 333)};
}

// Loads entry row and brings the selection panel back with "load", as a player does before
// switching players.
bool loadAndReopen(TGlForm &form, int row)
{
    // The && chain stops at the first step that cannot be done. Loading hides the panel, so
    // LoadBtn has to come last to show it again; afterwards currentEntry() is row and the abort
    // button is in view.
    return pick(form.ui().InitBox, row) && press(form.ui().InitloadBtn) && press(form.ui().LoadBtn);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the same name plus _data fills the
// table first, so the test runs once for each row. Slots without such a partner run once.
class PlayerSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void newPlayer_data();
    void newPlayer();
    void unsavedNameIsNoDuplicate();
    void load_data();
    void load();
    void noSelectionDoesNothing_data();
    void noSelectionDoesNothing();
    void saveTwice();
    void clear_data();
    void clear();
    void clearThenSave_data();
    void clearThenSave();
    void clearLeavesNothingSelected();
    void rename_data();
    void rename();
    void renameToTakenNameKeepsRenameMode();
    void renameModeSurvivesAbort();
    void quitShowsGoodbye();
    void abortKeepsPlayer();
};

// A row describes either a refusal or a new player: message is set for a refusal and name stays
// empty, or message is empty and name is what the play state must hold.
void PlayerSelectionTest::newPlayer_data()
{
    QTest::addColumn<QStringList>("storedNames");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty when the player is created
    QTest::addColumn<QString>("name");

    // Exactly 20 letters, the longest name that survives whole. With "UVW" added, 23 are typed and
    // the last three are dropped.
    const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    // Compared letter for letter. The rename check words its message with a blank before the
    // exclamation marks, so the two texts cannot be shared.
    const QString exists = QStringLiteral("This name already exists!!");
    // The refused characters follow this text, parted by blanks, so "Ωmega😀" ends the message with
    // "Ω 😀".
    const QString cannotHold = QStringLiteral("This name has characters the roster cannot hold: ");
    QTest::newRow("fresh name") << QStringList{QStringLiteral("Anna")} << QStringLiteral("Nora") << QString()
                                << QStringLiteral("Nora");
    // Nora is the second entry while Anna is the one loaded, so the check has to look past the
    // first record and past the current player.
    QTest::newRow("duplicate") << QStringList{QStringLiteral("Anna"), QStringLiteral("Nora")} << QStringLiteral("Nora")
                               << exists << QString();
    QTest::newRow("differs in case") << QStringList{QStringLiteral("Nora")} << QStringLiteral("nora") << QString()
                                     << QStringLiteral("nora");
    // The blank counts in the comparison and is kept in the new name; nothing trims it.
    QTest::newRow("trailing blank is no match") << QStringList{QStringLiteral("Nora")} << QStringLiteral("Nora ")
                                                << QString() << QStringLiteral("Nora ");
    // An empty entry is given the name "unknown". The row expects no complaint although that name
    // is stored, so the duplicate check has to see the empty text and not its replacement.
    QTest::newRow("empty with unknown stored") << QStringList{QStringLiteral("unknown")} << QString() << QString()
                                               << QStringLiteral("unknown");
    QTest::newRow("over 20 characters") << QStringList{QStringLiteral("Anna")} << twenty + QStringLiteral("UVW")
                                        << QString() << twenty;
    // 21 letters are typed and the first 20 equal the stored name. The player is still created, so
    // the comparison must use the whole text, before it is cut.
    QTest::newRow("over 20, first 20 stored") << QStringList{twenty} << twenty + QStringLiteral("U") << QString()
                                              << twenty;
    // The euro sign exists in Windows-1252 but not in Latin-1, so this row would fail if the name
    // were checked against the wrong one of the two.
    QTest::newRow("Windows-1252 letters") << QStringList{QStringLiteral("Anna")} << QString::fromUtf8("Jürgen €")
                                          << QString() << QString::fromUtf8("Jürgen €");
    // Typed with a combining accent, a name is taken composed, as the file holds it.
    QTest::newRow("combining accent") << QStringList{QStringLiteral("Anna")} << QString::fromUtf16(u"Jose\u0301")
                                      << QString() << QString::fromUtf16(u"Jos\u00e9");
    // The typed e and U+0301 are two characters, the stored U+00E9 is one. They match only if the
    // name is composed before the comparison.
    QTest::newRow("combining accent, a stored name") << QStringList{QString::fromUtf16(u"Jos\u00e9")}
                                                     << QString::fromUtf16(u"Jose\u0301") << exists << QString();
    // The roster holds Windows-1252 only: a name with anything else is refused, saying what, before
    // it is compared (it never meets a stored "?mega") or stored.
    QTest::newRow("outside Windows-1252") << QStringList{QStringLiteral("Anna")} << QString::fromUtf8("Ωmega😀")
                                          << cannotHold + QString::fromUtf8("Ω 😀") << QString();
    // Were Ω turned into a question mark before the comparison, the name would meet the stored one
    // and the message would be the one about duplicates.
    QTest::newRow("no stored name meets it") << QStringList{QStringLiteral("?mega")} << QString::fromUtf8("Ωmega")
                                             << cannotHold + QString::fromUtf8("Ω") << QString();
    QTest::newRow("CJK") << QStringList{QStringLiteral("Anna")} << QString::fromUtf8("中文")
                         << cannotHold + QString::fromUtf8("中 文") << QString();
    // The emoji takes two UTF-16 units but is one character, so the message must name it once and
    // whole, without the letters that follow.
    QTest::newRow("emoji") << QStringList{QStringLiteral("Anna")} << QString::fromUtf8("😀smile")
                           << cannotHold + QString::fromUtf8("😀") << QString();
}

// Both outcomes start from the same state: entry 0 is loaded with balance 77 and 9 rounds. A
// refusal must leave all of that as it was, an accepted name must replace it.
void PlayerSelectionTest::newPlayer()
{
    QFETCH(QStringList, storedNames);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, name);

    QList<RosterRecord> players;
    for (const QString &n : storedNames)
        players << stored(n, 77, 9);
    // Kept as the reference for the file: neither outcome may change a byte, since a new player
    // reaches the file only through a save.
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();

    // Play a stored player first, so every field the new player sets had another value.
    QVERIFY(loadAndReopen(form, 0));
    // An accepted name must wipe this mark through the machine reset, while a refused one must
    // leave it in place. Without it, the texts left by loading would look the same in both cases.
    disturbMachine(form);
    QVERIFY(press(form.ui().InitnewBtn));
    QVERIFY(form.ui().NamePanel->isVisible());
    QVERIFY(form.ui().InitNewLabel->isVisible());
    QVERIFY(form.ui().InitEdit->hasFocus());
    typeName(form, typed);
    QVERIFY(press(form.ui().InitOkBtn));

    QCOMPARE(game.savBytes(), before);
    QCOMPARE(listLines(form.ui().InitBox), storedLines(players));
    if (!message.isEmpty()) {
        QCOMPARE(game.dialogs.messages, QStringList{message});
        // The field keeps the text exactly as typed, even where the check worked on the composed
        // form, so the player can correct it and try again.
        QCOMPARE(form.ui().InitEdit->text(), typed);
        QVERIFY(form.ui().NamePanel->isVisible());
        QVERIFY(form.ui().InitPanel->isVisible());
        QVERIFY(form.ui().InitabortButton->isVisible());
        // From here to the end of the branch the previously loaded player must still be in play:
        // first stored name, 77, entry 0 and 9 rounds.
        QCOMPARE(form.roster().playerName(), storedNames.first());
        QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("77"));
        QCOMPARE(form.roster().currentEntry(), 0);
        QCOMPARE(form.machine().rounds(), 9);
        QCOMPARE(form.ui().Edit1->text(), QStringLiteral("dirty"));
        return;
    }
    QCOMPARE(game.dialogs.messages, QStringList());
    QCOMPARE(form.roster().playerName(), name);
    // A new player starts with 250, which differs from the stored 77, so a balance left over from
    // the loaded player shows.
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("250"));
    // The loaded player had entry 0. If that number stayed, the next save would overwrite the
    // stored player's record instead of appending a new one.
    QCOMPARE(form.roster().currentEntry(), -1);
    QCOMPARE(form.machine().rounds(), 0);
    // Accepting a name empties the field; compare the refused case above, and a finished rename,
    // which leaves its text there.
    QCOMPARE(form.ui().InitEdit->text(), QString());
    QVERIFY(!form.ui().NamePanel->isVisible());
    QVERIFY(!form.ui().InitPanel->isVisible());
    QVERIFY(form.ui().GetBitBtn->isVisible());
    QVERIFY(machineReset(form));
}

// The duplicate check looks at the records in the file and not at the player in play, so a Nora
// who was not saved does not block a second Nora.
void PlayerSelectionTest::unsavedNameIsNoDuplicate()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    for (int i = 0; i < 2; ++i) {
        // The first pass finds the panel open from start-up. Creating the player closes it, so the
        // second pass has to reopen it before "new player" can be clicked.
        if (i > 0)
            QVERIFY(press(form.ui().LoadBtn));
        QVERIFY(press(form.ui().InitnewBtn));
        typeName(form, QStringLiteral("Nora"));
        QVERIFY(press(form.ui().InitOkBtn));
        // A refusal would leave the panel open, so this tells at once which pass failed.
        QVERIFY(!form.ui().InitPanel->isVisible());
    }
    QCOMPARE(game.dialogs.messages, QStringList());
}

void PlayerSelectionTest::load_data()
{
    // The rows 0 to 2 match the three entries of threePlayers(); a change to the number of players
    // there needs a change to the loop here.
    QTest::addColumn<int>("row");
    for (int row = 0; row < 3; ++row)
        QTest::addRow("entry %d", row) << row;
}

void PlayerSelectionTest::load()
{
    QFETCH(int, row);
    const QList<RosterRecord> players = threePlayers();
    const QByteArray before = rosterFileOf(players);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    // Start-up has already reset the machine. Without this mark, machineReset at the end would
    // pass even if loading did not reset it again.
    disturbMachine(form);

    QVERIFY(pick(form.ui().InitBox, row));
    QVERIFY(press(form.ui().InitloadBtn));

    const RosterRecord &record = players[row];
    // Each player has a balance, name and round count of their own, so a row taken one too high or
    // low, such as the champion's record for row 0, fails here. For row 1 the field must read
    // "-5".
    QCOMPARE(form.ui().PunkteEdit->text(), QString::number(record.balance()));
    QCOMPARE(form.roster().playerName(), record.name());
    QCOMPARE(form.machine().rounds(), record.rounds());
    QCOMPARE(form.roster().currentEntry(), row);
    QVERIFY(!form.ui().InitPanel->isVisible());
    QVERIFY(form.ui().GetBitBtn->isVisible());
    QVERIFY(machineReset(form));
    // Loading reads the roster and writes nothing back.
    QCOMPARE(game.savBytes(), before);
    QCOMPARE(game.dialogs.messages, QStringList());
    QCOMPARE(game.dialogs.errors, QStringList());
}

void PlayerSelectionTest::noSelectionDoesNothing_data()
{
    QTest::addColumn<bool>("withPlayers");
    QTest::addColumn<QStringList>("messages");

    // "change name" without player records still says so.
    QTest::newRow("players stored") << true << QStringList();
    // All three buttons are pressed in turn, yet one message is expected: it comes from "change
    // name", while load and clear stay silent.
    QTest::newRow("champion only") << false << QStringList{QStringLiteral("not possible")};
}

// With no row selected, load, clear and rename must leave the list, the file and the play state
// alone, whether or not the roster has players.
void PlayerSelectionTest::noSelectionDoesNothing()
{
    QFETCH(bool, withPlayers);
    QFETCH(QStringList, messages);

    const QByteArray before = withPlayers ? rosterFileOf(threePlayers()) : rosterFileOf({});
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    const QStringList lines = listLines(form.ui().InitBox);
    // The precondition of the test: start-up must not select a row by itself, or the buttons below
    // would act on it.
    QCOMPARE(listbox::selectedCount(form.ui().InitBox), 0);

    // Nothing of these may fall back on record 0, the champion's.
    QVERIFY(press(form.ui().InitloadBtn));
    QVERIFY(press(form.ui().InitclearBtn));
    QVERIFY(press(form.ui().InitChangeBtn));

    QCOMPARE(game.dialogs.messages, messages);
    QCOMPARE(game.dialogs.errors, QStringList());
    QCOMPARE(game.savBytes(), before);
    QCOMPARE(listLines(form.ui().InitBox), lines);
    QCOMPARE(form.roster().currentEntry(), -1);
    QVERIFY(form.ui().InitPanel->isVisible());
    QVERIFY(!form.ui().NamePanel->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
    // An open rename disables the list, so an enabled list shows that "change name" did not enter
    // that mode.
    QVERIFY(form.ui().InitBox->isEnabled());
}

// The first save of a new player appends a record and the second rewrites it. The whole file is
// compared both times, which also shows that no second Nora is added.
void PlayerSelectionTest::saveTwice()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(press(form.ui().InitnewBtn));
    typeName(form, QStringLiteral("Nora"));
    QVERIFY(press(form.ui().InitOkBtn));

    // "saved" may only be said once the record is in the file.
    QList<QByteArray> onDiskAtMessage;
    // Copies the file at the moment a message box comes up. Checking only after press() returns
    // could not tell a write before the message from one after it.
    game.dialogs.onBox = [&] { onDiskAtMessage << game.savBytes(); };

    const QByteArray champion = recordBytes(RosterRecord::defaultChampion());
    QVERIFY(press(form.ui().SaveBtn));
    // The file is the default champion followed by Nora's record. stored() leaves the remaining
    // bytes zero, so stray bytes in the written record fail the comparison too.
    const QByteArray first = champion + recordBytes(stored(QStringLiteral("Nora"), 250, 0));
    QCOMPARE(game.savBytes(), first);
    QCOMPARE(listLines(form.ui().InitBox), QStringList{QStringLiteral("Nora 250 $")});
    // The append has moved the entry from -1 to 0. The second save depends on this to find the
    // record it must rewrite.
    QCOMPARE(form.roster().currentEntry(), 0);

    // A lost round of 50: balance 200, one round played.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("50"), 2, 3, 4));
    QVERIFY(press(form.ui().SaveBtn));
    // Same length as the first file: 250 less the stake of 50 gives 200, and the round count goes
    // from 0 to 1 in the same record.
    const QByteArray second = champion + recordBytes(stored(QStringLiteral("Nora"), 200, 1));
    QCOMPARE(game.savBytes(), second);
    QCOMPARE(listLines(form.ui().InitBox), QStringList{QStringLiteral("Nora 200 $")});
    QCOMPARE(form.roster().currentEntry(), 0);

    QCOMPARE(game.dialogs.messages, (QStringList{Saved, Saved}));
    // Each message must have found its own save on disk: 250 at the first and 200 at the second.
    QCOMPARE(onDiskAtMessage, (QList<QByteArray>{first, second}));
}

void PlayerSelectionTest::clear_data()
{
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("row");
    // The indexes into the original players that stay, in file order. For "middle", entry 1 goes
    // and 0 and 2 move together.
    QTest::addColumn<QList<int>>("left");

    QTest::newRow("first") << 3 << 0 << QList<int>{1, 2};
    QTest::newRow("middle") << 3 << 1 << QList<int>{0, 2};
    QTest::newRow("last") << 3 << 2 << QList<int>{0, 1};
    QTest::newRow("only") << 1 << 0 << QList<int>{};
}

// Removes one entry while nobody is loaded and checks that the gap closes, with the champion and
// the order of the others kept.
void PlayerSelectionTest::clear()
{
    QFETCH(int, players);
    QFETCH(int, row);
    QFETCH(QList<int>, left);

    const QList<RosterRecord> all = threePlayers().mid(0, players);
    // Unlike the default champion in name, balance, rounds and date, so a removal that rewrote
    // record 0 with default values would show.
    RosterRecord champion = stored(QStringLiteral("Champ"), 9000, 41);
    champion.setDate(QStringLiteral("24.12.99"));
    const QByteArray before = rosterFileOf(all, champion);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();

    QVERIFY(pick(form.ui().InitBox, row));
    QVERIFY(press(form.ui().InitclearBtn));

    QList<RosterRecord> kept;
    for (int i : left)
        kept << all[i];
    // Comparing whole files also checks the length: removing one of three players must leave the
    // champion and two records, with no old copy of the last one behind them.
    QCOMPARE(game.savBytes(), rosterFileOf(kept, champion));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(kept));
    QCOMPARE(form.roster().champion(), champion);
    QCOMPARE(form.roster().currentEntry(), -1);
    QCOMPARE(game.dialogs.messages, QStringList());
    QCOMPARE(game.dialogs.errors, QStringList());
}

// loaded and removed are rows before the removal, slotAfterRemoval is the current entry right
// after it, and namesAfterSave lists the players in their final file order.
void PlayerSelectionTest::clearThenSave_data()
{
    QTest::addColumn<int>("loaded");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("slotAfterRemoval");
    QTest::addColumn<QStringList>("namesAfterSave");

    // Only the current player's own record may change; its own entry gone, the save appends.
    QTest::newRow("own entry") << 1 << 1 << -1
                               << QStringList{QStringLiteral("Anna"), QStringLiteral("Carl"), QStringLiteral("Bernadette")};
    // Carl is loaded from row 2 and Anna in row 0 is removed, so his entry must drop to 1. Left at
    // 2, the save would miss his own record.
    QTest::newRow("entry before") << 2 << 0 << 1 << QStringList{QStringLiteral("Bernadette"), QStringLiteral("Carl")};
    // The removed row lies behind the current one, so Anna's entry stays at 0.
    QTest::newRow("entry after") << 0 << 2 << 0 << QStringList{QStringLiteral("Anna"), QStringLiteral("Bernadette")};
    // -1: a new player named Nora, not saved yet.
    QTest::newRow("unsaved player") << -1 << 0 << -1
                                    << QStringList{QStringLiteral("Bernadette"), QStringLiteral("Carl"), QStringLiteral("Nora")};
}

// Plays a round, removes an entry and then saves, to show that the current entry follows the
// records as they move. The new balance marks the record that the save wrote.
void PlayerSelectionTest::clearThenSave()
{
    QFETCH(int, loaded);
    QFETCH(int, removed);
    QFETCH(int, slotAfterRemoval);
    QFETCH(QStringList, namesAfterSave);

    QList<RosterRecord> all = threePlayers();
    all[1].setBalance(5); // so that every player here can stake 1
    const QByteArray before = rosterFileOf(all);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    // Records are later told apart by name, which works because the three stored names and Nora
    // all differ.
    const QString current = loaded < 0 ? QStringLiteral("Nora") : all[loaded].name();

    if (loaded < 0) {
        QVERIFY(press(form.ui().InitnewBtn));
        typeName(form, current);
        QVERIFY(press(form.ui().InitOkBtn));
    } else {
        QVERIFY(pick(form.ui().InitBox, loaded));
        QVERIFY(press(form.ui().InitloadBtn));
    }
    // A round lost at stake 1 gives the current player a new balance.
    const qint32 newBalance = (loaded < 0 ? 250 : all[loaded].balance()) - 1;
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("1"), 2, 3, 4));
    // Loading or creating the player closed the panel, and a row can be picked only while the list
    // is in view.
    QVERIFY(press(form.ui().LoadBtn));
    QVERIFY(pick(form.ui().InitBox, removed));
    QVERIFY(press(form.ui().InitclearBtn));
    // Checked before the save, because an appending save gives the player a new entry and would
    // hide a wrong number here.
    QCOMPARE(form.roster().currentEntry(), slotAfterRemoval);

    QVERIFY(press(form.ui().SaveBtn));

    const QByteArray after = game.savBytes();
    // One record more than there are names, for the champion.
    QCOMPARE(after.size(), (namesAfterSave.size() + 1) * RosterRecord::Size);
    QCOMPARE(recordAt(after, 0), RosterRecord::defaultChampion());
    QStringList names;
    // Starts at 1 to step over the champion; record n therefore belongs to list line n - 1, and
    // both must agree.
    for (int n = 1; n <= namesAfterSave.size(); ++n) {
        const RosterRecord record = recordAt(after, n);
        names << record.name();
        QCOMPARE(listbox::line(form.ui().InitBox, n - 1), listLine(record));
        // The current player's record holds the new balance; everybody else's is untouched.
        if (record.name() == current) {
            QCOMPARE(record.balance(), newBalance);
            continue;
        }
        // Looks up the starting values by name, since the removal has shifted positions. Not
        // finding the name would mean that the save had put a foreign one into the file.
        const auto original = std::find_if(all.begin(), all.end(), [&](const RosterRecord &r) { return r.name() == record.name(); });
        QVERIFY(original != all.end());
        QCOMPARE(record.balance(), original->balance());
        QCOMPARE(record.rounds(), original->rounds());
    }
    QCOMPARE(names, namesAfterSave);
    // In the "own entry" row Bernadette goes from entry 1 to -1 and, once appended behind Anna and
    // Carl, to 2.
    QCOMPARE(form.roster().currentEntry(), namesAfterSave.indexOf(current));
    QCOMPARE(listbox::count(form.ui().InitBox), namesAfterSave.size());
}

void PlayerSelectionTest::clearLeavesNothingSelected()
{
    // A second click of "clear player" must not take the next player with it.
    const QList<RosterRecord> all = threePlayers();
    const QByteArray before = rosterFileOf(all);
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();

    QVERIFY(pick(form.ui().InitBox, 0));
    QVERIFY(press(form.ui().InitclearBtn));
    // The list could move its selection to the next row after a removal; the second click relies
    // on there being none.
    QCOMPARE(listbox::selectedCount(form.ui().InitBox), 0);
    QVERIFY(press(form.ui().InitclearBtn));
    // Two clicks, one removal: Bernadette and Carl are both still there.
    QCOMPARE(game.savBytes(), rosterFileOf(all.mid(1)));
    QCOMPARE(listLines(form.ui().InitBox), storedLines(all.mid(1)));
}

void PlayerSelectionTest::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedName");

    const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("new name") << QStringLiteral("Bea") << QStringLiteral("Bea");
    // Carl is stored in another row, but "carl" is accepted because the comparison heeds case.
    QTest::newRow("differs in case") << QStringLiteral("carl") << QStringLiteral("carl");
    // Renaming to nothing stores an empty name, whereas a new player with an empty entry becomes
    // "unknown".
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("over 20 characters") << twenty + QStringLiteral("UVW") << twenty;
    QTest::newRow("combining accent") << QString::fromUtf16(u"Be\u0301a") << QString::fromUtf16(u"B\u00e9a");
}

// Follows one rename from opening the mode to a restart. Bernadette is both the player in play and
// the entry renamed, so a mix-up of play state and record would show.
void PlayerSelectionTest::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, storedName);

    const QList<RosterRecord> all = threePlayers();
    const QByteArray before = rosterFileOf(all);
    QByteArray after;
    {
        GameFixture game(&before);
        game.start();
        TGlForm &form = game.form();
        // Rename the current player's own record: the play state keeps its name.
        QVERIFY(loadAndReopen(form, 1));
        QVERIFY(pick(form.ui().InitBox, 1));
        QVERIFY(press(form.ui().InitChangeBtn));
        QVERIFY(form.ui().InitChangeLabel->isVisible());
        QVERIFY(!form.ui().InitNewLabel->isVisible());
        QVERIFY(form.ui().ChangeOkBtn->isVisible());
        QVERIFY(!form.ui().InitOkBtn->isVisible());
        // List, clear and change are locked while the rename is open, so the chosen record cannot
        // be switched or removed before ChangeOkBtn writes to it.
        QVERIFY(!form.ui().InitBox->isEnabled());
        QVERIFY(!form.ui().InitclearBtn->isEnabled());
        QVERIFY(!form.ui().InitChangeBtn->isEnabled());
        QCOMPARE(form.ui().InitEdit->text(), QStringLiteral("Bernadette"));

        typeName(form, typed);
        QVERIFY(press(form.ui().ChangeOkBtn));

        QCOMPARE(game.dialogs.messages, QStringList());
        // For the 23 letters the line shows all of them until a restart, while the record holds
        // 20. In the other rows the line already equals the stored name, composed if need be.
        const QString shown = typed.size() > 20 ? typed : storedName;
        QCOMPARE(listbox::line(form.ui().InitBox, 1), shown + QStringLiteral(" -5 $"));
        after = game.savBytes();
        QCOMPARE(after.size(), before.size());
        // The first two records are the champion and Anna, and the next comparison covers Carl
        // from record 3 on. Only record 2 may differ.
        QCOMPARE(after.left(2 * RosterRecord::Size), before.left(2 * RosterRecord::Size));
        QCOMPARE(after.mid(3 * RosterRecord::Size), before.mid(3 * RosterRecord::Size));
        const RosterRecord renamed = recordAt(after, 2);
        QCOMPARE(renamed.name(), storedName);
        // A rename changes the name alone; balance and rounds come through from the old record.
        QCOMPARE(renamed.balance(), -5);
        QCOMPARE(renamed.rounds(), 22);

        // Back in new-name mode for the next time the name entry opens.
        QVERIFY(!form.ui().NamePanel->isVisible());
        // isVisible() would be false for all children of the closed NamePanel. isHidden() tells
        // each widget's own state, and so which mode the panel will open in.
        QVERIFY(!form.ui().InitNewLabel->isHidden());
        QVERIFY(!form.ui().InitOkBtn->isHidden());
        QVERIFY(form.ui().InitChangeLabel->isHidden());
        QVERIFY(form.ui().ChangeOkBtn->isHidden());
        QVERIFY(form.ui().InitBox->isEnabled());
        QVERIFY(form.ui().InitclearBtn->isEnabled());
        QVERIFY(form.ui().InitChangeBtn->isEnabled());
        QCOMPARE(form.ui().InitEdit->text(), typed);
        QCOMPARE(form.roster().playerName(), QStringLiteral("Bernadette"));
        QCOMPARE(form.roster().currentEntry(), 1);
    }

    // After a restart the list shows what the record holds.
    GameFixture again(&after);
    // Starts on the bytes the rename left, in a fixture of its own, so nothing from the first
    // window can reach this list.
    again.start();
    QCOMPARE(listbox::line(again.form().ui().InitBox, 1), storedName + QStringLiteral(" -5 $"));
}

// Refusals must not end the rename, so all of these names are tried one after another in the same
// open mode.
void PlayerSelectionTest::renameToTakenNameKeepsRenameMode()
{
    const QByteArray before = rosterFileOf(threePlayers());
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();

    QVERIFY(pick(form.ui().InitBox, 0));
    QVERIFY(press(form.ui().InitChangeBtn));
    // Unchanged, and then another player's name: the chosen record takes part in the check. Names
    // the roster cannot hold, composed ones too, are refused with what it cannot hold.
    const QString exists = QStringLiteral("This name already exists !!");
    const QString cannotHold = QStringLiteral("This name has characters the roster cannot hold: ");
    // The last pair types e with the combining U+0328, which composes to U+0119. Windows-1252
    // lacks that letter, so the message names the composed one and not the accent by itself.
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("Anna"), exists},
        {QStringLiteral("Carl"), exists},
        {QString::fromUtf8("Ωmega"), cannotHold + QString::fromUtf8("Ω")},
        {QString::fromUtf8("中文"), cannotHold + QString::fromUtf8("中 文")},
        {QString::fromUtf8("😀smile"), cannotHold + QString::fromUtf8("😀")},
        {QString::fromUtf16(u"Be\u0328ta"), cannotHold + QString::fromUtf16(u"\u0119")},
    };
    for (const auto &[name, message] : refused) {
        typeName(form, name);
        QVERIFY(press(form.ui().ChangeOkBtn));
        // Taking the message out leaves the list empty for the next name, so each refusal is
        // matched with its own text.
        QCOMPARE(game.dialogs.messages.takeFirst(), message);
        // The field still holds the name as typed; typeName clears it before the next one.
        QCOMPARE(form.ui().InitEdit->text(), name);
        QVERIFY(form.ui().NamePanel->isVisible());
        QVERIFY(form.ui().ChangeOkBtn->isVisible());
        QVERIFY(form.ui().InitChangeLabel->isVisible());
        QVERIFY(!form.ui().InitBox->isEnabled());
    }
    QCOMPARE(game.savBytes(), before);
    QCOMPARE(listLines(form.ui().InitBox), storedLines(threePlayers()));
}

// Closing the panel with abort leaves the rename open: mode, typed text and chosen record must all
// be there when the panel returns, and the rename can then be finished.
void PlayerSelectionTest::renameModeSurvivesAbort()
{
    const QByteArray before = rosterFileOf(threePlayers());
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();

    // The abort button is hidden after start-up. Loading a player and reopening the panel brings
    // it into view, so that press() can click it further down.
    QVERIFY(loadAndReopen(form, 0));
    QVERIFY(pick(form.ui().InitBox, 2));
    QVERIFY(press(form.ui().InitChangeBtn));
    typeName(form, QStringLiteral("Carlo"));
    QVERIFY(press(form.ui().InitabortButton));
    QVERIFY(!form.ui().InitPanel->isVisible());

    QVERIFY(press(form.ui().LoadBtn));
    QVERIFY(form.ui().NamePanel->isVisible());
    QVERIFY(form.ui().ChangeOkBtn->isVisible());
    QVERIFY(form.ui().InitChangeLabel->isVisible());
    QVERIFY(!form.ui().InitOkBtn->isVisible());
    QVERIFY(!form.ui().InitBox->isEnabled());
    QCOMPARE(form.ui().InitEdit->text(), QStringLiteral("Carlo"));

    // "new player" only moves the focus while a rename is open.
    QVERIFY(press(form.ui().InitnewBtn));
    QVERIFY(form.ui().ChangeOkBtn->isVisible());

    QVERIFY(press(form.ui().ChangeOkBtn));
    // Row 2 was chosen before the abort and no row is picked again, so the write to record 3 shows
    // that the choice was kept.
    QCOMPARE(recordAt(game.savBytes(), 3).name(), QStringLiteral("Carlo"));
    QCOMPARE(listbox::line(form.ui().InitBox, 2), QStringLiteral("Carlo 3000 $"));
    QCOMPARE(game.dialogs.messages, QStringList());
}

void PlayerSelectionTest::quitShowsGoodbye()
{
    const QByteArray before = rosterFileOf(threePlayers());
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(loadAndReopen(form, 0));
    // The play button is in view even with the panel reopened, so its absence after quitting is
    // the work of the quit button.
    QVERIFY(form.ui().GetBitBtn->isVisible());

    QVERIFY(press(form.ui().InitquitButton));
    QVERIFY(!form.ui().InitPanel->isVisible());
    QVERIFY(form.ui().EndePanel->isVisible());
    QVERIFY(!form.ui().GetBitBtn->isVisible());
    QVERIFY(!form.ui().RekordPan->isVisible());
    QCOMPARE(game.savBytes(), before);
}

// Reopens the panel after a round and aborts: the player goes on with balance, rounds and entry as
// they were, and nothing is saved.
void PlayerSelectionTest::abortKeepsPlayer()
{
    const QByteArray before = rosterFileOf(threePlayers());
    GameFixture game(&before);
    game.start();
    TGlForm &form = game.form();
    QVERIFY(pick(form.ui().InitBox, 2));
    QVERIFY(press(form.ui().InitloadBtn));
    // Loading has closed the panel, and the abort button goes with it.
    QVERIFY(!form.ui().InitabortButton->isVisible());
    // A lost round of 100: Carl holds 2900 after his 334th round, the file still 3000 after 333.
    QVERIFY(round_test::playWholeRound(form, QStringLiteral("100"), 2, 3, 4));

    QVERIFY(press(form.ui().LoadBtn));
    QVERIFY(form.ui().InitPanel->isVisible());
    QVERIFY(form.ui().InitabortButton->isVisible());
    // Selecting Anna without loading her must not touch the current player, so the entry checked
    // below is still 2 and not 0.
    QVERIFY(pick(form.ui().InitBox, 0));
    QVERIFY(press(form.ui().InitabortButton));

    QVERIFY(!form.ui().InitPanel->isVisible());
    QVERIFY(!form.ui().InitabortButton->isVisible());
    QVERIFY(form.ui().GetBitBtn->isVisible());
    QCOMPARE(form.roster().playerName(), QStringLiteral("Carl"));
    QCOMPARE(form.roster().currentEntry(), 2);
    QCOMPARE(form.machine().rounds(), 334);
    QCOMPARE(form.ui().PunkteEdit->text(), QStringLiteral("2900"));
    // Neither the round played nor the abort writes to the file, so Carl's record keeps its old
    // values.
    QCOMPARE(game.savBytes(), before);
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PlayerSelectionTest)
#include "tst_playerselection.moc"
