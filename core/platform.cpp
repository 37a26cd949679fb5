#include "core/platform.h"

#include <QDateTime>
#include <QLocale>

qint64 SystemClock::msecsSinceMidnightUtc() const
{
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}

QString SystemClock::shortDateText() const
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
