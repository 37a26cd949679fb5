// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a round pays: three different symbols lose the stake, two equal pay nothing,
// three equal pay four times the stake.

#include <QString>
#include <cstdint>

namespace evaluation {

/// 3 when all three texts are equal, 2 when exactly two are, else 1. Exact, case-sensitive.
int matchCount(const QString &t1, const QString &t2, const QString &t3);

struct Outcome {
    QString verdict;     ///< the first line of the evaluation box
    QString cheer;       ///< "HURRAY!" for three equal, else empty
    QString payoutLine;  ///< "Your loss is -50", "Your profit is 200"
    std::int32_t balance = 0; ///< the new balance
    QString balanceLine; ///< "haha" at 0, else the balance in double quotes
};

constexpr std::int32_t MaxBalance = 2147483647;
constexpr std::int32_t MinBalance = -2147483647 - 1;

/// Evaluates a round (matches 1..3). Computed in 64 bits with no overflow for any stake: a win that
/// would pass the largest balance is cut so the balance stops at 2147483647, a loss that would pass
/// the smallest stops at -2147483648, and the payout line shows what was actually credited.
Outcome evaluate(int matches, std::int64_t stake, std::int32_t balance);

} // namespace evaluation
