// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows-1252 names and the 44-byte record layout.

#include "roster/cp1252.h"
#include "roster/rosterrecord.h"
#include "roster/rosterfiles.h"

#include <QSet>
#include <QTest>

#include <limits>

// Pins down two conversions as exact bytes: text to and from Windows-1252, and the fields of a
// player record to and from its fixed layout. Tests with a data slot run once per row, feeding
// values through the setters and comparing both the getters and a slice of recordBytes. Offsets
// are written out by hand (name at 0, balance at 24, rounds at 28, date at 32), so a change of
// layout fails here even if setters and getters still agree with each other. The last test builds
// on both conversions and checks the text shown for a record in the player list.
class RosterCodecTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the rows for a slot by its name plus _data, so the two must be renamed
    // together.
    void cp1252_data();
    void cp1252();
    void cp1252EveryByteRoundTrips();

    void defaultChampion();
    void setText_data();
    void setText();
    void oversizedLengthBytes();
    void settersTouchOnlyTheirField_data();
    void settersTouchOnlyTheirField();
    void numbersLittleEndian_data();
    void numbersLittleEndian();
    void listLineOfRecord_data();
    void listLineOfRecord();
};

void RosterCodecTest::cp1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Kept apart from the input because a character without a byte is stored as a question mark
    // and cannot come back.
    QTest::addColumn<QString>("back");

    QTest::newRow("ascii") << "Zandavo 1.1.00" << QByteArray("Zandavo 1.1.00") << "Zandavo 1.1.00";
    // The literal is split because a hex escape swallows every hex digit after it, and the c of
    // ckwunsch is one.
    QTest::newRow("umlaut") << QString::fromUtf8("Glückwunsch") << QByteArray("Gl\xfc" "ckwunsch")
                            << QString::fromUtf8("Glückwunsch");
    QTest::newRow("euro") << QString::fromUtf8("€") << QByteArray("\x80") << QString::fromUtf8("€");
    // The bytes skip 81, 8d, 8f, 90 and 9d, which have no printable character; a later row covers
    // those five.
    QTest::newRow("high table") << QString::fromUtf8("‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
                                << QByteArray::fromHex("82838485868788898a8b8c8e9192939495969798999a9b9c9e9f")
                                << QString::fromUtf8("‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ");
    QTest::newRow("latin-1 edges") << QString::fromUtf8("\u00a0ÿ") << QByteArray("\xa0\xff")
                                   << QString::fromUtf8("\u00a0ÿ");
    // These five bytes map to the control character of the same number in both directions, so no
    // byte of a name is lost on reading and writing back.
    QTest::newRow("unassigned bytes") << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d")
                                      << QByteArray::fromHex("818d8f909d") << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
    // U+0080 looks like byte 80, but that byte is the euro sign.
    QTest::newRow("C1 control with a taken byte") << QString(QChar(0x80)) << QByteArray("?") << "?";
    QTest::newRow("not in cp1252") << QString::fromUtf8("Ωmega 日") << QByteArray("?mega ?") << "?mega ?";
    // The emoji takes two UTF-16 units in a QString, yet must give one question mark, not two.
    QTest::newRow("outside the BMP is one character") << QString::fromUtf8("a😀b") << QByteArray("a?b") << "a?b";
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) << QByteArray("?") << "?";
    QTest::newRow("empty") << QString() << QByteArray() << QString();
}

void RosterCodecTest::cp1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, back);
    QCOMPARE(toCp1252(text), bytes);
    QCOMPARE(fromCp1252(bytes), back);
}

// Takes the byte side as the start, so bytes that no row above mentions are covered as well.
void RosterCodecTest::cp1252EveryByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1252(all);
    // One character per byte; a zero byte must not end the text early.
    QCOMPARE(text.size(), 256);
    // No two bytes may decode to the same character, or encoding could not tell them apart.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
    QCOMPARE(toCp1252(text), all);
}

void RosterCodecTest::defaultChampion()
{
    QCOMPARE(recordBytes(RosterRecord::defaultChampion()), defaultChampionBytes());

    // Four different bytes make a wrong byte order visible, which a round count of 0 would hide.
    const RosterRecord champion = RosterRecord::defaultChampion(0x01020304);
    QCOMPARE(champion.name(), "xxx");
    QCOMPARE(champion.balance(), 333);
    QCOMPARE(champion.rounds(), 0x01020304);
    QCOMPARE(champion.date(), "1.1.00");
    QCOMPARE(recordBytes(champion).mid(28, 4), QByteArray::fromHex("04030201"));
}

