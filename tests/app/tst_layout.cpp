// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's layout: places and sizes as created, which control covers which, and what the
// client area looks like once start-up has lit the lamps.

#include "support/controls.h"
#include "app/gamesteps.h"
#include "app/messageboxes.h"
#include "system/gametimer.h"
#include "support/gamefixture.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

// The face a font shows on this machine: its family as Qt lists it and its style.
QString faceOf(const QFont &font)
{
    const QFontInfo info(font);
    return info.family() + QLatin1String(" / ") + info.styleName();
}

// The face Qt picks for a font the windows name, asked for by that name.
QString namedFace(const QString &named, int px, bool bold, bool italic = false)
{
    QFont font(named);
    font.setPixelSize(px);
    font.setBold(bold);
    font.setItalic(italic);
    return faceOf(font);
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void placeAndSizeAsCreated_data();
    void placeAndSizeAsCreated();
    void lampPlaces_data();
    void lampPlaces();
    void lampColours_data();
    void lampColours();
    void timersAsCreated();
    void stacking_data();
    void stacking();
    void renderedClientArea();
    void renderedMachineView();
    void pictures();
    void laterPanelsInTheirLook_data();
    void laterPanelsInTheirLook();
    void controlsUnderThePlayerListInTheirLook_data();
    void controlsUnderThePlayerListInTheirLook();
    void namedFontsAskForTheFaceQtPicks_data();
    void namedFontsAskForTheFaceQtPicks();
    void smallestWindowKeepsEveryControlInReach_data();
    void smallestWindowKeepsEveryControlInReach();

private:
    // A window as created, never shown: start-up has not touched it.
    FakeDialogs m_dialogs;
    FakeSound m_sound;
    FakeClock m_clock;
    FakePrinter m_printer;
    ManualTimers m_timers;
    std::unique_ptr<TGlForm> m_created;
    // A window after start-up, shared by the stacking rows; each row puts back what it changed.
    std::unique_ptr<GameFixture> m_game;
};

void LayoutTest::initTestCase()
{
    setUpApplication();
    m_created = std::make_unique<TGlForm>(Platform{&m_dialogs, &m_sound, &m_clock, &m_timers});
    m_game = std::make_unique<GameFixture>();
    m_game->start();
}

void LayoutTest::cleanupTestCase()
{
    m_game.reset();
    m_created.reset();
}

void LayoutTest::placeAndSizeAsCreated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");

    auto row = [](const char *name, int x, int y, int w, int h, bool visible) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << visible;
    };
    // Title sign and the lamp ring over it.
    row("Label11", 96, 8, 342, 42, true);
    row("Label2", 96, 40, 338, 42, true);
    row("Label12", 96, 72, 342, 42, true);
    row("Lamps", 104, 16, 321, 89, true);
    // Hidden helpers.
    row("ErhalterEdit", 584, 168, 1, 24, true);
    row("HilfEdit", 576, 160, 1, 24, true);
    row("Panel2", 432, 8, 121, 113, true);
    row("HilfmirEdit", 56, 32, 121, 22, false);
    // Options group.
    row("GroupBox1", 400, 128, 209, 297, true);
    row("PunkteEdit", 8, 80, 193, 36, true);
    row("SpiBitBtn", 8, 128, 193, 33, true);
    row("RekBitBtn", 8, 168, 193, 33, true);
    row("SaveBtn", 8, 208, 89, 33, true);
    row("LoadBtn", 112, 208, 89, 33, true);
    row("BitBtn1", 8, 248, 193, 33, true);
    // Player selection.
    row("InitPanel", 8, 128, 601, 297, true);
    row("InitBox", 16, 70, 249, 209, true);
    row("InitnewBtn", 296, 70, 201, 41, true);
    row("InitloadBtn", 296, 126, 201, 41, true);
    row("InitclearBtn", 296, 182, 201, 41, true);
    row("InitChangeBtn", 296, 238, 201, 41, true);
    row("InitabortButton", 512, 94, 81, 49, true);
    row("InitquitButton", 512, 198, 81, 57, true);
    row("NamePanel", 296, 110, 265, 65, false);
    row("InitEdit", 8, 30, 161, 24, true);
    row("InitOkBtn", 192, 6, 59, 49, true);
    row("ChangeOkBtn", 192, 6, 59, 49, false);
    row("GetBitBtn", 520, 88, 91, 41, false);
    // Reels.
    row("Edit1", 24, 160, 105, 24, true);
    row("Edit2", 144, 160, 105, 24, true);
    row("Edit3", 264, 160, 105, 24, true);
    row("Panel1", 8, 192, 377, 129, true);
    row("Reel1", 16, 19, 105, 94, true);
    row("Reel2", 136, 19, 105, 94, true);
    row("Reel3", 256, 19, 105, 94, true);
    row("staButton1", 32, 328, 89, 33, false);
    row("stoButton1", 32, 328, 89, 33, false);
    row("staButton2", 152, 328, 89, 33, false);
    row("stoButton2", 152, 328, 89, 33, false);
    row("staButton3", 272, 328, 89, 33, false);
    row("stoButton3", 272, 328, 89, 33, false);
    // The other panels, all hidden until their handlers show them.
    row("GeSe", 400, 256, 209, 169, false);
    row("ProgressPanel", 384, 112, 177, 65, false);
    row("Auswertbox", 8, 128, 393, 297, false);
    row("GameOver", 280, 168, 273, 217, false);
    row("RekordPan", 120, 128, 433, 297, false);
    row("EndePanel", 8, 128, 601, 297, false);
    row("getPanel", 96, 112, 265, 65, false);
}

