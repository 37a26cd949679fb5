// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "roster/roster.h"

#include "roster/cp1252.h"
#include "roster/players.h"
#include "roster/savinit.h"

#include <algorithm>
#include <new>

// Keeps an in-memory copy of the roster file's player records, shows it to views as a flat list of
// lines and writes changes back to the file. Entry i of the list is record i + 1, because record 0
// is the champion's. Opening only empties the list and prepares the file; listing then fills it,
// and loading, saving, renaming and removing work on its entries. Before touching an entry, these
// compare the file with the copy and throw if the two differ. A written save or rename also
// updates the copy, so the next comparison holds.
ERosterChanged::ERosterChanged()
    : GameError(QStringLiteral("The roster file sav was changed outside this game, so nothing was written. "
                               "Start the game again to see the players it holds now"))
{
}

PlayerListModel::PlayerListModel(Roster &roster) : m_roster(roster) {}

int PlayerListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children; only the invalid root index has rows.
    return parent.isValid() ? 0 : m_roster.entries();
}

QVariant PlayerListModel::data(const QModelIndex &index, int role) const
{
    // A view may ask for no line at all (a copy from an empty selection): nothing, and no complaint.
    if (role != Qt::DisplayRole || !index.isValid()
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_roster.line(index.row());
}

Roster::Roster(QObject *parent) : QObject(parent) {}

void Roster::open(const QString &path, std::int32_t rounds)
{
    m_players.beginResetModel();
    m_entries.clear();
    m_typedNames.clear();
    m_players.endResetModel();
    // With no current entry, save() appends instead of overwriting an entry chosen in the roster
    // opened before.
    m_current = -1;
    m_champion = savInit(m_file, path, rounds);
}

void Roster::list(const std::function<void(const QString &)> &appendLine)
{
    // One reset for the whole list, however it ends: a view lays out a long roster once.
    struct Reset {
        PlayerListModel &model;
        explicit Reset(PlayerListModel &m) : model(m) { model.beginResetModel(); }
        // Declared outside the try block, this runs after the handler below has emptied the list,
        // so views never count rows whose memory was given back.
        ~Reset() { model.endResetModel(); }
    } reset(m_players);
    m_entries.clear();
    m_typedNames.clear();
    try {
        // The champion is no entry, so 5 records reserve 4. An empty file gives -1, which max()
        // turns into 0 before the cast would make it a huge size.
        m_entries.reserve(std::size_t(std::max<std::int64_t>(m_file.count() - 1, 0)));
        fillRecords(m_file, m_buffer, [&](const RosterRecord &record) {
            m_entries.push_back(record);
            if (appendLine)
                appendLine(listLine(record));
        });
    } catch (const std::bad_alloc &) {
        // What the list took goes before anything is built to tell the player.
        std::vector<RosterRecord>().swap(m_entries);
        throw;
    }
}

QString Roster::line(int entry) const
{
    const RosterRecord &record = m_entries.at(std::size_t(entry));
    // A renamed entry shows its name in full as typed, though the stored name is cut to
    // NameCapacity. The balance still comes from the record.
    const auto typed = m_typedNames.constFind(entry);
    if (typed == m_typedNames.cend())
        return listLine(record);
    return listLine(*typed, QString::number(record.balance()));
}

void Roster::lineChanged(int entry)
{
    const QModelIndex at = m_players.index(entry);
    emit m_players.dataChanged(at, at, {Qt::DisplayRole});
}

void Roster::close()
{
    m_file.close();
}

bool Roster::nameTaken(const QString &name)
{
    return players::nameTaken(m_file, m_buffer, entries(), name);
}

void Roster::startNewPlayer(const QString &typed)
{
    m_playerName = typed.isEmpty() ? QStringLiteral("unknown") : typed.left(RosterRecord::NameCapacity);
    m_current = -1;
}

bool Roster::load(int entry)
{
    if (entry < 0 || entry >= entries())
        return false;
    expectEntry(entry);
    m_file.seek(entry + 1);
    m_file.read(m_buffer);
    // Set only once the read has succeeded, so a failed load leaves the target of save()
    // unchanged.
    m_current = entry;
    m_playerName = m_buffer.name();
    return true;
}

RosterRecord Roster::recordForSave(std::int32_t balance, std::int32_t rounds) const
{
    // Starting from m_buffer carries over the fields not set here.
    RosterRecord record = m_buffer;
    record.setName(m_playerName.left(RosterRecord::NameCapacity));
    record.setBalance(balance);
    record.setRounds(rounds);
    return record;
}

void Roster::save(std::int32_t balance, std::int32_t rounds)
{
    const RosterRecord record = recordForSave(balance, rounds);
    if (m_current >= 0) {
        // Checked before m_buffer is replaced, so a throw leaves the loaded record intact. The
        // check moves the file position, hence the seek that follows.
        expectEntry(m_current);
        m_buffer = record;
        m_file.seek(m_current + 1);
        m_file.write(m_buffer);
        // The line shows what the file holds now, the record's own name included.
        m_entries[std::size_t(m_current)] = m_buffer;
        m_typedNames.remove(m_current);
        lineChanged(m_current);
    } else {
        // Record 0 is the champion's place even when a short file does not hold it whole; an append
        // never lands there, so those bytes stay and entry i still shows record i + 1.
        expectCount(std::max<std::int64_t>(m_file.count(), 1));
        m_buffer = record;
        // With three entries the file holds records 0 to 3, so the new one becomes record 4 and
        // entry 3.
        m_file.seek(entries() + 1);
        m_file.write(m_buffer);
        m_players.beginInsertRows({}, entries(), entries());
        m_entries.push_back(m_buffer);
        m_players.endInsertRows();
        m_current = entries() - 1;
    }
    // "saved" means on disk.
    syncIfDurable();
}

bool Roster::hasPlayers()
{
    // Counts the champion's record plus at least one player, asking the file rather than the list.
    return m_file.count() >= 2;
}

QString Roster::beginRename(int entry)
{
    if (entry >= entries())
        throw ERosterChanged();
    expectEntry(entry);
    m_file.seek(entry + 1);
    // A buffer separate from m_buffer, so renaming one player leaves the loaded one's data alone.
    m_file.read(m_renameBuffer);
    return m_renameBuffer.name();
}

RosterRecord Roster::recordForRename(const QString &typed) const
{
    RosterRecord record = m_renameBuffer;
    record.setName(typed.left(RosterRecord::NameCapacity));
    return record;
}

void Roster::rename(int entry, const QString &typed)
{
    if (entry >= entries())
        throw ERosterChanged();
    expectEntry(entry);
    // Needs beginRename() for the same entry first: everything but the name comes from the record
    // it read.
    m_renameBuffer = recordForRename(typed);
    // The list shows the name as typed before the write, so also when it fails.
    m_typedNames.insert(entry, typed);
    lineChanged(entry);
    m_file.seek(entry + 1);
    m_file.write(m_renameBuffer);
    m_entries[std::size_t(entry)] = m_renameBuffer;
    syncIfDurable();
}

bool Roster::remove(int entry)
{
    if (entry < 0 || entry >= entries())
        return false;
    expectEntry(entry);
    // The file changes first; if this throws, the list, the typed names and the current entry stay
    // as they were.
    players::remove(m_file, entry);
    m_players.beginRemoveRows({}, entry, entry);
    m_entries.erase(m_entries.begin() + entry);
    // The names as typed of later entries move up with them.
    QMap<int, QString> typed;
    // Removing entry 2 with typed names at 1, 2 and 4 leaves them at 1 and 3.
    for (auto it = m_typedNames.cbegin(); it != m_typedNames.cend(); ++it) {
        if (it.key() != entry)
            typed.insert(it.key() > entry ? it.key() - 1 : it.key(), it.value());
    }
    m_typedNames.swap(typed);
    m_players.endRemoveRows();
    m_current = players::slotAfterRemoval(m_current, entry);
    return true;
}

RosterRecord Roster::championRecord(std::int32_t balance, std::int32_t rounds, const QString &date) const
{
    RosterRecord record = m_champion;
    record.setName(m_playerName.left(RosterRecord::NameCapacity));
    record.setBalance(balance);
    record.setRounds(rounds);
    record.setDate(date);
    return record;
}

void Roster::recordChampion(std::int32_t balance, std::int32_t rounds, const QString &date)
{
    const RosterRecord record = championRecord(balance, rounds, date);
    m_file.seek(0);
    m_file.write(record);
    syncIfDurable();
    // Replaced last, so a failed write or sync keeps the earlier champion in memory.
    m_champion = record;
}

void Roster::expectCount(std::int64_t records)
{
    if (records != std::int64_t(m_entries.size()) + 1)
        throw ERosterChanged();
}

void Roster::expectEntry(int entry)
{
    if (entry < 0 || entry >= entries())
        throw ERosterChanged();
    // The count reveals records added or removed elsewhere; the comparison below reveals an edit
    // to this entry that left the count alone.
    expectCount(m_file.count());
    RosterRecord onDisk;
    m_file.seek(entry + 1);
    m_file.read(onDisk);
    if (onDisk != m_entries[std::size_t(entry)])
        throw ERosterChanged();
}

void Roster::syncIfDurable()
{
    if (m_durable)
        m_file.sync();
}
