// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The rules of the player list kept in step with the roster file: list entry i shows record i + 1.

#include "roster/recordfile.h"

#include <QString>

namespace players {

/// Whether one of the first entries player records (records 1..entries) is named exactly name
/// (same characters, case counts, nothing trimmed). Reads each record into buffer.
bool nameTaken(RecordFile &file, RosterRecord &buffer, int entries, const QString &name);

/// Removes player record entry + 1: later records move down by one, then the file is cut by one
/// record, all or nothing should the program die on the way. The champion record is never touched:
/// an entry below 0 or past the last record is refused with I/O error 22.
void remove(RecordFile &file, int entry);

/// The current player's list index after entry removed was taken out of the list: -1 when it was
/// the current player's own entry, one less when it lay before it.
int slotAfterRemoval(int slot, int removed);

} // namespace players
