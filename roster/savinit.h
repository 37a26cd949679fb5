// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Opening the roster file at start-up and listing its players.

#include "roster/recordfile.h"

#include <QString>
#include <functional>

/// Opens the roster file at path for the run and returns the champion, record 0. A missing file is
/// created and given the default champion (with the given rounds); an empty file gets the default
/// champion too. A file that exists but cannot be opened is left alone: the seek to record 0 then
/// fails with I/O error 103. A change that an earlier run left half done is finished or dropped
/// first (RecordFile::recover). Leaves the position after record 0. Throws EInOutError.
RosterRecord savInit(RecordFile &file, const QString &path, std::int32_t rounds);

/// Reads records 1..N in file order into buffer and hands each one to take as it goes, so the
/// records before a failure are kept. Throws EInOutError.
void fillRecords(RecordFile &file, RosterRecord &buffer, const std::function<void(const RosterRecord &)> &take);
/// As fillRecords, handing on each record's list line.
void fillList(RecordFile &file, RosterRecord &buffer, const std::function<void(const QString &)> &appendLine);