void RosterCodecTest::setText_data()
{
    QTest::addColumn<bool>("isName");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QByteArray>("area"); // length byte + the field's whole area

    // Pads the expected name area to 21 bytes: 1 length byte, 9 letters of Alexander and 11 zeros.
    const QByteArray zeros20(20, '\0');
    QTest::newRow("name of 20") << true << QString() << "ABCDEFGHIJKLMNOPQRST" << "ABCDEFGHIJKLMNOPQRST"
                                << QByteArray("\x14" "ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("name cut to 20") << true << QString() << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "ABCDEFGHIJKLMNOPQRST"
                                    << QByteArray("\x14" "ABCDEFGHIJKLMNOPQRST");
    // An umlaut is one byte in Windows-1252 but two in UTF-8, so a limit counted in UTF-8 bytes
    // would keep only 10 of them.
    QTest::newRow("cut counts stored bytes") << true << QString() << QString(25, QChar(0xfc)) << QString(20, QChar(0xfc))
                                             << QByteArray(1, '\x14') + QByteArray(20, '\xfc');
    // Only the length byte and the new letters are written: Bo replaces Al, and exander stays
    // behind length 2.
    QTest::newRow("shorter name keeps the old tail") << true << "Alexander" << "Bo" << "Bo"
                                                     << QByteArray("\x02" "Boexander") + zeros20.left(11);
    // The size 10 is passed because the leading zero byte would otherwise end the literal at once.
    QTest::newRow("empty name") << true << "Alexander" << QString() << QString()
                                << QByteArray("\x00" "Alexander", 10) + zeros20.left(11);
    QTest::newRow("date cut to 10") << false << QString() << "31.12.2099x" << "31.12.2099"
                                    << QByteArray("\x0a" "31.12.2099");
    // The six characters of 1.1.00 cover 31.12. and leave 2099 behind them.
    QTest::newRow("shorter date keeps the old tail") << false << "31.12.2099" << "1.1.00" << "1.1.00"
                                                     << QByteArray("\x06" "1.1.002099");
}

void RosterCodecTest::setText()
{
    QFETCH(bool, isName);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, read);
    QFETCH(QByteArray, area);

    // Both texts go into the same record, so leftovers of the first can show; the rows also rely
    // on a new record being all zeros.
    RosterRecord record;
    if (isName) {
        record.setName(before);
        record.setName(after);
        QCOMPARE(record.name(), read);
        QCOMPARE(recordBytes(record).left(21), area);
    } else {
        record.setDate(before);
        record.setDate(after);
        QCOMPARE(record.date(), read);
        QCOMPARE(recordBytes(record).mid(32, 11), area);
    }
}

void RosterCodecTest::oversizedLengthBytes()
{
    // A foreign file: length bytes far beyond their fields, every other byte a letter.
    RosterRecord::Bytes bytes;
    // Any F in a text read back would come from outside the field's own characters.
    bytes.fill('F');
    for (int i = 1; i <= 20; ++i)
        bytes[i] = std::uint8_t('a' + i - 1);
    for (int i = 33; i <= 42; ++i)
        bytes[i] = std::uint8_t('0' + i - 33);
    // Both lengths must be capped on reading, to 20 and 10; trusting 200 would run on through the
    // numbers and the date.
    bytes[0] = 200;
    bytes[32] = 255;
    const RosterRecord record(bytes);
    QCOMPARE(record.name(), "abcdefghijklmnopqrst");
    QCOMPARE(record.date(), "0123456789");
}

void RosterCodecTest::settersTouchOnlyTheirField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to"); // bytes from..to-1 may change

    // Bytes 21 to 23 and 43 lie in no row's range, so no setter may alter them.
    QTest::newRow("name") << 0 << 0 << 21;
    QTest::newRow("balance") << 1 << 24 << 28;
    QTest::newRow("rounds") << 2 << 28 << 32;
    QTest::newRow("date") << 3 << 32 << 43;
}

