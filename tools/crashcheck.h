// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the crash driver says it is about to do, and the check after it was killed: the roster file
// must be as before the change in flight or as after it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace crashcheck {

/// One change, logged whole before it starts.
struct Intent {
    enum Kind { Write, Remove };
    Kind kind = Write;
    std::int64_t record = 0; ///< the record written, or the record taken out
    QByteArray bytes;        ///< the 44 bytes written (Write only)
};

/// One line of the log: "W <record> <88 hex digits>" or "D <record>", with its newline.
QByteArray logLine(const Intent &intent);
/// The intents of a log. A last line without its newline was cut off by the kill before its change
/// began, so it is not one. Returns false on a line it cannot read.
bool parseLog(const QByteArray &log, std::vector<Intent> *intents, QString *problem);
/// The roster's bytes after intent.
QByteArray apply(QByteArray roster, const Intent &intent);

struct Verdict {
    bool ok = false;
    bool changed = false; ///< the file is as after the last intent (when there was one)
    QString problem;      ///< what is wrong when not ok, record by record
};
/// The file found after the kill against model (the file when the driver started) and the intents
/// the driver logged since: all but the last were done, the last one may or may not have been.
Verdict check(const QByteArray &model, const std::vector<Intent> &intents, const QByteArray &found);

} // namespace crashcheck
