// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/effects.h"

#include "core/platform.h"

#include <random>

namespace effects {

QString evaluationSound(std::int64_t seed)
{
    std::mt19937 generator(static_cast<std::uint32_t>(seed));
    std::uniform_int_distribution<int> coin(0, 1);
    return coin(generator) == 1 ? Evaluation1 : Evaluation2;
}

QString file(Machine::Sound sound, const Clock &clock)
{
    switch (sound) {
    case Machine::Sound::ReelTick: return ReelTick;
    case Machine::Sound::StakeAccepted: return StakeAccepted;
    case Machine::Sound::Evaluation: return evaluationSound(clock.msecsSinceMidnightUtc());
    case Machine::Sound::PlayAgain: return PlayAgain;
    }
    return {};
}

bool waitedFor(Machine::Sound sound)
{
    return sound == Machine::Sound::Evaluation;
}

} // namespace effects