void RosterCodecTest::settersTouchOnlyTheirField()
{
    QFETCH(int, field);
    QFETCH(int, from);
    QFETCH(int, to);

    RosterRecord::Bytes junk;
    // None of the values set below stores a byte 0xaa, so every byte written shows as a change.
    junk.fill(0xaa);
    RosterRecord record(junk);
    switch (field) {
    case 0: record.setName(QStringLiteral("Bo")); break;
    case 1: record.setBalance(0); break;
    case 2: record.setRounds(0); break;
    case 3: record.setDate(QStringLiteral("1.1")); break;
    }
    // One changed byte in the range is enough, since a short text leaves the rest of its field
    // alone; without this check a setter that does nothing would pass.
    bool changedInside = false;
    for (int i = 0; i < RosterRecord::Size; ++i) {
        if (i >= from && i < to)
            changedInside |= record.bytes()[i] != 0xaa;
        else
            QVERIFY2(record.bytes()[i] == 0xaa, qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    }
    QVERIFY(changedInside);
}

void RosterCodecTest::numbersLittleEndian_data()
{
    QTest::addColumn<std::int32_t>("value");
    QTest::addColumn<QByteArray>("bytes");

    // 333 is 256 + 77, hex 014d, so the low byte 4d comes first.
    QTest::newRow("333") << 333 << QByteArray::fromHex("4d010000");
    QTest::newRow("byte order") << 0x12345678 << QByteArray::fromHex("78563412");
    QTest::newRow("-1") << -1 << QByteArray::fromHex("ffffffff");
    // Only the sign bit is set, and it belongs in the last of the four bytes.
    QTest::newRow("min") << std::numeric_limits<std::int32_t>::min() << QByteArray::fromHex("00000080");
}

void RosterCodecTest::numbersLittleEndian()
{
    QFETCH(std::int32_t, value);
    QFETCH(QByteArray, bytes);

    RosterRecord record;
    record.setBalance(value);
    record.setRounds(value);
    QCOMPARE(recordBytes(record).mid(24, 4), bytes);
    QCOMPARE(recordBytes(record).mid(28, 4), bytes);
    // Reads through a new record built from the bytes alone, so the value has to come from the
    // layout.
    QCOMPARE(RosterRecord(record.bytes()).balance(), value);
    QCOMPARE(RosterRecord(record.bytes()).rounds(), value);
}

void RosterCodecTest::listLineOfRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::int32_t>("balance");
    QTest::addColumn<QString>("line");

    QTest::newRow("default") << "xxx" << 333 << "xxx 333 $";
    QTest::newRow("20 characters") << "ABCDEFGHIJKLMNOPQRST" << 1234 << "ABCDEFGHIJKLMNOPQRST 1234 $";
    QTest::newRow("negative") << QString::fromUtf8("Zoë") << -50 << QString::fromUtf8("Zoë -50 $");
    // The space before the balance stays even when there is no name.
    QTest::newRow("empty name") << QString() << 0 << " 0 $";
    QTest::newRow("lowest balance") << "Al" << std::numeric_limits<std::int32_t>::min() << "Al -2147483648 $";
    QTest::newRow("highest balance") << "Al" << std::numeric_limits<std::int32_t>::max() << "Al 2147483647 $";
    // Read as Latin-1, these bytes would turn into invisible control characters.
    QTest::newRow("bytes 0x80 to 0x9F") << QString::fromUtf8("€‚ƒŸ") << 7 << QString::fromUtf8("€‚ƒŸ 7 $");
}

void RosterCodecTest::listLineOfRecord()
{
    QFETCH(QString, name);
    QFETCH(std::int32_t, balance);
    QFETCH(QString, line);
    const RosterRecord record = player(name, balance);
    QCOMPARE(listLine(record), line);
    // The overload taking two texts must give the same line as the one taking a record.
    QCOMPARE(listLine(record), listLine(record.name(), QString::number(record.balance())));
    // A length byte from a foreign file beyond the field shows the field's 20 characters.
    RosterRecord foreign = record;
    foreign.bytes()[0] = 200;
    QCOMPARE(listLine(foreign), listLine(foreign.name(), QString::number(balance)));
    // Holds even for the empty name, since the characters behind the old length now count too.
    QCOMPARE(foreign.name().size(), RosterRecord::NameCapacity);
}

// Runs without a GUI application, so no display is needed; the moc file is included below because
// the Q_OBJECT class sits in a source file.
QTEST_GUILESS_MAIN(RosterCodecTest)
#include "tst_rostercodec.moc"
