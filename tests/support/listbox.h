// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading and choosing lines of a list box (a view of a list model) as the player sees them.

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QStringList>

namespace listbox {

inline int count(const QAbstractItemView *list) { return list->model()->rowCount(list->rootIndex()); }

/// The line shown at row.
inline QString line(const QAbstractItemView *list, int row)
{
    return list->model()->index(row, 0, list->rootIndex()).data().toString();
}

inline QStringList lines(const QAbstractItemView *list)
{
    QStringList all;
    for (int row = 0, n = count(list); row < n; ++row)
        all << line(list, row);
    return all;
}

/// How many lines are selected.
inline qsizetype selectedCount(const QAbstractItemView *list)
{
    return list->selectionModel()->selectedIndexes().size();
}

/// Makes row the current line, selected, as a program does it (-1: none).
inline void setCurrentRow(QAbstractItemView *list, int row)
{
    list->setCurrentIndex(list->model()->index(row, 0, list->rootIndex()));
}

} // namespace listbox
