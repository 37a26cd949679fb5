// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The machine's clock: the time of day, and today in the user's short date as the roster keeps it.

#include "core/platform.h"

class SystemClock final : public Clock {
public:
    qint64 msecsSinceMidnightUtc() const override;
    QString shortDateText() const override;
};
