/*
 * Reads the system clock anew on each call: local date for the day and its text, UTC for
 * milliseconds.
 */
#include "app/platform.h"

#include <QDateTime>
#include <QLocale>

QDate SystemClock::today() const
{
    return QDate::currentDate();
}

qint64 SystemClock::msecsSinceMidnightUtc() const
{
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}

QString SystemClock::shortDateText() const
{
    return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}
