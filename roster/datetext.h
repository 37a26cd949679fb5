// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The date the roster keeps with the champion (and the cheque shows): ten single-byte characters.

#include <QDate>
#include <QString>

class QLocale;

/// A date that fits the champion's 10 single-byte characters whole: the locale's short date as the
/// user sees it elsewhere when it is all numbers and fits ("12/17/26", "17.12.26", "2026/12/17"), or
/// day.month.year with the full year when the short date names the month, holds text of its own, is
/// longer or uses characters the roster file cannot hold ("17 Dec 2026" in the C locale).
QString dateTextOfTen(const QLocale &locale, QDate date);