void LayoutTest::placeAndSizeAsCreated()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QWidget *control = m_created->FindComponent(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(!control->isHidden(), visible);
}

void LayoutTest::lampPlaces_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QPoint>("place");
    // A lamp from each side of the ring and its corners.
    const std::pair<int, QPoint> lamps[] = {{1, {104, 64}}, {2, {112, 88}}, {14, {400, 88}}, {15, {408, 64}}, {16, {408, 40}},
                                            {17, {400, 16}}, {18, {376, 16}}, {29, {112, 16}}, {30, {104, 40}}};
    for (const auto &[lamp, place] : lamps)
        QTest::addRow("lamp %d", lamp) << lamp << place;
}

void LayoutTest::lampPlaces()
{
    QFETCH(int, lamp);
    QFETCH(QPoint, place);
    const machineview::LampRing *ring = m_created->ui().Lamps;
    QCOMPARE(ring->lampRect(lamp).translated(ring->pos()), QRect(place, QSize(17, 17)));
    // Every lamp dark as created, until the machine reset lights six.
    QVERIFY(!ring->isLit(lamp));
}

void LayoutTest::lampColours_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<int>("colour");
    // Red, green, yellow round the ring, from lamp 1 to lamp 30.
    QTest::addRow("lamp 1") << 1 << int(machineview::LampColour::Red);
    QTest::addRow("lamp 2") << 2 << int(machineview::LampColour::Green);
    QTest::addRow("lamp 3") << 3 << int(machineview::LampColour::Yellow);
    QTest::addRow("lamp 29") << 29 << int(machineview::LampColour::Green);
    QTest::addRow("lamp 30") << 30 << int(machineview::LampColour::Yellow);
}

void LayoutTest::lampColours()
{
    QFETCH(int, lamp);
    QFETCH(int, colour);
    QCOMPARE(int(machineview::lampColour(lamp)), colour);
}

void LayoutTest::timersAsCreated()
{
    const std::pair<const char *, int> timers[] = {{"Timer1", 100}, {"Hilftimer", 1000}, {"HilfTimer2", 100}};
    for (const auto &[name, interval] : timers) {
        const Ticker *timer = ui::ticker(*m_created, name);
        QVERIFY2(timer, name);
        QVERIFY2(!timer->enabled(), name);
        QCOMPARE(timer->interval(), interval);
    }
    QCOMPARE(m_created->ui().PunkteEdit->text(), QStringLiteral("0"));
    QVERIFY(m_created->ui().Edit1->text().isEmpty());
}

