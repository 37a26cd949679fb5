// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Taking money out of the balance: never more than there is, and never the money staked.

#include <cstdint>

namespace withdrawal {

enum class Verdict {
    Allowed,
    Impossible, ///< more than the balance, or less than 0
    Staked,     ///< it would touch the money of the last stake
};

/// Checks an amount against the balance and the last accepted stake; exact for every stake.
Verdict check(std::int32_t amount, std::int32_t balance, std::int64_t stake);

} // namespace withdrawal
