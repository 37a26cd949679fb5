// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "machine/evaluation.h"

#include <algorithm>

namespace evaluation {

int matchCount(const QString &t1, const QString &t2, const QString &t3)
{
    if (t1 == t2 && t2 == t3)
        return 3;
    if (t1 == t2 || t1 == t3 || t2 == t3)
        return 2;
    return 1;
}

Outcome evaluate(int matches, std::int64_t stake, std::int32_t balance)
{
    static const QString verdicts[] = {
        QStringLiteral("Loser, none of your pics match"),
        QStringLiteral("OK, at least you got two identical pics"),
        QStringLiteral("Hats off, kick ass, three equals!!!"),
    };
    Outcome out;
    out.verdict = verdicts[matches - 1];
    if (matches == 3)
        out.cheer = QStringLiteral("HURRAY!");

    // A stake of 2^32 already carries any 32-bit balance past either end; a larger one (only ever set
    // from outside a round) changes nothing more, and so the 64-bit products below cannot overflow.
    constexpr std::int64_t Reach = std::int64_t(1) << 32;
    std::int64_t payout = (matches - 2) * std::clamp(stake, -Reach, Reach);
    if (payout > 0)
        payout *= 4;
    const std::int64_t newBalance = std::clamp<std::int64_t>(std::int64_t(balance) + payout, MinBalance, MaxBalance);
    payout = newBalance - balance;
    out.balance = std::int32_t(newBalance);
    out.payoutLine = QStringLiteral("Your %1 is %2")
                         .arg(matches == 1 ? QStringLiteral("loss") : QStringLiteral("profit"))
                         .arg(payout);
    out.balanceLine = out.balance == 0 ? QStringLiteral("haha") : QStringLiteral("\"%1\"").arg(out.balance);
    return out;
}

} // namespace evaluation
