// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/numberwords.h"

#include <array>
#include <utility>

// Breaks an amount into spoken words and finds the sound file of a word. sprechen cuts the amount
// into groups of three digits and sends those that are not zero, largest first, to change, which
// speaks the hundreds, the rest below 100 and the scale word. Each word goes to the callback at
// once, so the order of calls is the order heard: 1213 gives "one thousand two hundred thir teen".
void NumberSpeaker::sprechen(std::int64_t amount)
{
    if (amount == 0) {
        sound(QStringLiteral("nothing"));
        return;
    }
    if (amount < 0) {
        sound(QStringLiteral("minus"));
        amount = -amount;
    }
    const int billions = int(amount / 1000000000);
    const int millions = int(amount / 1000000 % 1000);
    const int thousands = int(amount / 1000 % 1000);
    const int units = int(amount % 1000);
    if (billions != 0)
        change(billions, 4);
    if (millions != 0)
        change(millions, 3);
    if (thousands != 0)
        change(thousands, 1);
    if (units != 0)
        change(units, 2);
}

void NumberSpeaker::change(int a, int scale)
{
    // Silent for a group below 100, as Einer ignores 0.
    Einer(a / 100);
    if (a >= 100)
        sound(QStringLiteral("hundred"));
    const int r = a % 100;
    // Also takes a remainder of 0, which adds no word: 200 ends after "hundred".
    if (r <= 9) {
        Einer(a % 10);
    } else if (r == 10) {
        sound(QStringLiteral("ten"));
    } else if (r == 11) {
        sound(QStringLiteral("eleven"));
    } else if (r == 12) {
        sound(QStringLiteral("twelve"));
    } else if (r <= 19) {
        // Only the last digit goes in, since zehner takes values below 20 as the stem number
        // itself: 13 passes 3 for "thir".
        zehner(a % 10);
        sound(QStringLiteral("teen"));
    } else {
        // Here the whole remainder goes in and zehner divides it: 57 gives stem 5, "fif", then
        // "ty" and "seven".
        zehner(r);
        sound(QStringLiteral("ty"));
        Einer(a % 10);
    }
    if (scale == 4)
        sound(QStringLiteral("billion"));
    else if (scale == 3)
        sound(QStringLiteral("million"));
    else if (scale == 1)
        sound(QStringLiteral("thousand"));
}

void NumberSpeaker::Einer(int digit)
{
    static const std::array<const char *, 9> digits = {"one", "two", "three", "four", "five",
                                                       "six", "seven", "eight", "nine"};
    if (digit >= 1 && digit <= 9)
        sound(QString::fromLatin1(digits[digit - 1]));
}

void NumberSpeaker::zehner(int x)
{
    static const std::array<const char *, 8> stems = {"twen", "thir", "four", "fif",
                                                      "six",  "seven", "eight", "nine"};
    // The table starts at stem 2, hence the offset below: 50 becomes 5 and picks index 3.
    const int stem = x < 20 ? x : x / 10;
    if (stem >= 2 && stem <= 9)
        sound(QString::fromLatin1(stems[stem - 2]));
}

QString wordFile(const QString &word)
{
    static const std::array<std::pair<const char *, const char *>, 24> table = {{
        {"one", "one"}, {"two", "two"}, {"three", "three"}, {"four", "four"}, {"five", "five"},
        {"six", "six"}, {"seven", "seven"}, {"eight", "eight"}, {"nine", "nine"}, {"ten", "ten"},
        {"eleven", "eleven"}, {"twelve", "twelve"}, {"thir", "thir"}, {"fif", "fif"},
        {"teen", "teen"}, {"twen", "twen"}, {"ty", "ty"}, {"hundred", "hundred"},
        {"thousand", "thousand"}, {"nothing", "gehassig"}, {"more", "more"}, {"million", "million"},
        {"billion", "billion"}, {"minus", "minus"},
    }};
    const QString cut = word.left(20);
    QString file;
    for (const auto &[w, f] : table) {
        // Stems spelled like a digit, such as "four" or "six", share that digit's entry; no word
        // is listed twice, so at most one entry matches.
        if (cut == QLatin1String(w))
            file = QStringLiteral("data\\%1.wav").arg(QLatin1String(f));
    }
    return file;
}