void LayoutTest::stacking_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QPoint>("point"); // in the client area
    QTest::addColumn<QString>("parent"); // whose children are compared; empty: the client area
    QTest::addColumn<QString>("top");    // that parent's child seen there

    auto row = [](const char *tag, QStringList shown, QStringList hidden, QPoint point, const char *top,
                  const char *parent = "") {
        QTest::newRow(tag) << shown << hidden << point << QString::fromLatin1(parent) << QString::fromLatin1(top);
    };
    row("selection over options", {}, {}, {450, 200}, "InitPanel");
    row("selection over reels", {}, {}, {60, 250}, "InitPanel");
    row("Panel2 over the title's right edge", {}, {}, {435, 30}, "Panel2");
    row("options over hidden helpers", {}, {"InitPanel"}, {584, 180}, "GroupBox1");
    row("evaluation over reels", {"Auswertbox"}, {"InitPanel"}, {60, 250}, "Auswertbox");
    row("evaluation leaves options", {"Auswertbox"}, {"InitPanel"}, {450, 200}, "GroupBox1");
    row("stake over options", {"GeSe"}, {"InitPanel"}, {450, 400}, "GeSe");
    row("champion over evaluation", {"Auswertbox", "RekordPan"}, {"InitPanel"}, {200, 200}, "RekordPan");
    row("champion over stake", {"GeSe", "RekordPan"}, {"InitPanel"}, {450, 300}, "RekordPan");
    row("game over over champion", {"RekordPan", "GameOver"}, {"InitPanel"}, {450, 300}, "GameOver");
    row("goodbye over game over", {"GameOver", "EndePanel"}, {"InitPanel"}, {450, 300}, "EndePanel");
    row("goodbye over options", {"EndePanel"}, {"InitPanel"}, {590, 400}, "EndePanel");
    row("selection over goodbye", {"EndePanel"}, {}, {450, 300}, "InitPanel");
    row("withdrawal over selection", {"getPanel"}, {}, {200, 150}, "getPanel");
    row("Get dollars over selection", {"GetBitBtn"}, {}, {560, 128}, "GetBitBtn");
    row("Get dollars over Panel2", {"GetBitBtn"}, {}, {540, 100}, "GetBitBtn");
    row("progress over Get dollars", {"GetBitBtn", "ProgressPanel"}, {}, {540, 120}, "ProgressPanel");
    row("progress over selection", {"ProgressPanel"}, {}, {400, 150}, "ProgressPanel");
    row("progress over Panel2", {"ProgressPanel"}, {}, {450, 115}, "ProgressPanel");
    row("stop button over start button", {"staButton1", "stoButton1"}, {"InitPanel"}, {60, 340}, "stoButton1");
    row("lamp ring over title", {}, {}, {112, 72}, "Lamps");
    row("reel over reel panel", {}, {"InitPanel"}, {60, 250}, "Reel1", "Panel1");
    row("name entry over Abort", {"NamePanel", "InitabortButton"}, {}, {530, 250}, "NamePanel", "InitPanel");
    row("name entry over load player", {"NamePanel"}, {}, {310, 260}, "NamePanel", "InitPanel");
}

void LayoutTest::stacking()
{
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QPoint, point);
    QFETCH(QString, parent);
    QFETCH(QString, top);

    TGlForm &form = m_game->form();
    QHash<QWidget *, bool> before;
    for (const QString &name : shown + hidden)
        before.insert(form.FindComponent(name), !form.FindComponent(name)->isHidden());
    for (const QString &name : shown)
        form.FindComponent(name)->show();
    for (const QString &name : hidden)
        form.FindComponent(name)->hide();

    QWidget *client = form.centralWidget();
    QWidget *under = parent.isEmpty() ? client : form.FindComponent(parent);
    QWidget *seen = client->childAt(point);
    while (seen && seen->parentWidget() != under)
        seen = seen->parentWidget();
    const QString seenName = seen ? seen->objectName() : QStringLiteral("nothing");

    for (auto it = before.cbegin(); it != before.cend(); ++it)
        it.key()->setVisible(it.value());
    QCOMPARE(seenName, top);
}

namespace {

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

} // namespace

