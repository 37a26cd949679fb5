// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Reading an amount aloud from recorded pieces: "two hundred fif ty thousand". Tens are a stem and
// "ty", teens a stem and "teen"; only ten, eleven and twelve have words of their own.

#include <QString>
#include <cstdint>
#include <functional>

class NumberSpeaker {
public:
    /// sound plays one word to its end.
    explicit NumberSpeaker(std::function<void(const QString &)> sound) : m_sound(std::move(sound)) {}

    /// Speaks an amount. 0 is "nothing"; a negative amount is "minus" and its absolute value;
    /// thousands of millions are spoken as a group with "billion".
    void sprechen(std::int64_t amount);
    /// Speaks one group (0..999) and its scale word: 4 billion, 3 million, 1 thousand, 2 none.
    void change(int group, int scale);
    /// "one" to "nine" for 1 to 9, nothing otherwise.
    void Einer(int digit);
    /// The stem of a tens or teen number: x itself below 20, else x div 10.
    void zehner(int x);

private:
    void sound(const QString &word) { m_sound(word); }
    std::function<void(const QString &)> m_sound;
};

/// The file of a word ("data\one.wav"), or an empty text for a word the table does not know.
/// Words are cut to 20 characters and compared exactly.
QString wordFile(const QString &word);
