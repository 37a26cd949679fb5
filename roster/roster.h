// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The roster: the open file "sav", the champion (record 0) and the player list (entry i is record
// i + 1), with every change the game makes to them. The window shows the list through players(), a
// list model over the entries themselves; the crash driver, the fuzzer and the benchmarks run the
// same operations.
//
// Each entry keeps the record it was read or written as. Before a change touches an entry, the file
// must still hold that record there and as many records as the list has entries; otherwise another
// copy of the game (or anything else) changed the file, and the change is refused with
// ERosterChanged instead of writing over a record the list does not show.

#include "core/errors.h"
#include "roster/recordfile.h"
#include "roster/rosterrecord.h"

#include <QAbstractListModel>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

/// The file no longer holds what the player list shows.
class ERosterChanged : public GameError {
public:
    ERosterChanged();
};

class Roster;

/// The player list as the window shows it: row i is entry i, its whole line ("name balance $") the
/// display role. The lines are made from the entries' records when the view asks for them, so a
/// long roster costs no more than its records; every change the roster makes is announced as rows
/// inserted, changed or removed, or as a reset when the list is read anew.
class PlayerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    friend class Roster;
    explicit PlayerListModel(Roster &roster);
    Roster &m_roster;
};

class Roster : public QObject {
    Q_OBJECT
public:
    explicit Roster(QObject *parent = nullptr);

    /// Opens the file at path for the run, creating a missing one with the default champion (given
    /// the rounds), and finishing or dropping a change an earlier run left half done. Reads the
    /// champion. Throws EInOutError.
    void open(const QString &path, std::int32_t rounds);
    /// Lists the stored players in file order into players(), and hands each one's line to
    /// appendLine (when given) as it goes; the entries before a failure are kept. Throws
    /// EInOutError; std::bad_alloc once the entries it took are released again.
    void list(const std::function<void(const QString &)> &appendLine = {});
    /// Closes the file; 103 when it is not open.
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    /// Where the player is told what the file layer noticed without failing: a journal dropped at
    /// start-up, changes made without a journal.
    void setNoticeHandler(std::function<void(const QString &)> handler) { m_file.setNoticeHandler(std::move(handler)); }

    const RosterRecord &champion() const { return m_champion; }
    int entries() const { return int(m_entries.size()); }
    /// The player list's line of entry k as the list shows it.
    QString line(int entry) const;
    /// The player list, for a view.
    QAbstractItemModel *players() { return &m_players; }

    /// The current player: name, and list entry (-1 while the player has no record).
    const QString &playerName() const { return m_playerName; }
    int currentEntry() const { return m_current; }

    /// Whether a listed player is named exactly name (case counts, nothing trimmed). The roster takes
    /// names composed and only those it can hold (roster/playername.h); the caller checks that first.
    bool nameTaken(const QString &name);

    /// A new player with no record yet; an empty name is "unknown".
    void startNewPlayer(const QString &typed);
    /// Loads entry k as the current player. False, with nothing changed, when k is no stored player.
    bool load(int entry);
    /// The loaded player's balance and rounds.
    const RosterRecord &loaded() const { return m_buffer; }

    /// The record a save of the current player writes.
    RosterRecord recordForSave(std::int32_t balance, std::int32_t rounds) const;
    /// Saves the current player over its entry, or appends it as a new entry; durable once it
    /// returns. The list's line changes, or a line is added, once the record is written.
    void save(std::int32_t balance, std::int32_t rounds);

    /// Whether the file holds a player at all (renaming needs one).
    bool hasPlayers();
    /// Reads entry k for a rename and returns its name.
    QString beginRename(int entry);
    /// The record a rename of the entry begun writes.
    RosterRecord recordForRename(const QString &typed) const;
    /// Writes the entry begun under its new name. The list shows the name as typed first, even when
    /// the write fails, and keeps showing it (longer names whole) until the entry is saved again.
    void rename(int entry, const QString &typed);

    /// Takes entry k out of the file and the list; the current player's entry follows. False, with
    /// nothing changed, when k is no stored player.
    bool remove(int entry);

    /// The champion record the current player would become, dated date.
    RosterRecord championRecord(std::int32_t balance, std::int32_t rounds, const QString &date) const;
    /// Writes the current player as the champion; the champion in memory changes only once record 0
    /// holds it, so a failed write is tried again at the next check.
    void recordChampion(std::int32_t balance, std::int32_t rounds, const QString &date);

    /// Whether a save, rename or champion asks the file for its sync before it counts as done, which
    /// reports a failed write-back (each change is synced inside the file's write already). On in the
    /// game; the crash driver turns it off.
    void setDurable(bool durable) { m_durable = durable; }

private:
    friend class PlayerListModel;
    void expectEntry(int entry);
    void lineChanged(int entry);
    void expectCount(std::int64_t records);
    void syncIfDurable();

    RecordFile m_file;
    RosterRecord m_champion;
    // One buffer for listing, name checks, loading and saving, and one for renaming: a record keeps
    // the bytes of whatever the buffer held before outside the fields set.
    RosterRecord m_buffer, m_renameBuffer;
    std::vector<RosterRecord> m_entries;
    // Entries renamed in this run with the name as typed, where the list shows it rather than the
    // record's (a name over 20 characters stays whole in the line; the record keeps 20).
    QMap<int, QString> m_typedNames;
    PlayerListModel m_players{*this};
    QString m_playerName;
    int m_current = -1;
    bool m_durable = true;
};