void LayoutTest::renderedClientArea()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    const QImage image = form.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(image.width() >= 611 && image.height() >= 425);

    auto expectColour = [&](QPoint p, QColor expected, const QString &what) {
        const QRgb seen = image.pixel(p);
        QVERIFY2(QColor(seen).rgb() == expected.rgb(),
                 qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")
                                .arg(what).arg(p.x()).arg(p.y()).arg(rgbText(seen), rgbText(expected.rgb()))));
    };

    // The black block of the title, sampled clear of lamps and letters, and white just outside it.
    const QPoint blackPoints[] = {{96, 8}, {431, 8}, {96, 113}, {431, 113}, {250, 10}, {250, 110},
                                  {100, 60}, {429, 60}, {200, 36}, {300, 86}};
    for (QPoint p : blackPoints)
        expectColour(p, Qt::black, QStringLiteral("title block"));
    const QPoint whitePoints[] = {{95, 60}, {432, 60}, {250, 7}, {250, 114}, {440, 20}};
    for (QPoint p : whitePoints)
        expectColour(p, Qt::white, QStringLiteral("around the title"));

    // Lamp centres: start-up lights every fifth lamp from lamp 1.
    for (int n = 1; n <= 30; ++n) {
        const machineview::LampRing *ring = form.ui().Lamps;
        const bool lit = n % 5 == 1;
        const int bright = lit ? 255 : 128;
        QColor colour;
        switch (n % 3) {
        case 1: colour = QColor(bright, 0, 0); break;
        case 2: colour = QColor(0, bright, 0); break;
        default: colour = QColor(bright, bright, 0); break;
        }
        expectColour(ring->pos() + ring->lampRect(n).topLeft() + QPoint(8, 8), colour,
                     QStringLiteral("lamp %1 %2").arg(n).arg(lit ? QStringLiteral("lit") : QStringLiteral("dark")));
    }

    // The silver selection panel inside its bevel, clear of its controls.
    const QPoint silverPoints[] = {{12, 420}, {580, 410}, {290, 300}, {604, 140}};
    for (QPoint p : silverPoints)
        expectColour(p, QColor(192, 192, 192), QStringLiteral("selection panel"));

    // Everything beyond the top-left 611 x 425 is plain white.
    const QPoint farPoints[] = {{611, 200}, {300, 425}, {image.width() - 1, image.height() - 1},
                                {image.width() - 1, 0}, {0, image.height() - 1}};
    for (QPoint p : farPoints)
        expectColour(p, Qt::white, QStringLiteral("beyond the game's area"));

    // The title's letters are white on the black middle band.
    int whiteInTitle = 0;
    for (int y = 44; y < 80; ++y) {
        for (int x = 140; x < 395; ++x)
            whiteInTitle += image.pixel(x, y) == qRgb(255, 255, 255);
    }
    QVERIFY2(whiteInTitle > 300, qPrintable(QString::number(whiteInTitle)));
}

void LayoutTest::renderedMachineView()
{
    // The machine as a player sees it once a player is chosen.
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    form.ui().InitPanel->hide();
    const QImage image = form.centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto expectColour = [&](QPoint p, QColor expected, const char *what) {
        const QRgb seen = image.pixel(p);
        QVERIFY2(seen == expected.rgb(), qPrintable(QStringLiteral("%1 at (%2, %3): %4, expected %5")
                                                        .arg(QLatin1String(what)).arg(p.x()).arg(p.y())
                                                        .arg(rgbText(seen), rgbText(expected.rgb()))));
    };
    expectColour({604, 200}, QColor(0, 0, 255), "options group");
    expectColour({404, 300}, QColor(0, 0, 255), "options group");
    expectColour({590, 226}, Qt::black, "money field");
    expectColour({133, 260}, Qt::black, "reel panel between reels 1 and 2");
    expectColour({200, 312}, Qt::black, "reel panel below the pictures");
    expectColour({120, 172}, Qt::white, "symbol text field");
    // Each reel shows a picture, not a blank.
    for (int reel = 0; reel < 3; ++reel) {
        QSet<QRgb> colours;
        for (int y = 211; y < 305; y += 3) {
            for (int x = 24 + 120 * reel; x < 129 + 120 * reel; x += 3)
                colours << image.pixel(x, y);
        }
        QVERIFY2(colours.size() > 4, qPrintable(QStringLiteral("reel %1").arg(reel + 1)));
    }
    // The money in lime on black.
    bool lime = false;
    for (int y = 212; y < 240 && !lime; ++y) {
        for (int x = 410; x < 440 && !lime; ++x)
            lime = image.pixel(x, y) == qRgb(0, 255, 0);
    }
    QVERIFY(lime);
}

