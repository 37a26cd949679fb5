// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told while a round is played by keyboard, caught where Qt hands it to the
// screen reader's bridge: which control the focus comes to (a screen reader announces each one,
// even one the focus passes on its way), and what the panels and the announcer are named when they
// come up. tst_orca hears the same through Orca itself; this one takes a second. It runs on a
// virtual X server with a private session bus (run_accessibility.sh), where Qt's bridge is active.

#include "round/roundhelpers.h"
#include "support/gamefixture.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

struct Told {
    QAccessible::Event type;
    QObject *object;
    QString name;
};

QList<Told> *told = nullptr;

void record(QAccessibleEvent *event)
{
    if (!told)
        return;
    QAccessibleInterface *iface = event->accessibleInterface();
    told->append({event->type(), event->object(), iface ? iface->text(QAccessible::Name) : QString()});
}

/// The objects the focus was announced on, in order.
QList<QObject *> focusAnnounced(const QList<Told> &events)
{
    QList<QObject *> objects;
    for (const Told &t : events) {
        if (t.type == QAccessible::Focus)
            objects << t.object;
    }
    return objects;
}

QString names(const QList<QObject *> &objects)
{
    QStringList out;
    for (QObject *o : objects)
        out << (o ? o->objectName() : QStringLiteral("(none)"));
    return out.join(QStringLiteral(", "));
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardRoundAnnouncesEachRest();
    void panelsTakeTheFocusOntoTheirButton_data();
    void panelsTakeTheFocusOntoTheirButton();
    void championOkGivesTheFocusBack();

private:
    QList<Told> m_told;
};

void ScreenReaderTest::initTestCase()
{
    QAccessible::installUpdateHandler(record);
    // Qt tells a screen reader anything only once its bridge has reached the accessibility bus: it
    // is started on the test's private session bus (run_accessibility.sh) by asking for its address,
    // as a screen reader's library does.
    QProcess::execute(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("--object-path"),
                                                QStringLiteral("/org/a11y/bus"), QStringLiteral("--method"),
                                                QStringLiteral("org.a11y.Bus.GetAddress")});
    for (int i = 0; i < 600 && !QAccessible::isActive(); ++i)
        QTest::qWait(100);
    if (!QAccessible::isActive())
        QSKIP("skipped: Qt's accessibility bridge never reached an accessibility bus");
}

void ScreenReaderTest::init()
{
    m_told.clear();
    told = &m_told;
}

void ScreenReaderTest::cleanup()
{
    told = nullptr;
}

void ScreenReaderTest::keyboardRoundAnnouncesEachRest()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form));
    form.ui().SpiBitBtn->setFocus();
    QTest::keyClick(form.ui().SpiBitBtn, Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), form.ui().SetzEdit);
    QTest::keyClicks(form.ui().SetzEdit, QStringLiteral("10"));
    QTest::keyClick(form.ui().SetzEdit, Qt::Key_Return);

    for (int reel = 1; reel <= 3; ++reel) {
        QPushButton *start = form.ui().startButton(reel);
        QCOMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key_Space);
        QPushButton *stop = form.ui().stopButton(reel);
        QCOMPARE(QApplication::focusWidget(), stop);
        QCOMPARE(stop->accessibleName(), QStringLiteral("stop reel %1").arg(reel));
        for (int step = 0; step < 2 + reel; ++step)
            QVERIFY(round_test::tickReel(form));
        m_told.clear();
        QTest::keyClick(stop, Qt::Key_Space);
        QVERIFY(round_test::tickUntilOff(ui::Timer1(form)));
        const QString symbol = form.ui().symbolField(reel)->text();
        const QList<QObject *> focus = focusAnnounced(m_told);
        if (reel < 3) {
            // The stop button goes away with the focus, which waits on the window until the next
            // start button takes it: no other control is announced on the way.
            QPushButton *next = form.ui().startButton(reel + 1);
            QVERIFY2(!focus.isEmpty() && focus.last() == next, qPrintable(names(focus)));
            for (QObject *o : focus)
                QVERIFY2(o == &form || o == next, qPrintable(names(focus)));
            QCOMPARE(next->accessibleName(), QStringLiteral("reel %1: %2, start reel %3").arg(reel).arg(symbol).arg(reel + 1));
        } else {
            for (QObject *o : focus)
                QVERIFY2(o == &form, qPrintable(names(focus)));
            // Nothing takes the focus until the evaluation: the rest is said as a notification.
            const auto shown = std::find_if(m_told.cbegin(), m_told.cend(), [](const Told &t) {
                return t.type == QAccessible::ObjectShow && t.object->objectName() == QLatin1String("Announcer");
            });
            QVERIFY(shown != m_told.cend());
            QCOMPARE(shown->name, QStringLiteral("reel 3: ") + symbol);
        }
    }

    m_told.clear();
    QVERIFY(round_test::tickUntilOff(ui::Hilftimer(form)));
    QVERIFY(form.ui().Auswertbox->isVisible());
    // The window answers no screen reader while it reads the balance out: the focus comes to the
    // OK after it.
    QCOMPARE(QApplication::focusWidget(), &form);
    QVERIFY(round_test::tickSpeech(form));
    QCOMPARE(QApplication::focusWidget(), form.ui().BitBtn2);
    const QList<QObject *> focus = focusAnnounced(m_told);
    QVERIFY2(!focus.contains(form.ui().GetBitBtn), qPrintable(names(focus)));
    // The box says everything it shows, in one name, announced as the focus comes to its OK.
    const QString says = form.ui().Auswertbox->accessibleName();
    for (QLineEdit *line : {form.ui().AuswertEdit1, form.ui().AuswertEdit2, form.ui().AuswertEdit3, form.ui().AuswertEdit4})
        QVERIFY2(!line->text().isEmpty() && says.contains(line->text()), qPrintable(says + QStringLiteral(" / ") + line->text()));
    QVERIFY(says.startsWith(QStringLiteral("Evaluation:")));

    // Enter closes it as before; the read-out and the rest of the round are untouched.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!form.ui().Auswertbox->isVisible());
    QVERIFY(game.dialogs.errors.isEmpty());
}

