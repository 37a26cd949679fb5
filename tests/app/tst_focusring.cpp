// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The focus ring where the keyboard leaves the game's controls (the menu bar, its menu, the about
// box) and where a panel covers part of the control it is round: it shows only on the game's own
// controls and only where the control can be seen. Any warning of Qt's fails these tests.

#include "app/gamesteps.h"
#include "app/keyboard.h"
#include "round/roundhelpers.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

class FocusRingTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void noRingWhileTheKeysAreInTheMenu_data();
    void noRingWhileTheKeysAreInTheMenu();
    void ringStaysWhileAnotherWindowHasTheKeys();
    void ringNeverShowsThroughAPanel_data();
    void ringNeverShowsThroughAPanel();
};

namespace {

keyboard::FocusRing *focusRing(TGlForm &form)
{
    return dynamic_cast<keyboard::FocusRing *>(form.findChild<QWidget *>(QStringLiteral("FocusRing")));
}

/// Shows the main window as the player's one active window, as the keys need it.
bool activate(TGlForm &form)
{
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
}

/// Brings the game to screen through its buttons.
bool reach(GameFixture &game, const QString &screen)
{
    TGlForm &form = game.form();
    if (screen == QLatin1String("selection"))
        return true;
    if (!round_test::newPlayer(form))
        return false;
    if (screen == QLatin1String("stake"))
        form.ui().SpiBitBtn->click();
    else if (screen == QLatin1String("turning reel")) {
        round_test::placeStake(form, QStringLiteral("10"));
        form.FindComponent(QStringLiteral("staButton1"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    }
    return true;
}

/// The pixels the ring changes in area (window coordinates): grabbed with the ring and without it.
QRegion ringPixels(TGlForm &form, const QRect &area)
{
    keyboard::FocusRing *ring = focusRing(form);
    const QImage with = form.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    ring->hide();
    const QImage without = form.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    ring->show();
    QRegion changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                changed += QRect(area.x() + x, area.y() + y, 1, 1);
    return changed;
}

qsizetype pixelCount(const QRegion &region)
{
    qsizetype n = 0;
    for (const QRect &r : region)
        n += qsizetype(r.width()) * r.height();
    return n;
}

} // namespace

void FocusRingTest::init()
{
    // "QWidget::mapTo(): parent must be in parent hierarchy" and every other complaint of a Qt class
    // about how the game uses it (the offscreen platform's notes on what it cannot do are no fault).
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^Q[A-Z]\\w*::\\w+")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("parent must be in parent hierarchy")));
}

void FocusRingTest::noRingWhileTheKeysAreInTheMenu_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("keys");
    for (const char *screen : {"selection", "machine", "stake", "turning reel"}) {
        for (const char *keys : {"Alt", "Alt+F", "menu bar"})
            QTest::addRow("%s, %s", screen, keys) << QString::fromLatin1(screen) << QString::fromLatin1(keys);
    }
}

void FocusRingTest::noRingWhileTheKeysAreInTheMenu()
{
    QFETCH(QString, screen);
    QFETCH(QString, keys);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(reach(game, screen));
    QVERIFY(activate(form));
    keyboard::FocusRing *ring = focusRing(form);
    QCoreApplication::processEvents(); // the ring follows the screen a moment later
    QWidget *before = ring->target();
    QVERIFY(before);
    QWidget *focusBefore = QApplication::focusWidget();
    QMenuBar *bar = form.menuBar();

    if (keys == QLatin1String("Alt")) {
        // Alt pressed and let go alone: the menu bar takes the keys.
        QTest::keyClick(form.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
    } else if (keys == QLatin1String("Alt+F")) {
        QTest::keyClick(form.windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(form.ui().Info1->isVisible());
    } else {
        bar->setFocus(Qt::MenuBarFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar));
    }
    // The ring follows a moment later; give it that moment.
    QTest::qWait(50);
    QVERIFY(ring->target() == nullptr || form.centralWidget()->isAncestorOf(ring->target()));
    if (form.focusWidget() == bar) {
        QVERIFY(!ring->isVisible());
        QCOMPARE(ring->target(), nullptr);
    }

    // Escape closes the menu and leaves the menu bar: the ring is back where it was.
    for (int n = 0; n < 3 && (form.ui().Info1->isVisible() || QApplication::focusWidget() == bar); ++n) {
        QWidget *keysGoTo = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        QTest::keyClick(keysGoTo, Qt::Key_Escape);
    }
    QTRY_VERIFY(!form.ui().Info1->isVisible());
    if (keys == QLatin1String("menu bar"))
        focusBefore->setFocus(Qt::OtherFocusReason); // given the focus by hand, it keeps it from Escape
    QTRY_COMPARE(QApplication::focusWidget(), focusBefore);
    QTRY_COMPARE(ring->target(), before);
    QVERIFY(ring->isVisible());
}

void FocusRingTest::ringStaysWhileAnotherWindowHasTheKeys()
{
    // The about box takes the keys; the game's own focus, and the ring round it, stay.
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(round_test::newPlayer(form));
    QVERIFY(activate(form));
    form.ui().RekBitBtn->setFocus(Qt::TabFocusReason);
    keyboard::FocusRing *ring = focusRing(form);
    QTRY_COMPARE(ring->target(), static_cast<QWidget *>(form.ui().RekBitBtn));
    form.ui().Info2->trigger();
    QVERIFY(QTest::qWaitForWindowActive(&game.infoForm()));
    QTest::qWait(50);
    QCOMPARE(ring->target(), static_cast<QWidget *>(form.ui().RekBitBtn));
    QVERIFY(ring->isVisible());
    game.infoForm().close();
}

void FocusRingTest::ringNeverShowsThroughAPanel_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("focus");  // the control given the focus; empty: left where the game put it
    QTest::addColumn<QString>("target"); // the control the ring is round
    QTest::addColumn<QString>("cover");  // the panel over part of it
    const auto row = [](const char *name, const char *screen, const char *focus, const char *target, const char *cover) {
        QTest::newRow(name) << QString::fromLatin1(screen) << QString::fromLatin1(focus) << QString::fromLatin1(target)
                            << QString::fromLatin1(cover);
    };
    row("champion panel over champion", "champion", "RekBitBtn", "RekBitBtn", "RekordPan");
    row("champion panel over the first start button", "champion in a round", "staButton1", "staButton1", "RekordPan");
    // The game gives game over's "play again!!" the focus; parked out of sight, the ring shows where
    // the next Tab goes.
    row("game over over play, at rest", "game over", "HilfEdit", "SpiBitBtn", "GameOver");
    row("game over over champion", "game over", "RekBitBtn", "RekBitBtn", "GameOver");
    row("game over over load", "game over", "LoadBtn", "LoadBtn", "GameOver");
    row("game over over quit?", "game over", "BitBtn1", "BitBtn1", "GameOver");
    row("name entry over new player", "name entry", "InitnewBtn", "InitnewBtn", "NamePanel");
    row("name entry over Abort", "name entry with abort", "InitabortButton", "InitabortButton", "NamePanel");
    row("progress panel over Get dollars", "progress", "GetBitBtn", "GetBitBtn", "ProgressPanel");
    row("withdrawal panel over a symbol field", "withdrawal", "Edit2", "Edit2", "getPanel");
}

void FocusRingTest::ringNeverShowsThroughAPanel()
{
    QFETCH(QString, screen);
    QFETCH(QString, focus);
    QFETCH(QString, target);
    QFETCH(QString, cover);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QVERIFY(activate(form));
    if (screen.startsWith(QLatin1String("name entry"))) {
        if (screen.endsWith(QLatin1String("abort"))) {
            // A player, then "load": the selection comes back with "Abort".
            QVERIFY(round_test::newPlayer(form));
            form.ui().LoadBtn->click();
        }
        QTest::mouseClick(form.ui().InitnewBtn, Qt::LeftButton);
    } else {
        QVERIFY(round_test::newPlayer(form));
        if (screen == QLatin1String("champion")) {
            QTest::mouseClick(form.ui().RekBitBtn, Qt::LeftButton);
        } else if (screen == QLatin1String("champion in a round")) {
            round_test::placeStake(form, QStringLiteral("10"));
            QTest::mouseClick(form.ui().RekBitBtn, Qt::LeftButton);
        } else if (screen == QLatin1String("game over")) {
            QVERIFY(round_test::playWholeRound(form, QStringLiteral("250"), 1, 2, 3));
        } else if (screen == QLatin1String("progress")) {
            round_test::placeStake(form, QStringLiteral("10"));
            QVERIFY(round_test::spinTo(form, 1, 1) && round_test::spinTo(form, 2, 2) && round_test::spinTo(form, 3, 3));
        } else if (screen == QLatin1String("withdrawal")) {
            QTest::mouseClick(form.ui().GetBitBtn, Qt::LeftButton);
        }
    }
    QWidget *panel = form.FindComponent(cover);
    QVERIFY(panel->isVisible());
    QWidget *ringed = form.FindComponent(target);
    if (!focus.isEmpty()) {
        QWidget *focused = form.FindComponent(focus);
        if (focused == form.ui().HilfEdit) // where the game parks the focus out of sight
            focused->setFocus(Qt::OtherFocusReason);
        else if (focused->focusPolicy() & Qt::TabFocus)
            focused->setFocus(Qt::TabFocusReason);
        else // a field that only shows a value takes the focus from a click on what can be seen of it
            QTest::mouseClick(focused, Qt::LeftButton, {}, QPoint(focused->width() / 2, focused->height() - 3));
        QCOMPARE(QApplication::focusWidget(), focused);
    }
    keyboard::FocusRing *ring = focusRing(form);
    QTRY_COMPARE(ring->target(), ringed);
    QVERIFY(ring->isVisible());

    const QRect control(ringed->mapTo(&form, QPoint(0, 0)), ringed->size());
    const QRect covered = QRect(panel->mapTo(&form, QPoint(0, 0)), panel->size());
    QVERIFY2(covered.intersects(control), "the panel covers nothing of the control");
    QVERIFY2(!covered.contains(control), "the panel covers all of the control");
    const QRegion changed = ringPixels(form, control.adjusted(-6, -6, 6, 6));
    const QRegion through = changed & covered;
    QVERIFY2(through.isEmpty(), qPrintable(QStringLiteral("%1 ring pixels drawn over the panel, first at %2, %3")
                                               .arg(pixelCount(through))
                                               .arg(through.boundingRect().x())
                                               .arg(through.boundingRect().y())));
    // Round what can be seen of the control the ring still shows: at least an edge of it, two pixels wide.
    const QRect seen = (QRegion(control) - covered).boundingRect();
    QVERIFY2(pixelCount(changed) >= 2 * seen.width(), qPrintable(QString::number(pixelCount(changed))));
}

QTEST_MAIN(FocusRingTest)
#include "tst_focusring.moc"