void LayoutTest::pictures()
{
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game); // the reels in view
    QCoreApplication::processEvents(); // the focus ring follows the focus a turn of the event loop later
    QWidget *client = form.centralWidget();
    // Each reel shows its first picture as created.
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(m_created->ui().reel(k)->picture(), 1);
    // The three reels carry the same six pictures in the same order, six different ones, each shown
    // unscaled from the reel's corner.
    QList<QImage> reel1;
    for (int p = 1; p <= 6; ++p) {
        for (int k = 1; k <= 3; ++k)
            form.ui().reel(k)->setPicture(p);
        const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = QImage(QStringLiteral(":/pictures/reel%1.png").arg(p)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(picture.size(), QSize(105, 94));
        QList<QImage> onReels;
        for (int k = 1; k <= 3; ++k)
            onReels << shown.copy(QRect(form.ui().reel(k)->mapTo(client, QPoint(0, 0)), QSize(105, 94)));
        QCOMPARE(onReels[0], picture);
        QCOMPARE(onReels[1], picture);
        QCOMPARE(onReels[2], picture);
        for (const QImage &earlier : reel1)
            QVERIFY2(earlier != picture, qPrintable(QStringLiteral("picture %1 repeats an earlier one").arg(p)));
        reel1 << picture;
    }
    // A lamp's bitmap holds two glyphs side by side; the ring shows it unscaled from the lamp's corner.
    for (const char *file : {":/pictures/lamp_red_lit.png", ":/pictures/lamp_red_dark.png",
                             ":/pictures/lamp_green_lit.png", ":/pictures/lamp_yellow_dark.png"})
        QCOMPARE(QImage(QString::fromLatin1(file)).size(), QSize(32, 16));
    const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage lit = QImage(QStringLiteral(":/pictures/lamp_red_lit.png")).convertToFormat(QImage::Format_RGB32);
    QVERIFY(form.ui().Lamps->isLit(1)); // lamp 1 is lit after start-up
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 17; ++x)
            QCOMPARE(shown.pixel(104 + x, 64 + y), lit.pixel(x, y));
    }
}

// The panels that come up later get their fonts, and the labels the size their text takes in them,
// when first shown; the champion's picture is there too.
void LayoutTest::laterPanelsInTheirLook_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("px");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::newRow("stake question") << "Label3" << "GeSe" << "System" << 13 << true << false;
    QTest::newRow("stake field") << "SetzEdit" << "GeSe" << "System" << 24 << true << false;
    QTest::newRow("evaluation box") << "Auswertbox" << "Auswertbox" << "System" << 20 << true << false;
    QTest::newRow("evaluation box's OK, from its box") << "BitBtn2" << "Auswertbox" << "System" << 20 << true << false;
    QTest::newRow("evaluation line") << "AuswertEdit1" << "Auswertbox" << "Times New Roman" << 19 << true << false;
    QTest::newRow("champion's name label") << "Label6" << "RekordPan" << "Times New Roman" << 13 << true << false;
    QTest::newRow("game over") << "Label5" << "GameOver" << "Times New Roman" << 25 << true << true;
    QTest::newRow("game over's plain line") << "GameoverEdit2" << "GameOver" << "Times New Roman" << 21 << false << false;
    QTest::newRow("goodbye") << "TschueButton" << "EndePanel" << "System" << 40 << true << true;
    QTest::newRow("name question, in a panel of a shown one") << "InitNewLabel" << "NamePanel" << "Times New Roman" << 16 << false << false;
    QTest::newRow("progress label") << "progresslabel" << "ProgressPanel" << "Times New Roman" << 16 << true << false;
}

void LayoutTest::laterPanelsInTheirLook()
{
    QFETCH(QString, control);
    QFETCH(QString, panel);
    QFETCH(QString, family);
    QFETCH(int, px);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QWidget *w = form.FindComponent(control);
    QWidget *shown = form.FindComponent(panel);
    QVERIFY(w && shown);
    QVERIFY(!w->isVisible());
    shown->show();
    QVERIFY(w->isVisible());
    const QFont font = w->font();
    QCOMPARE(faceOf(font), namedFace(family, px, bold));
    QCOMPARE(font.pixelSize(), px);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.underline(), underline);
    if (auto *label = qobject_cast<QLabel *>(w))
        QCOMPARE(label->size(), label->sizeHint());
    if (panel == QLatin1String("RekordPan")) {
        auto *picture = qobject_cast<QLabel *>(form.FindComponent(QStringLiteral("Image19")));
        QVERIFY(picture);
        QCOMPARE(picture->pixmap().size(), QImage(QStringLiteral(":/pictures/champion.png")).size());
    }
}

