// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The painted lamp ring and reels look exactly as the picture controls they replace: 60 lamp
// pictures (the dark one over its lit twin) and six pictures per reel of which one is in view. For
// every lamp phase and every reel picture the window is grabbed as painted, then with those picture
// controls put back in the painted widgets' places, and the two grabs must agree pixel for pixel.
// Built twice: at 100 % and, as tst_paintedmachine_200, on a screen scaled to 200 %, where the
// pictures come from their 2x drawings.

#include "app/gamesteps.h"
#include "app/pictures.h"
#include "machine/reels.h"

#include <QApplication>
#include <QTest>

#ifndef ZANDAVO_TEST_SCALE
#define ZANDAVO_TEST_SCALE 1
#endif

namespace {

constexpr int Scale = ZANDAVO_TEST_SCALE;

QString lampPicture(int lamp, bool lit)
{
    static const char *const colours[] = {"red", "green", "yellow"};
    return QStringLiteral(":/pictures/lamp_%1_%2.png")
        .arg(QLatin1String(colours[int(machineview::lampColour(lamp))]), lit ? QStringLiteral("lit") : QStringLiteral("dark"));
}

/// The lamp ring and the reels as they were built before they were painted: one picture control
/// per lamp image and per reel picture, stacked where the painted widgets lie.
class PictureControls {
public:
    PictureControls(TGlForm &form, int lampPhase, const std::array<int, 3> &reelPictures)
    {
        const Ui &ui = form.ui();
        for (int n = 1; n <= reels::Lamps; ++n) {
            const auto [x, y] = machineview::lampPlace(n);
            const bool lit = ui.Lamps->isLit(n);
            for (bool litImage : {true, false}) {
                auto *image = make(lampPicture(n, litImage), ui.Lamps->parentWidget(), QRect(x, y, 17, 17));
                image->stackUnder(ui.Lamps);
                // As created both are in view, the dark one on top; a lamp step shows one of them.
                image->setVisible(lampPhase == 0 || litImage == lit);
            }
        }
        for (int k = 1; k <= reels::Reels; ++k) {
            machineview::Reel *reel = ui.reel(k);
            for (int p = 1; p <= reels::PicturesPerReel; ++p) {
                auto *image = make(QStringLiteral(":/pictures/reel%1.png").arg(p), reel->parentWidget(), reel->geometry());
                image->stackUnder(reel);
                image->setVisible(p == reelPictures[k - 1]);
            }
        }
        m_painted = {ui.Lamps, ui.Reel1, ui.Reel2, ui.Reel3};
        for (QWidget *w : m_painted)
            w->hide();
    }

    ~PictureControls()
    {
        qDeleteAll(m_images);
        for (QWidget *w : m_painted)
            w->show();
    }

private:
    QLabel *make(const QString &picture, QWidget *parent, QRect place)
    {
        auto *image = new pictures::Picture(picture, parent);
        image->setGeometry(place);
        m_images << image;
        return image;
    }

    QList<QWidget *> m_images;
    QList<QWidget *> m_painted;
};

QString firstDifference(const QImage &painted, const QImage &pictures)
{
    if (painted.size() != pictures.size())
        return QStringLiteral("sizes differ");
    if (painted == pictures) // compared line by line at once; the pixel walk only to name the difference
        return {};
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixel(x, y) != pictures.pixel(x, y))
                return QStringLiteral("first difference at device pixel (%1, %2): %3 painted, %4 as pictures")
                    .arg(x).arg(y).arg(painted.pixel(x, y), 8, 16).arg(pictures.pixel(x, y), 8, 16);
        }
    }
    return {};
}

} // namespace

class PaintedMachineTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void asThePictureControls_data();
    void asThePictureControls();
};

void PaintedMachineTest::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), qreal(Scale));
}

void PaintedMachineTest::asThePictureControls_data()
{
    QTest::addColumn<int>("lampPhase");
    QTest::addColumn<int>("firstReel"); ///< reel k shows picture firstReel + k - 1 (wrapping)
    // Every lamp phase, dark as created (0) included; every picture on every reel.
    for (int phase = 0; phase <= reels::LampPhases; ++phase)
        QTest::addRow("lamp phase %d, reels from picture %d", phase, phase + 1) << phase << phase + 1;
}

void PaintedMachineTest::asThePictureControls()
{
    QFETCH(int, lampPhase);
    QFETCH(int, firstReel);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    const Ui &ui = form.ui();
    // The reels in view, as in a round.
    steps::createPlayer(game);
    QCoreApplication::processEvents(); // the focus ring follows the focus a turn of the event loop later
    ui.Lamps->setPhase(lampPhase);
    std::array<int, 3> shown{};
    for (int k = 1; k <= 3; ++k) {
        shown[k - 1] = (firstReel + k - 2) % reels::PicturesPerReel + 1;
        ui.reel(k)->setPicture(shown[k - 1]);
    }
    QWidget *client = form.centralWidget();
    const QImage painted = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(painted.devicePixelRatio(), qreal(Scale));
    QImage asPictures;
    {
        PictureControls pictures(form, lampPhase, shown);
        asPictures = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    const QString difference = firstDifference(painted, asPictures);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The grabs show the machine, not a blank: lamp 1's centre is red, bright when lit; the reels
    // show their different pictures.
    const auto [x, y] = machineview::lampPlace(1);
    QCOMPARE(painted.pixel(QPoint(x + 8, y + 8) * Scale), qRgb(ui.Lamps->isLit(1) ? 255 : 128, 0, 0));
    auto reelPart = [&](int k) {
        const QRect place(ui.reel(k)->mapTo(client, QPoint(0, 0)) * Scale, ui.reel(k)->size() * Scale);
        return painted.copy(place);
    };
    QVERIFY(reelPart(1) != reelPart(2) && reelPart(2) != reelPart(3));
}

int main(int argc, char *argv[])
{
    // After the tests' own environment (headless), before the application reads it.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    QApplication app(argc, argv);
    PaintedMachineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paintedmachine.moc"
