// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/effects.h"

#include <random>

namespace effects {

// Seeds a local generator on each call, so equal seeds give the same file and calls share no
// state.
QString evaluationSound(std::int64_t seed)
{
    std::mt19937 generator(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<int> coin(0, 1);
    return coin(generator) == 1 ? Evaluation1 : Evaluation2;
}

} // namespace effects
