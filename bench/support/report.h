// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What every benchmark prints: figures summarised the same way, and one RESULT line per target with
// the game's figure, the floor measured in the same run, their ratio and whether the target is met.
// scripts/bench.sh gathers the RESULT lines into the closing summary.
//
// With ZANDAVO_BENCH_SMOKE=1 every benchmark makes a short run (fewer repetitions, smaller sizes) that
// only shows it still runs to its end: the test command runs each so, and judges none of its figures.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

/// A smoke run: short, its figures printed but not held against their targets.
inline bool smoke()
{
    const char *value = std::getenv("ZANDAVO_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
}

/// The first in a full run, the second in a smoke run.
template <typename T> T sized(T full, T quick) { return smoke() ? quick : full; }

struct Stats {
    std::size_t n = 0;
    double min = NAN, median = NAN, p90 = NAN, max = NAN, mean = NAN;
};

inline Stats stats(std::vector<double> values)
{
    Stats s;
    s.n = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, std::size_t(q * double(values.size())))]; };
    s.min = values.front();
    s.max = values.back();
    // The middle value, or the mean of the two middle ones.
    const std::size_t mid = values.size() / 2;
    s.median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    s.p90 = at(0.9);
    double sum = 0;
    for (double v : values)
        sum += v;
    s.mean = sum / double(values.size());
    return s;
}

inline std::vector<double> absolute(std::vector<double> values)
{
    for (double &v : values)
        v = std::fabs(v);
    return values;
}

/// "1.23x", or "-" when the floor is zero or missing (nothing to divide by).
inline std::string ratioText(double game, double floor)
{
    if (!(std::fabs(floor) > 0) || std::isnan(game))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", game / floor);
    return text;
}

inline std::string number(double value, int decimals)
{
    if (std::isnan(value))
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

/// The summary splits its lines at '|': none may appear in a figure's name.
inline std::string plain(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '|'), text.end());
    return text;
}

/// One figure against its target. floor is NAN when the figure has no floor of its own.
inline void result(const char *area, const std::string &figure, double game, double floor, const char *unit,
                   int decimals, const std::string &target, bool met)
{
    std::printf("RESULT %s | %s | game %s %s | floor %s | ratio %s | target %s | %s\n", area, plain(figure).c_str(),
                number(game, decimals).c_str(), unit, std::isnan(floor) ? "-" : (number(floor, decimals) + " " + unit).c_str(),
                ratioText(game, floor).c_str(), target.c_str(), smoke() ? "smoke run, not judged" : met ? "met" : "NOT MET");
    std::fflush(stdout);
}

/// A figure kept for the record, with no target of its own.
inline void note(const char *area, const std::string &figure, double game, double floor, const char *unit, int decimals)
{
    std::printf("RESULT %s | %s | game %s %s | floor %s | ratio %s | target - | for the record\n", area,
                plain(figure).c_str(),
                number(game, decimals).c_str(), unit, std::isnan(floor) ? "-" : (number(floor, decimals) + " " + unit).c_str(),
                ratioText(game, floor).c_str());
    std::fflush(stdout);
}

} // namespace bench
