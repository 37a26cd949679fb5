// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The details a player notices: grey captions on disabled buttons, white fields with the sunken
// 3-D border, player lines drawn whole, credit lines that fit, windows placed by their frames and
// the message boxes. (The champion's date as written: tests/roster/tst_championdate.cpp.)

#include "app/messageboxes.h"
#include "roster/datetext.h"
#include "players/playerwindow.h"
#include "support/gamefixture.h"
#include "support/storedplayers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// Drives the game's widgets and message boxes with Qt Test and judges them by grabbed pixels,
// palette roles, font metrics and geometry. Each _data slot supplies the rows for the test of the
// same name. The window tests build a GameFixture of their own and call start() before reaching
// for a form, so no row depends on what another left behind. The message box tests need only a
// MessageBoxes object; as its show calls return after the box has closed, timers set beforehand
// inspect and close the open box.
QImage shot(QWidget *w)
{
    // RGB32 pixels read back with full alpha, as does QColor::rgb() of an opaque colour, so the
    // two can be compared with a plain ==.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// How many pixels of the colour lie inside the image's 3-pixel margin (clear of rounded corners,
/// where the parent shows through).
int pixelsOf(const QImage &image, QRgb colour)
{
    // Only exact matches count, so the blended edges of smoothed letters are left out. An image of
    // 6 pixels or fewer in either direction has nothing inside the margin and gives 0.
    int n = 0;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x)
            n += image.pixel(x, y) == colour;
    }
    return n;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

class LookTest : public QObject {
    Q_OBJECT
private slots:
    void disabledCaptionIsGrey_data();
    void disabledCaptionIsGrey();
    void fieldsHaveTheSunkenBorder_data();
    void fieldsHaveTheSunkenBorder();
    void playerLinesAreDrawnWhole_data();
    void playerLinesAreDrawnWhole();
    void creditLinesFit_data();
    void creditLinesFit();
    void windowsArePlacedByTheirFrames();
    void plainBoxFitsItsCaption_data();
    void plainBoxFitsItsCaption();
    void errorBoxesComeOneAfterAnother();
};

void LookTest::disabledCaptionIsGrey_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QColor>("enabledColour"); // a colour only the caption has, when enabled
    QTest::newRow("play, red") << QStringLiteral("SpiBitBtn") << QColor(Qt::red);
    QTest::newRow("load") << QStringLiteral("LoadBtn") << QColor(Qt::black);
    QTest::newRow("goodbye, red") << QStringLiteral("TschueButton") << QColor(Qt::red);
}

void LookTest::disabledCaptionIsGrey()
{
    QFETCH(QString, button);
    QFETCH(QColor, enabledColour);
    GameFixture game;
    game.start();
    QWidget *b = game.form().FindComponent(button);
    b->resize(b->size()); // as laid out
    // Taken from the application's palette, not the button's, so a button that carries its own
    // colour for disabled text is caught by the last comparison.
    const QRgb disabledText = QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText).rgb();
    // Counted while still enabled: without this, finding none of the colour after disabling would
    // prove nothing.
    QVERIFY(pixelsOf(shot(b), enabledColour.rgb()) > 10);
    b->setEnabled(false);
    const QImage disabled = shot(b);
    QCOMPARE(pixelsOf(disabled, enabledColour.rgb()), 0);
    QVERIFY2(pixelsOf(disabled, disabledText) > 10, qPrintable(rgbText(disabledText)));
    QCOMPARE(b->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb(), disabledText);
}

void LookTest::fieldsHaveTheSunkenBorder_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QColor>("inside");
    for (const char *name : {"Edit1", "Edit2", "Edit3", "SetzEdit", "getEdit", "InitEdit", "InitBox"})
        QTest::newRow(name) << QString::fromLatin1(name) << QColor(Qt::white);
    QTest::newRow("PunkteEdit, black") << QStringLiteral("PunkteEdit") << QColor(Qt::black);
}

