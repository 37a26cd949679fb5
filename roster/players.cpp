// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/players.h"

#include <cerrno>

namespace players {

bool nameTaken(RecordFile &file, RosterRecord &buffer, int entries, const QString &name)
{
    file.seek(1);
    bool taken = false;
    // A match does not end the loop: a later record that cannot be read still throws, and buffer
    // ends up holding the last entry.
    for (int i = 0; i < entries; ++i) {
        file.read(buffer);
        if (buffer.name() == name)
            taken = true;
    }
    return taken;
}

void remove(RecordFile &file, int entry)
{
    // Entry -1 would be the champion's record.
    if (entry < 0)
        throw ioErrorFromErrno(EINVAL);
    // An entry past the last record is refused in there, before anything is written.
    file.remove(entry + 1);
}

int slotAfterRemoval(int slot, int removed)
{
    if (slot == removed)
        return -1;
    // With entry 2 removed, slot 5 becomes 4, while 1 and -1 stay.
    return slot > removed ? slot - 1 : slot;
}

} // namespace players
