// Any bytes as a roster file: start-up must open it, list it or report an I/O error, and never
// read out of bounds or crash. Then the player operations run over whatever was read.

#include "app/errors.h"
#include "roster/players.h"
#include "roster/savinit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

QString workFile()
{
    // A memory-backed file system keeps a million runs quick.
    static const QString path = (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                + QStringLiteral("/zandavo-fuzz-%1.sav").arg(QCoreApplication::applicationPid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = workFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    RecordFile sav;
    try {
        const RosterRecord champion = savInit(sav, path, 0);
        (void)champion.name();
        (void)champion.date();
        RosterRecord buffer;
        QStringList lines;
        fillList(sav, buffer, [&](const QString &line) { lines << line; });
        if (!lines.isEmpty()) {
            (void)players::nameTaken(sav, buffer, int(lines.size()), QStringLiteral("xxx"));
            players::remove(sav, int(size % lines.size()));
        }
        sav.close();
    } catch (const EInOutError &) {
    }
    return 0;
}
