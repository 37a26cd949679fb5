// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roster/playername.h"

#include "roster/cp1252.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

bool holdable(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return false; // control characters: the byte exists, but no name is meant to carry it
    return inCp1252(c);
}

bool invisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

/// A character the roster cannot hold as the player can read it in a message: itself, marks and
/// all, when what it cannot hold shows; else the code points it cannot hold written out (a tab, a
/// zero-width joiner after a letter).
QString readable(const QString &piece)
{
    QStringList hidden;
    // By code point; a lone surrogate stays itself (toUcs4 would make it U+FFFD, which shows).
    QList<char32_t> codePoints;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        if (c.isHighSurrogate() && i + 1 < piece.size() && piece.at(i + 1).isLowSurrogate())
            codePoints << QChar::surrogateToUcs4(c, piece.at(++i));
        else
            codePoints << c.unicode();
    }
    for (const char32_t c : codePoints) {
        if (holdable(c))
            continue;
        if (!invisible(c))
            return piece;
        hidden << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return hidden.join(QLatin1Char(' '));
}

} // namespace

namespace playername {

QString normalised(const QString &typed)
{
    return typed.normalized(QString::NormalizationForm_C);
}

QString unholdable(const QString &typed)
{
    const QString name = normalised(typed);
    QStringList found;
    // Whole characters as the player sees them: a letter and the marks that did not compose with it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype start = 0;
    while (start < name.size()) {
        qsizetype end = graphemes.toNextBoundary();
        if (end <= start)
            end = name.size();
        const QString shown = readable(name.mid(start, end - start));
        start = end;
        if (!shown.isEmpty() && !found.contains(shown))
            found << shown;
    }
    return found.join(QLatin1Char(' '));
}

QString cannotHoldText(const QString &typed)
{
    return QStringLiteral("This name has characters the roster cannot hold: %1").arg(unholdable(typed));
}

} // namespace playername
