// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Prints what the game says for each amount, in the order the game says it: the words and the
// recordings they are played from. The speech check (assets/speech/check_speech.py) glues the recordings
// by this list, so it always hears the game's own order.
//
//   speechorder AMOUNT...      or amounts one a line on standard input
//
// One line per amount: AMOUNT <tab> words <tab> files ("250<tab>two hundred fif ty<tab>two.wav hundred.wav
// fif.wav ty.wav"), the files named as in the game's data folder.

#include "sound/numberwords.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

bool printAmount(QTextStream &out, const QString &text)
{
    bool ok = false;
    const qlonglong amount = text.trimmed().toLongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "speechorder: not an amount: %s\n", qPrintable(text));
        return false;
    }
    QStringList words, files;
    NumberSpeaker speaker([&](const QString &word) {
        words << word;
        // The game's own table; its paths use the backslash of the original layout.
        files << wordFile(word).section(QLatin1Char('\\'), -1);
    });
    speaker.sprechen(amount);
    out << amount << '\t' << words.join(QLatin1Char(' ')) << '\t' << files.join(QLatin1Char(' ')) << '\n';
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    bool ok = true;
    QStringList amounts = app.arguments().mid(1);
    if (amounts.isEmpty()) {
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line)) {
            if (!line.trimmed().isEmpty())
                ok = printAmount(out, line) && ok;
        }
    }
    for (const QString &amount : amounts)
        ok = printAmount(out, amount) && ok;
    return ok ? 0 : 1;
}