void LookTest::fieldsHaveTheSunkenBorder()
{
    QFETCH(QString, field);
    QFETCH(QColor, inside);
    GameFixture game;
    game.start();
    QWidget *w = game.form().FindComponent(field);
    // Emptied so that no text lies on the sampled points. The cast gives null for a field that is
    // no line edit, such as the list InitBox, which stays as it is.
    qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w)->clear() : void();
    const QImage image = shot(w);
    // Last column and row, not the size: an image of 100 x 20 gives r = 99 and b = 19, with the
    // sides sampled at 49 and 9.
    const int r = image.width() - 1, b = image.height() - 1;
    // Sunk into the window, as light falling from the top left: dark grey over a darker line at the
    // top and left, white at the bottom and right; no rounded corners.
    const QPalette pal = w->palette();
    // The outer ring is sampled on all four sides and at two corners, the inner ring only at the
    // top and left; (3, 3) lies past both rings, in the field's own background.
    const std::pair<QPoint, QColor> expected[] = {
        {{0, b / 2}, pal.color(QPalette::Dark)},   {{r / 2, 0}, pal.color(QPalette::Dark)},
        {{0, 0}, pal.color(QPalette::Dark)},       {{1, 1}, pal.color(QPalette::Shadow)},
        {{1, b / 2}, pal.color(QPalette::Shadow)}, {{r / 2, 1}, pal.color(QPalette::Shadow)},
        {{r, b / 2}, pal.color(QPalette::Light)},  {{r / 2, b}, pal.color(QPalette::Light)},
        {{r, b}, pal.color(QPalette::Light)},      {{3, 3}, inside},
    };
    // Were both roles the same colour, a flat frame would pass the points below.
    QVERIFY(pal.color(QPalette::Dark) != pal.color(QPalette::Light));
    for (const auto &[p, colour] : expected) {
        QVERIFY2(image.pixel(p) == colour.rgb(),
                 qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                                .arg(p.x()).arg(p.y()).arg(rgbText(image.pixel(p)), rgbText(colour.rgb()))));
    }
}

void LookTest::playerLinesAreDrawnWhole_data()
{
    QTest::addColumn<QList<RosterRecord>>("players");
    QTest::addColumn<int>("longest"); // row of the longest line; -1: none is wider than the list
    // Wide letters and the largest signed 32-bit number, to make a line wider than the list.
    const RosterRecord longest = player(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), 2147483647);
    const RosterRecord anna = player(QStringLiteral("Anna"), 250), bo = player(QStringLiteral("Bo"), 12);
    QTest::newRow("short lines") << QList<RosterRecord>{anna, bo} << -1;
    QTest::newRow("long line first") << QList<RosterRecord>{longest, anna} << 0;
    // Catches a list that takes its width from the first lines alone.
    QTest::newRow("long line after short ones") << QList<RosterRecord>{anna, bo, longest} << 2;
}

void LookTest::playerLinesAreDrawnWhole()
{
    using namespace playerwindow;
    QFETCH(QList<RosterRecord>, players);
    QFETCH(int, longest);
    const QByteArray sav = rosterFileOf(players);
    GameFixture game(&sav);
    game.start();
    TGlForm &form = game.form();
    QListView *list = form.ui().InitBox;
    // With any other mode the view would shorten a long line with an ellipsis.
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    // Also settles that the list's rows follow the order of players, so that longest can index
    // both.
    QCOMPARE(listLines(list), storedLines(players));
    QScrollBar *bar = list->horizontalScrollBar();
    if (longest < 0) {
        // Retried because a view lays out its lines and updates its scroll bars from the event
        // loop.
        QTRY_VERIFY(!bar->isVisible());
        return;
    }
    // The scroll bar reaches the end of the longest line, wherever it stands in the list.
    const int textWidth = QFontMetrics(list->font()).horizontalAdvance(listLine(players.at(longest)));
    QTRY_VERIFY(bar->isVisible());
    // The bar's maximum is the furthest offset, and the viewport shows its own width from there: a
    // text of 400 pixels in a viewport of 250 needs a maximum of at least 150.
    QTRY_VERIFY2(bar->maximum() + list->viewport()->width() >= textWidth,
                 qPrintable(QStringLiteral("%1 + %2 < %3").arg(bar->maximum()).arg(list->viewport()->width()).arg(textWidth)));
    // Removing it takes the scroll bar away again; renaming a line long brings it back.
    QVERIFY(pick(list, longest));
    QVERIFY(press(form.ui().InitclearBtn));
    QTRY_VERIFY(!bar->isVisible());
    // Row 0 is Anna in both long cases once the long line is gone, and that line's name is free to
    // be given to her.
    QVERIFY(pick(list, 0));
    QVERIFY(press(form.ui().InitChangeBtn));
    typeName(form, players.at(longest).name());
    QVERIFY(press(form.ui().ChangeOkBtn));
    // The rename must go through without a message.
    QCOMPARE(game.dialogs.messages, QStringList());
    QTRY_VERIFY(bar->isVisible());
}

