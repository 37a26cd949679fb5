#include "roster/savinit.h"

#include <cerrno>

RosterRecord savInit(RecordFile &file, const QString &path, std::int32_t rounds)
{
    // Only a missing file is created. Any other failure leaves the path alone, because creating
    // over it would empty a player's roster; the checked seek below then reports the closed file.
    // Should the file appear in the meantime, it is opened rather than emptied.
    if (!file.open(path) && file.lastError() == ENOENT)
        file.openOrCreate(path);
    file.seek(0);
    if (file.eof()) {
        file.write(RosterRecord::defaultChampion(rounds));
        file.seek(0);
    }
    RosterRecord champion;
    file.read(champion);
    return champion;
}

void fillList(RecordFile &file, RosterRecord &buffer, const std::function<void(const QString &)> &appendLine)
{
    file.seek(1);
    const std::int64_t players = file.count() - 1;
    for (std::int64_t i = 0; i < players; ++i) {
        file.read(buffer);
        appendLine(listLine(buffer));
    }
}
