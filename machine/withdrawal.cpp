// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "machine/withdrawal.h"

namespace withdrawal {

Verdict check(std::int32_t amount, std::int32_t balance, std::int64_t stake)
{
    if (amount > balance || amount < 0)
        return Verdict::Impossible;
    // balance - stake < amount, turned round so that no stake, however large, overflows it.
    if (std::int64_t(balance) - amount < stake)
        return Verdict::Staked;
    return Verdict::Allowed;
}

} // namespace withdrawal
