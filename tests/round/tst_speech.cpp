// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading amounts aloud: which pieces are spoken for an amount, and which recording a piece is.

#include "sound/numberwords.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

/// The pieces NumberSpeaker asks for, in order.
QStringList piecesOf(qint64 amount)
{
    // The speaker hands each word to the callback, which appends it to this list. The list is
    // returned right after sprechen(), so every word has to be delivered before that call returns.
    QStringList pieces;
    NumberSpeaker([&](const QString &word) { pieces << word; }).sprechen(amount);
    return pieces;
}

QStringList words(const char *text)
{
    // Empty parts are dropped, so a double blank where two string literals are joined does not add
    // an empty piece.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Checks the way from an amount to its recordings in two halves: pieces() compares the words for
// chosen amounts, wordFile() the file name for a word. everyPieceHasARecording() joins both and
// looks for the files on disk. No sound is played.
class SpeechTest : public QObject {
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void everyPieceHasARecording();
    void wordFile_data();
    void wordFile();
};

void SpeechTest::pieces_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("0") << qint64(0) << words("nothing");
    QTest::newRow("7") << qint64(7) << words("seven");
    QTest::newRow("10") << qint64(10) << words("ten");
    QTest::newRow("11") << qint64(11) << words("eleven");
    QTest::newRow("12") << qint64(12) << words("twelve");
    // From 13 on, the teens are put together from a stem and teen, while 10, 11 and 12 are words
    // of their own. The tens are built likewise with ty, so 13 shares thir with 30.
    QTest::newRow("13") << qint64(13) << words("thir teen");
    QTest::newRow("15") << qint64(15) << words("fif teen");
    QTest::newRow("19") << qint64(19) << words("nine teen");
    QTest::newRow("20") << qint64(20) << words("twen ty");
    QTest::newRow("29") << qint64(29) << words("twen ty nine");
    QTest::newRow("40") << qint64(40) << words("four ty");
    QTest::newRow("99") << qint64(99) << words("nine ty nine");
    QTest::newRow("100") << qint64(100) << words("one hundred");
    QTest::newRow("105") << qint64(105) << words("one hundred five");
    QTest::newRow("110") << qint64(110) << words("one hundred ten");
    QTest::newRow("115") << qint64(115) << words("one hundred fif teen");
    QTest::newRow("250") << qint64(250) << words("two hundred fif ty");
    QTest::newRow("1000") << qint64(1000) << words("one thousand");
    QTest::newRow("1013") << qint64(1013) << words("one thousand thir teen");
    QTest::newRow("250000") << qint64(250000) << words("two hundred fif ty thousand");
    // A group of three digits that is 0 is left out along with its name: there is no thousand
    // here, and no "and" before the last one.
    QTest::newRow("1000001") << qint64(1000001) << words("one million one");
    QTest::newRow("2000000") << qint64(2000000) << words("two million");
    // Split into 12, 345 and 678. Each group is read like a number below 1000 and followed by its
    // million or thousand.
    QTest::newRow("12345678") << qint64(12345678)
                              << words("twelve million three hundred four ty five thousand six hundred seven ty eight");
    QTest::newRow("1000000000") << qint64(1000000000) << words("one billion");
    QTest::newRow("1000000100") << qint64(1000000100) << words("one billion one hundred");
    QTest::newRow("2147483647") << qint64(2147483647)
                                << words("two billion one hundred four ty seven million four hundred eight ty three "
                                         "thousand six hundred four ty seven");
    QTest::newRow("-50") << qint64(-50) << words("minus fif ty");
    QTest::newRow("-1000") << qint64(-1000) << words("minus one thousand");
    // The sum keeps both literals within int. The amount without its sign, 2147483648, no longer
    // fits into 32 bits, so the speaker has to negate it in a wider type.
    QTest::newRow("-2147483648") << qint64(-2147483647 - 1)
                                 << words("minus two billion one hundred four ty seven million four hundred eight ty "
                                          "three thousand six hundred four ty eight");
}

void SpeechTest::pieces()
{
    QFETCH(qint64, amount);
    QFETCH(QStringList, expected);
    QCOMPARE(piecesOf(amount), expected);
}

// A piece without a recording would silently replay the previous file; "more" is never asked for.
void SpeechTest::everyPieceHasARecording()
{
    // The source directory comes from the environment. If the variable is not set, the path
    // becomes /assets and the first piece is reported as having no recording.
    const QDir data(qEnvironmentVariable("ZANDAVO_SOURCE_DIR") + QStringLiteral("/assets"));
    QSet<QString> seen;
    // Returns the first fault as text, or an empty string. QVERIFY cannot be used in here, since
    // on failure it returns without a value and would leave only the lambda.
    auto check = [&](qint64 amount) {
        for (const QString &piece : piecesOf(amount)) {
            if (seen.contains(piece))
                continue;
            seen.insert(piece);
            // The leading colons are needed: inside the class the plain name means the test slot
            // wordFile().
            const QString file = ::wordFile(piece);
            if (file.isEmpty() || piece == QLatin1String("more"))
                return QStringLiteral("%1 asks for the piece '%2', file '%3'").arg(amount).arg(piece, file);
            const QString path = data.filePath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
            if (!QFileInfo(path).isFile())
                return QStringLiteral("no recording %1 for '%2'").arg(path, piece);
        }
        return QString();
    };
    QString fault;
    // Covers every amount with up to three digits, both signs and the step to thousand, so all the
    // small words come up here.
    for (qint64 amount = -1000; amount <= 2000 && fault.isEmpty(); ++amount)
        fault = check(amount);
    // Steps through 2000, 14013, 98104 and so on up to 1648870341, which brings in million and
    // billion. The next product, about 11.5 billion, ends the loop and needs the 64-bit type.
    for (qint64 amount = 2000; amount <= 2147483647 && fault.isEmpty(); amount = amount * 7 + 13)
        fault = check(amount);
    if (fault.isEmpty())
        fault = check(-2147483647 - 1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // Guards the check itself: if the amounts above stopped reaching some word, its recording
    // would go unchecked without any other sign.
    QCOMPARE(seen.size(), 23); // every word of the table but "more"
}

void SpeechTest::wordFile_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("file");

    QTest::newRow("one") << "one" << "data\\one.wav";
    QTest::newRow("ty") << "ty" << "data\\ty.wav";
    // The one word here whose file has a different name.
    QTest::newRow("nothing") << "nothing" << "data\\gehassig.wav";
    QTest::newRow("more") << "more" << "data\\more.wav";
    QTest::newRow("million") << "million" << "data\\million.wav";
    QTest::newRow("billion") << "billion" << "data\\billion.wav";
    QTest::newRow("minus") << "minus" << "data\\minus.wav";
    // The word must match exactly. A different case, a joined form such as fifty, or a stray blank
    // finds nothing, and the answer is then an empty name.
    QTest::newRow("case counts") << "One" << "";
    QTest::newRow("no whole tens") << "fifty" << "";
    QTest::newRow("trailing blank") << "one " << "";
    QTest::newRow("empty") << "" << "";
    // Twenty characters and one more. Together with the 5000 below it shows that overlong words
    // are turned down like any other unknown word.
    QTest::newRow("21 characters") << "thousandthousandthou" "s" << "";
    QTest::newRow("very long") << QString(5000, QLatin1Char('x')) << "";
}

void SpeechTest::wordFile()
{
    QFETCH(QString, word);
    QFETCH(QString, file);
    QCOMPARE(::wordFile(word), file);
}

// Only strings and files are involved, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(SpeechTest)
#include "tst_speech.moc"