// The options group lies under the player list when the window first appears; its controls get
// their fonts, and the labels their sizes, once the list is put away for a player.
void LayoutTest::controlsUnderThePlayerListInTheirLook_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("px");
    QTest::addColumn<bool>("bold");
    QTest::newRow("money label") << "Label1" << "Times New Roman" << 19 << true;
    QTest::newRow("money field") << "PunkteEdit" << "Fixedsys" << 24 << false;
    QTest::newRow("play button") << "SpiBitBtn" << "Times New Roman" << 16 << true;
}

void LayoutTest::controlsUnderThePlayerListInTheirLook()
{
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(int, px);
    QFETCH(bool, bold);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    QWidget *w = form.FindComponent(control);
    QVERIFY(w && w->isVisible() && form.ui().InitPanel->isVisible());
    QTest::mouseClick(form.ui().InitnewBtn, Qt::LeftButton);
    form.ui().InitEdit->setText(QStringLiteral("Ada"));
    QTest::mouseClick(form.ui().InitOkBtn, Qt::LeftButton);
    QVERIFY(!form.ui().InitPanel->isVisible());
    const QFont font = w->font();
    QCOMPARE(faceOf(font), namedFace(family, px, bold));
    QCOMPARE(font.pixelSize(), px);
    QCOMPARE(font.bold(), bold);
    if (auto *label = qobject_cast<QLabel *>(w)) {
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(label->pos(), QPoint(8, 40));
    }
}

// The windows ask Qt for an installed family in place of each font they name, and get the very
// face Qt picks for the name itself; a font that is installed, or has no stand-in that is, keeps
// its name.
void LayoutTest::namedFontsAskForTheFaceQtPicks_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    for (const char *named : {"Times New Roman", "System", "Fixedsys", "MS Sans Serif", "Viner Hand ITC", "Arioso",
                              "Symbol", "DejaVu Serif", "No Such Font"}) {
        for (const bool bold : {false, true}) {
            for (const bool italic : {false, true})
                QTest::addRow("%s%s%s", named, bold ? ", bold" : "", italic ? ", italic" : "") << QString::fromLatin1(named) << bold << italic;
        }
    }
}

void LayoutTest::namedFontsAskForTheFaceQtPicks()
{
    QFETCH(QString, named);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QString family = installedFamily(named);
    QCOMPARE(namedFace(family, 19, bold, italic), namedFace(named, 19, bold, italic));
    if (named == QLatin1String("DejaVu Serif") || named == QLatin1String("No Such Font"))
        QCOMPARE(family, named);
    else
        QVERIFY2(family != named, qPrintable(family)); // a stand-in, which Qt finds by its name
}

void LayoutTest::smallestWindowKeepsEveryControlInReach_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::newRow("one pixel") << QSize(1, 1);
    QTest::newRow("400 x 250") << QSize(400, 250);
    QTest::newRow("wide but flat") << QSize(1200, 200);
    QTest::newRow("tall but narrow") << QSize(300, 900);
}

void LayoutTest::smallestWindowKeepsEveryControlInReach()
{
    QFETCH(QSize, asked);
    TGlForm &form = m_game->form();
    const QSize before = form.size();
    const bool wasMaximized = form.isMaximized();
    form.showNormal();
    form.resize(asked);
    QCoreApplication::processEvents();

    // Every control, hidden ones too (each panel may come up), lies inside the client area.
    const QWidget *client = form.centralWidget();
    const QRect clientRect = client->rect();
    QVERIFY2(clientRect.width() >= 611 && clientRect.height() >= 425, qPrintable(QStringLiteral("%1 x %2").arg(clientRect.width()).arg(clientRect.height())));
    for (const QWidget *control : client->findChildren<QWidget *>()) {
        const QRect place(control->mapTo(client, QPoint(0, 0)), control->size());
        const QRect inView = place.intersected(control->parentWidget()->rect().translated(
            control->parentWidget()->mapTo(client, QPoint(0, 0))));
        if (inView.isEmpty())
            continue; // drawn outside its own parent, so never seen at any size
        QVERIFY2(clientRect.contains(inView), qPrintable(control->objectName()));
    }
    // The controls keep their places whatever the size.
    QCOMPARE(form.FindComponent(QStringLiteral("GroupBox1"))->geometry(), QRect(400, 128, 209, 297));
    QCOMPARE(form.FindComponent(QStringLiteral("GetBitBtn"))->geometry(), QRect(520, 88, 91, 41));

    form.resize(before);
    if (wasMaximized)
        form.showMaximized();
}

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
