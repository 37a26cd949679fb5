// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Typed names as the roster takes them: composed first (NFC), then held only when every character
// has its Windows-1252 byte; what cannot be held is named, never turned into "?". The 20 characters a
// record keeps are counted after composing.

#include "roster/cp1252.h"
#include "roster/playername.h"
#include "roster/rosterrecord.h"

#include <QTest>

class PlayerNameTest : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
};

void PlayerNameTest::names_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("unholdable");
    QTest::addColumn<QByteArray>("stored"); // the record's name bytes, when the name is held

    const QString twenty = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("Latin") << QStringLiteral("Anna") << QString() << QByteArray("Anna");
    QTest::newRow("Windows-1252 letters") << QString::fromUtf8("Jürgen €") << QString() << QByteArray("J\xfcrgen \x80");
    QTest::newRow("a question mark is a character like any") << QStringLiteral("Who?") << QString() << QByteArray("Who?");
    QTest::newRow("no-break space and soft hyphen") << QString::fromUtf16(u"A\u00a0B\u00adC") << QString()
                                                    << QByteArray("A\xa0" "B\xad" "C");
    QTest::newRow("empty") << QString() << QString() << QByteArray();

    // Combining marks compose with their letter where Windows-1252 has the composed letter.
    QTest::newRow("é composed") << QString::fromUtf16(u"Jos\u00e9") << QString() << QByteArray("Jos\xe9");
    QTest::newRow("e and a combining acute") << QString::fromUtf16(u"Jose\u0301") << QString() << QByteArray("Jos\xe9");
    QTest::newRow("a diaeresis and a cedilla") << QString::fromUtf16(u"A\u0308c\u0327a") << QString()
                                               << QByteArray("\xc4\xe7" "a");
    QTest::newRow("the Angstrom sign is Å") << QString::fromUtf16(u"\u212bsa") << QString() << QByteArray("\xc5sa");
    QTest::newRow("a mark with no composed letter in Windows-1252")
        << QString::fromUtf16(u"Be\u0328ta") << QString::fromUtf16(u"\u0119") << QByteArray();
    QTest::newRow("a mark that composes with nothing stays with its letter")
        << QString::fromUtf16(u"q\u0303") << QString::fromUtf16(u"q\u0303") << QByteArray();

    // Scripts and signs Windows-1252 lacks: named, each once, in the order typed.
    QTest::newRow("CJK") << QString::fromUtf8("中文") << QString::fromUtf8("中 文") << QByteArray();
    QTest::newRow("CJK named once") << QString::fromUtf8("中a文中") << QString::fromUtf8("中 文") << QByteArray();
    QTest::newRow("Greek") << QString::fromUtf8("Ωmega") << QString::fromUtf8("Ω") << QByteArray();
    QTest::newRow("emoji") << QString::fromUtf8("😀smile") << QString::fromUtf8("😀") << QByteArray();
    QTest::newRow("emoji with a skin tone is one") << QString::fromUtf8("👍🏽") << QString::fromUtf8("👍🏽")
                                                   << QByteArray();
    QTest::newRow("a ligature that composing keeps") << QString::fromUtf16(u"\ufb01x") << QString::fromUtf16(u"\ufb01")
                                                     << QByteArray();

    // Control characters: Windows-1252 has the bytes, but no name means them; invisible, so named by
    // their numbers.
    QTest::newRow("a tab") << QStringLiteral("Ann\tB") << QStringLiteral("U+0009") << QByteArray();
    QTest::newRow("delete") << QStringLiteral("A\x7f") << QStringLiteral("U+007F") << QByteArray();
    QTest::newRow("C1 control with a taken byte") << QString(QChar(0x80)) << QStringLiteral("U+0080") << QByteArray();
    QTest::newRow("C1 control of an unassigned byte") << QString(QChar(0x81)) << QStringLiteral("U+0081") << QByteArray();
    QTest::newRow("a zero-width joiner") << QString::fromUtf16(u"Ann\u200dB") << QStringLiteral("U+200D") << QByteArray();
    QTest::newRow("a tab and a joiner, each once") << QString::fromUtf16(u"\tA\u200dB\t") << QStringLiteral("U+0009 U+200D")
                                                   << QByteArray();
    QTest::newRow("a lone surrogate") << QString(QChar(0xd800)) << QStringLiteral("U+D800") << QByteArray();

    // The 20 characters a record keeps, counted once composed.
    QTest::newRow("twenty held") << twenty << QString() << twenty.toLatin1();
    QTest::newRow("twenty-one code units composing to twenty")
        << QString::fromUtf16(u"Jose\u0301") + twenty.left(16) << QString() << QByteArray("Jos\xe9") + twenty.left(16).toLatin1();
    QTest::newRow("twenty-one composed: the first twenty kept")
        << QString(21, QChar(0xe9)) << QString() << QByteArray(20, '\xe9');
    QTest::newRow("twenty and an emoji after them") << twenty + QString::fromUtf8("😀") << QString::fromUtf8("😀")
                                                    << QByteArray();
    QTest::newRow("emoji within twenty code units") << QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀")
                                                    << QString::fromUtf8("😀") << QByteArray();
}

void PlayerNameTest::names()
{
    QFETCH(QString, typed);
    QFETCH(QString, unholdable);
    QFETCH(QByteArray, stored);

    QCOMPARE(playername::unholdable(typed), unholdable);
    const QString name = playername::normalised(typed);
    QCOMPARE(name, typed.normalized(QString::NormalizationForm_C));
    if (!unholdable.isEmpty()) {
        QCOMPARE(playername::cannotHoldText(typed),
                 QStringLiteral("This name has characters the roster cannot hold: ") + unholdable);
        return;
    }
    // Held: stored byte for byte, and read back as typed (composed), nothing turned into "?".
    RosterRecord record;
    record.setName(name.left(RosterRecord::NameCapacity));
    QCOMPARE(int(record.bytes()[0]), stored.size());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(record.bytes().data()) + 1, stored.size()), stored);
    QCOMPARE(record.name(), name.left(RosterRecord::NameCapacity));
    QCOMPARE(fromCp1252(stored), name.left(RosterRecord::NameCapacity));
}

QTEST_GUILESS_MAIN(PlayerNameTest)
#include "tst_playername.moc"
