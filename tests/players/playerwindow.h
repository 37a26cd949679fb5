// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Helpers for driving the player selection panel of the real window: roster files built from
// records, clicks that insist on the button being in view, and reading back list and file.

#include "support/controls.h"
#include "support/listbox.h"
#include "roster/rosterrecord.h"
#include "support/gamefixture.h"
#include "support/storedplayers.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <initializer_list>

namespace playerwindow {

/// A player record as this game writes it into a fresh buffer: every byte outside name, balance
/// and rounds is zero.
inline RosterRecord stored(const QString &name, qint32 balance, qint32 rounds = 0)
{
    RosterRecord record;
    record.setName(name);
    record.setBalance(balance);
    record.setRounds(rounds);
    return record;
}

/// Record n of a roster file's bytes (0 is the champion).
inline RosterRecord recordAt(const QByteArray &sav, int n)
{
    RosterRecord::Bytes raw{};
    const QByteArray slice = sav.mid(n * RosterRecord::Size, RosterRecord::Size);
    std::copy(slice.begin(), slice.end(), raw.begin());
    return RosterRecord(raw);
}

inline QStringList listLines(const QListView *list) { return listbox::lines(list); }

inline QStringList storedLines(const QList<RosterRecord> &players)
{
    QStringList lines;
    for (const RosterRecord &p : players)
        lines << listLine(p);
    return lines;
}

/// Clicks a button the way the player does; false when it is not in view, so nobody could click it.
[[nodiscard]] inline bool press(QPushButton *button)
{
    if (!button->isVisible() || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

/// Clicks entry row of the player list; false when the list takes no clicks.
[[nodiscard]] inline bool pick(QListView *list, int row)
{
    if (!list->isVisible() || !list->isEnabled() || row >= listbox::count(list))
        return false;
    const QModelIndex item = list->model()->index(row, 0);
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    return list->selectionModel()->isSelected(item);
}

/// Types text into the name field, replacing what it held.
inline void typeName(TGlForm &form, const QString &text)
{
    form.ui().InitEdit->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // QTest's own typing knows only ASCII; anything else arrives as the key's text, a whole
        // character at a time (both halves of a surrogate pair in one key).
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            QTest::keyClick(form.ui().InitEdit, char(c.unicode()));
            continue;
        }
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, length);
        i += length - 1;
        QTest::sendKeyEvent(QTest::Press, form.ui().InitEdit, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, form.ui().InitEdit, Qt::Key_unknown, key, Qt::NoModifier);
    }
}

/// True when no lamp of the ring is lit, as created.
inline bool lampsDark(TGlForm &form)
{
    for (int n = 1; n <= 30; ++n) {
        if (form.ui().Lamps->isLit(n))
            return false;
    }
    return true;
}

/// True when the machine reset has just run: its symbol texts and the first lamp phase.
inline bool machineReset(TGlForm &form)
{
    return form.ui().Edit1->text() == QStringLiteral("ROCK") && form.ui().Edit2->text() == QStringLiteral("ON")
        && form.ui().Edit3->text() == QStringLiteral("BUDDY!!!!!") && !form.ui().InitabortButton->isVisible()
        && form.ui().Lamps->isLit(1) && !form.ui().Lamps->isLit(2);
}

/// Leaves a mark the machine reset wipes out, so a test can tell whether it ran.
inline void disturbMachine(TGlForm &form)
{
    form.ui().Edit1->setText(QStringLiteral("dirty"));
}

} // namespace playerwindow