void LookTest::creditLinesFit_data()
{
    QTest::addColumn<QString>("label");
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label8"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void LookTest::creditLinesFit()
{
    QFETCH(QString, label);
    GameFixture game;
    game.start();
    auto *l = game.infoForm().findChild<QLabel *>(label);
    QVERIFY(l);
    // An empty text has no width and would fit any label.
    QVERIFY(!l->text().isEmpty());
    const QFontMetrics fm(l->font());
    QVERIFY2(fm.horizontalAdvance(l->text()) <= l->width(),
             qPrintable(QStringLiteral("\"%1\" is %2 px wide in a label of %3")
                            .arg(l->text()).arg(fm.horizontalAdvance(l->text())).arg(l->width())));
    QVERIFY(fm.height() <= l->height());
}

void LookTest::windowsArePlacedByTheirFrames()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    form.showNormal();
    // frameGeometry() counts the title bar and borders, which geometry() leaves out. Retried,
    // since the window system may place the window a little later.
    QTRY_COMPARE(form.frameGeometry(), QRect(44, 131, 1036, 780));
    game.infoForm().show();
    QVERIFY(QTest::qWaitForWindowExposed(&game.infoForm()));
    QTRY_COMPARE(game.infoForm().frameGeometry(), QRect(104, 90, 396, 322));
}

void LookTest::plainBoxFitsItsCaption_data()
{
    QTest::addColumn<bool>("error");
    QTest::newRow("plain box") << false;
    QTest::newRow("error box") << true;
}

void LookTest::plainBoxFitsItsCaption()
{
    QFETCH(bool, error);
    MessageBoxes boxes;
    // Filled in while the box is open and judged after it has closed. A failed QVERIFY in the
    // timer's lambda leaves only the lambda; the caption then stays empty and the first comparison
    // below fails too.
    struct Seen {
        QString caption;
        int width = 0;
        int captionWidth = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        bool plainOk = false;
    } seen;
    // Queued before the box opens, and run by the event loop that the box itself keeps going.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        seen.caption = box->windowTitle();
        seen.width = box->width();
        seen.captionWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(seen.caption);
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        // value(0) gives null for a box without buttons, and the && chain below then stops at
        // once.
        QAbstractButton *ok = box->buttons().value(0);
        seen.plainOk = ok && ok->icon().isNull() && box->defaultButton() == ok && box->escapeButton() == ok;
        // Closes the box through its escape button, which lets the waiting show call return.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    if (error)
        boxes.showError(QStringLiteral("!"));
    else
        boxes.showMessage(QStringLiteral("ok"));
    QCOMPARE(seen.caption, QStringLiteral("Zandavo"));
    QCOMPARE(seen.icon, error ? QMessageBox::Critical : QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(seen.plainOk);
    // Room for the caption beside a title bar's icon and three buttons.
    QVERIFY2(seen.width >= seen.captionWidth + 150, qPrintable(QString::number(seen.width)));
}

void LookTest::errorBoxesComeOneAfterAnother()
{
    // Three errors raised while the first box is open, as failing recordings of one round queue them.
    MessageBoxes boxes;
    QStringList shown;
    int mostOpenAtOnce = 0;
    // A std::function, not auto, because the lambda hands itself to the timer again.
    std::function<void()> closeNext = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No box is up yet, so look again in 10 ms.
        if (!box) {
            QTimer::singleShot(10, closeNext);
            return;
        }
        int open = 0;
        // The visibility test leaves out boxes already closed but not yet deleted.
        for (QWidget *w : QApplication::topLevelWidgets())
            open += qobject_cast<QMessageBox *>(w) && w->isVisible();
        mostOpenAtOnce = std::max(mostOpenAtOnce, open);
        shown << box->text();
        // Raised once, from the first box. Both calls must return without waiting for their own
        // boxes, as this box is accepted and the next look scheduled only further down.
        if (shown.size() == 1) {
            boxes.showError(QStringLiteral("second"));
            boxes.showError(QStringLiteral("third"));
        }
        box->accept();
        // Stops after the third box, so no timer is left to run the lambda once the test's locals
        // are gone.
        if (shown.size() < 3)
            QTimer::singleShot(0, closeNext);
    };
    QTimer::singleShot(0, closeNext);
    // Has to return only when the queued boxes are done as well, since all three texts are
    // compared right after it.
    boxes.showError(QStringLiteral("first"));
    QCOMPARE(shown, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    QCOMPARE(mostOpenAtOnce, 1);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    LookTest test;
    // The number of failed tests becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_look.moc"
