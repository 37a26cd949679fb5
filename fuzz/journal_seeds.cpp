// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the journal fuzzer's seeds: real journals of the game's changes, each with the roster file
// it was made for, in journal_fuzz's input format. The journal is kept by a file layer whose removal
// of it does nothing.
//   journal_seeds <folder>

#include "roster/players.h"
#include "roster/savinit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <functional>

namespace {

// Makes each seed by running one change on a freshly written roster file and joining the bytes
// from before the change with the journal it left behind. The unlink here reports success without
// deleting, so the record file carries on as if its journal were gone while main can still read
// it. main puts this layer in around each change and takes it out again afterwards.
class KeepJournal final : public RecordFile::Sys {
public:
    int unlink(const char *) override { return 0; }
};

// roster(3) gives the default champion, P1 with balance 100 and P2 with 200; stray then adds that
// many bytes belonging to no record.
QByteArray roster(int records, int stray = 0)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i) {
        RosterRecord record = i == 0 ? RosterRecord::defaultChampion(0) : RosterRecord();
        if (i > 0) {
            record.setName(QStringLiteral("P%1").arg(i));
            record.setBalance(100 * i);
        }
        bytes += QByteArray(reinterpret_cast<const char *>(record.bytes().data()), RosterRecord::Size);
    }
    return bytes + QByteArray(stray, '~');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: journal_seeds <folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("sav"));
    RosterRecord saved;
    saved.setName(QStringLiteral("Saved"));
    saved.setBalance(4711);

    // Records count from 0 with the champion first: in roster(6), seek(3) replaces P3, while
    // seek(6) is one past the end and appends. Removal counts players only, so entry 6 of
    // roster(8) is its last, P7.
    const struct {
        const char *name;
        QByteArray before;
        std::function<void(RecordFile &)> change;
    } seeds[] = {
        {"save", roster(6), [&](RecordFile &f) { f.seek(3); f.write(saved); }},
        {"append", roster(6), [&](RecordFile &f) { f.seek(6); f.write(saved); }},
        {"append-over-stray", roster(4, 10), [&](RecordFile &f) { f.seek(4); f.write(saved); }},
        {"champion", roster(3), [&](RecordFile &f) { f.seek(0); f.write(saved); }},
        {"default-champion", QByteArray(), [&](RecordFile &f) { savInit(f, path, 0); }},
        {"remove-first", roster(8), [](RecordFile &f) { players::remove(f, 0); }},
        {"remove-last", roster(8), [](RecordFile &f) { players::remove(f, 6); }},
        {"remove-with-stray", roster(5, 7), [](RecordFile &f) { players::remove(f, 1); }},
    };
    for (const auto &seed : seeds) {
        // The last seed's journal is still on disk and belongs to other roster contents, so it
        // must go before the next open.
        QFile::remove(RecordFile::journalPath(path));
        QFile sav(path);
        if (!sav.open(QIODevice::WriteOnly | QIODevice::Truncate) || sav.write(seed.before) != seed.before.size())
            return 1;
        sav.close();
        {
            KeepJournal keep;
            RecordFile::Sys *previous = RecordFile::replaceSys(&keep);
            RecordFile file;
            file.open(path);
            seed.change(file);
            file.close();
            // keep dies at the end of this block, so the former layer must be back by then.
            RecordFile::replaceSys(previous);
        }
        QFile journalFile(RecordFile::journalPath(path));
        if (!journalFile.open(QIODevice::ReadOnly))
            return 1;
        // Flag 1, then the old length with its low byte first: 300 bytes would give 1, 44, 1.
        QByteArray input(3, '\0');
        input[0] = 1;
        qToLittleEndian<quint16>(quint16(seed.before.size()), input.data() + 1);
        input += seed.before + journalFile.readAll();
        QFile seedFile(out.filePath(QString::fromLatin1(seed.name)));
        if (!seedFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || seedFile.write(input) != input.size())
            return 1;
    }
    return 0;
}