void ScreenReaderTest::panelsTakeTheFocusOntoTheirButton_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("says");
    QTest::newRow("champion")
        << QStringLiteral("champion") << QStringLiteral("RekordPan") << QStringLiteral("BitBtn3")
        << QStringList{QStringLiteral("name: xxx"), QStringLiteral("money: 333"), QStringLiteral("rounds: 0"), QStringLiteral("date: 1.1.00")};
    QTest::newRow("game over")
        << QStringLiteral("lose everything") << QStringLiteral("GameOver") << QStringLiteral("Gameov2Btn")
        << QStringList{QStringLiteral("GAME OVER"), QStringLiteral("Good job, you wasted all your MONEY")};
    QTest::newRow("goodbye by quit?") << QStringLiteral("quit?") << QStringLiteral("EndePanel") << QStringLiteral("TschueButton")
                                      << QStringList{QStringLiteral("goodbye")};
    QTest::newRow("goodbye from the player selection")
        << QStringLiteral("quit") << QStringLiteral("EndePanel") << QStringLiteral("TschueButton") << QStringList{QStringLiteral("goodbye")};
}

void ScreenReaderTest::panelsTakeTheFocusOntoTheirButton()
{
    QFETCH(QString, way);
    QFETCH(QString, panel);
    QFETCH(QString, button);
    QFETCH(QStringList, says);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    if (way == QLatin1String("quit")) {
        form.ui().InitquitButton->setFocus();
        QTest::keyClick(form.ui().InitquitButton, Qt::Key_Space);
    } else {
        QVERIFY(round_test::newPlayer(form));
        if (way == QLatin1String("champion"))
            form.ui().RekBitBtn->click();
        else if (way == QLatin1String("quit?"))
            form.ui().BitBtn1->click();
        else
            QVERIFY(round_test::playWholeRound(form, QStringLiteral("250"), 1, 2, 3));
    }
    QVERIFY(form.FindComponent(panel)->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.FindComponent(button));
    QVERIFY(focusAnnounced(m_told).contains(form.FindComponent(button)));
    for (const QString &line : says)
        QVERIFY2(form.FindComponent(panel)->accessibleName().contains(line), qPrintable(form.FindComponent(panel)->accessibleName()));
}

void ScreenReaderTest::championOkGivesTheFocusBack()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form));
    form.ui().RekBitBtn->setFocus();
    QTest::keyClick(form.ui().RekBitBtn, Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), form.ui().BitBtn3);
    QTest::keyClick(form.ui().BitBtn3, Qt::Key_Return);
    QVERIFY(!form.ui().RekordPan->isVisible());
    QVERIFY(!form.ui().EndePanel->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.ui().RekBitBtn);
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
