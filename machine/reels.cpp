// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "machine/reels.h"

namespace reels {

// Holds the one set of symbol texts all reels share, built at the first call; Machine::reelTick()
// takes an empty result as leaving the symbol field unchanged.
QString symbolText(int position)
{
    static const std::array<QString, PicturesPerReel> texts = {
        QStringLiteral("Herzlichen"), QStringLiteral("Glückwunsch"), QStringLiteral("zum"),
        QStringLiteral("Geburtstag!"), QStringLiteral("Tiq"), QStringLiteral("Plimo"),
    };
    if (position < 1 || position > PicturesPerReel)
        return {};
    return texts[position - 1];
}

} // namespace reels
