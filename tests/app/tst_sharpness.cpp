// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures on a screen scaled to 200 % (the whole test runs at QT_SCALE_FACTOR=2), and the
// pictures chosen for 125 %, 150 %, 200 % and 300 %: their edges are as sharp as the text's, where a
// picture blown up from its 100 % drawing is smeared over two device pixels or more.
//
// Sharpness is measured as the width of an edge: along every row and column, each run of pixels
// whose brightness keeps rising (or falling) by more than a trace, and rises by at least a third
// of the whole range in all, is one edge; its width is the number of steps the run takes. A crisp
// edge takes one step, or two where it falls inside a pixel; an edge scaled up takes more.

#include "app/pictures.h"
#include "support/controls.h"
#include "support/gamefixture.h"
#include "gamesteps.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace {

constexpr qreal Scale = 2.0;
// Measured edges: the title's letters about 1.7 device pixels, flat pictures (lamps, door) 1,
// smooth drawings 2 to 2.2 at 200 % and 300 % and up to 2.7 scaled down from 300 % in between; a
// 100 % picture blown up 2 to 7 (the more the larger the scale).
constexpr double Crisp = 2.3;        ///< at the scales the pictures are drawn at
constexpr double CrispBetween = 2.7; ///< at 125 % and 150 %
constexpr double TextSlack = 0.6;    ///< a smooth drawing's curves against the text's upright strokes
constexpr double BlownFactor = 1.4;  ///< a picture blown up to 200 % or 300 % is at least this much wider

int brightness(QRgb c)
{
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

struct Edges {
    int count = 0;
    double steps = 0;
    double width() const { return count ? steps / count : 0; }
};

void measureLine(const std::vector<int> &line, Edges &edges)
{
    constexpr int Trace = 3, Strong = 85;
    size_t i = 1;
    while (i + 2 < line.size()) {
        const int dir = line[i + 1] - line[i];
        // An edge starts where the line was flat and ends where it is flat again: the rims of thin
        // lines and the insides of shading are no edges between two colours.
        if (std::abs(dir) <= Trace || std::abs(line[i] - line[i - 1]) > Trace) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j + 1 < line.size()) {
            const int next = line[j + 1] - line[j];
            if (std::abs(next) <= Trace || (next > 0) != (dir > 0))
                break;
            ++j;
        }
        const bool flatAfter = j + 1 < line.size() && std::abs(line[j + 1] - line[j]) <= Trace;
        const int rise = line[j] - line[i];
        if (flatAfter && std::abs(rise) >= Strong) {
            // The width is the steps from the last pixel below 10 % of the rise to the first above 90 %.
            size_t from = i, to = j;
            for (size_t k = i; k <= j; ++k) {
                const double part = double(line[k] - line[i]) / rise;
                if (part <= 0.1)
                    from = k;
                if (part >= 0.9) {
                    to = k;
                    break;
                }
            }
            ++edges.count;
            edges.steps += double(to - from);
        }
        i = j;
    }
}

/// The mean width of the strong edges inside area of image, in device pixels.
double edgeWidth(const QImage &image, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    Edges edges;
    std::vector<int> line;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        line.clear();
        for (int x = area.left(); x <= area.right(); ++x)
            line.push_back(brightness(image.pixel(x, y)));
        measureLine(line, edges);
    }
    for (int x = area.left(); x <= area.right(); ++x) {
        line.clear();
        for (int y = area.top(); y <= area.bottom(); ++y)
            line.push_back(brightness(image.pixel(x, y)));
        measureLine(line, edges);
    }
    return edges.width();
}

/// The 100 % picture blown up to ratio, as a screen shows a picture that exists at one size only.
QImage blownUp(const QString &path, qreal ratio)
{
    const QImage one = QImage(path).convertToFormat(QImage::Format_RGB32);
    return one.scaled((QSizeF(one.size()) * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

/// An image of a picture on a white ground, as it is shown (transparent pictures).
QImage onWhite(const QPixmap &pixmap)
{
    QImage image(pixmap.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QPixmap plain = pixmap;
    plain.setDevicePixelRatio(1);
    painter.drawPixmap(0, 0, plain);
    return image;
}

QRect deviceRect(const QWidget *widget, const QWidget *ancestor)
{
    const QRect logical(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
    return QRect((QPointF(logical.topLeft()) * Scale).toPoint(), (QSizeF(logical.size()) * Scale).toSize());
}

} // namespace

class SharpnessTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shownPicturesAsSharpAsText_data();
    void shownPicturesAsSharpAsText();
    void picturesForEveryScale_data();
    void picturesForEveryScale();
    void glyphsForEveryScale_data();
    void glyphsForEveryScale();
};

void SharpnessTest::initTestCase()
{
    QCOMPARE(qApp->devicePixelRatio(), Scale);
}

void SharpnessTest::shownPicturesAsSharpAsText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("shown"); ///< the part of the control the picture covers, in its units
    QTest::newRow("reel 1") << "Reel1" << ":/pictures/reel1.png" << QRect(0, 0, 105, 94);
    QTest::newRow("reel 3") << "Reel3" << ":/pictures/reel1.png" << QRect(0, 0, 105, 94);
    // Lamps 1 (at 104, 64) and 2 (at 112, 88) in the ring, which starts at 104, 16.
    QTest::newRow("lamp 1, lit") << "Lamps" << ":/pictures/lamp_red_lit.png" << QRect(0, 48, 17, 16);
    QTest::newRow("lamp 2, dark") << "Lamps" << ":/pictures/lamp_green_dark.png" << QRect(8, 72, 17, 16);
    QTest::newRow("champion") << "Image19" << ":/pictures/champion.png" << QRect(0, 0, 160, 181);
}

void SharpnessTest::shownPicturesAsSharpAsText()
{
    QFETCH(QString, control);
    QFETCH(QString, picture);
    QFETCH(QRect, shown);
    GameFixture game;
    game.start();
    TGlForm &form = game.form();
    steps::createPlayer(game);
    // The champion panel shows the champion's picture (and covers reels 2 and 3).
    if (control == QLatin1String("Image19"))
        QTest::mouseClick(form.ui().RekBitBtn, Qt::LeftButton);
    QWidget *client = form.centralWidget();
    QWidget *widget = form.FindComponent(control);
    QVERIFY(widget && widget->isVisible());

    const QImage screen = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.devicePixelRatio(), Scale);
    const QRect place = deviceRect(widget, client);
    const QRect area(place.topLeft() + (QPointF(shown.topLeft()) * Scale).toPoint(),
                     (QSizeF(shown.size()) * Scale).toSize());
    const double pictureEdge = edgeWidth(screen, area);
    // The title sign's white letters on black, drawn by the same screen.
    const double textEdge = edgeWidth(screen, deviceRect(form.ui().Label2, client));
    const QImage one = blownUp(picture, Scale);
    const double blownEdge = edgeWidth(one, QRect(QPoint(0, 0), area.size()).intersected(one.rect()));
    qInfo("%s: edges %.2f device pixels wide, text %.2f, the 100 %% picture blown up %.2f", qPrintable(control),
          pictureEdge, textEdge, blownEdge);
    QVERIFY2(pictureEdge > 0 && textEdge > 0, "no edges found");
    QVERIFY2(pictureEdge <= textEdge + TextSlack, "the picture is softer than the text");
    QVERIFY2(pictureEdge <= Crisp, "the picture's edges are not crisp");
    QVERIFY2(blownEdge >= BlownFactor * pictureEdge, "no sharper than the 100 % picture blown up");
}

void SharpnessTest::picturesForEveryScale_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<qreal>("ratio");
    for (const char *name : {"reel1", "reel2", "reel3", "reel4", "reel5", "reel6", "champion", "lamp_red_lit", "lamp_yellow_dark"}) {
        for (qreal ratio : {1.25, 1.5, 2.0, 3.0}) {
            QTest::addRow("%s at %d %%", name, qRound(ratio * 100))
                << QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)) << ratio;
        }
    }
}

void SharpnessTest::picturesForEveryScale()
{
    QFETCH(QString, picture);
    QFETCH(qreal, ratio);
    const QPixmap chosen = pictures::forRatio(picture, ratio);
    const QSize one = QPixmap(picture).size();
    // It covers exactly the place of the 100 % picture, with the screen's device pixels.
    QCOMPARE(chosen.devicePixelRatio(), ratio);
    QCOMPARE(chosen.size(), (QSizeF(one) * ratio).toSize());
    const double chosenEdge = edgeWidth(chosen.toImage().convertToFormat(QImage::Format_RGB32));
    const double blownEdge = edgeWidth(blownUp(picture, ratio));
    qInfo("edges %.2f device pixels wide, the 100 %% picture blown up %.2f", chosenEdge, blownEdge);
    QVERIFY(chosenEdge > 0);
    const bool drawnAt = ratio == 2.0 || ratio == 3.0;
    QVERIFY2(chosenEdge <= (drawnAt ? Crisp : CrispBetween), "the picture's edges are not crisp");
    QVERIFY2(chosenEdge < blownEdge, "no sharper than the 100 % picture blown up");
    if (drawnAt)
        QVERIFY2(blownEdge >= BlownFactor * chosenEdge, "no sharper than the 100 % picture blown up");
}

void SharpnessTest::glyphsForEveryScale_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("glyph"); ///< where the glyph lies in its picture
    QTest::newRow("OK") << "SetzOkBtn" << ":/pictures/check.png" << QRect(0, 0, 16, 16);
    QTest::newRow("door") << "BitBtn1" << ":/pictures/door.png" << QRect(0, 0, 16, 16);
}

void SharpnessTest::glyphsForEveryScale()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    QFETCH(QRect, glyph);
    GameFixture game;
    game.start();
    const QIcon icon = game.form().component<QPushButton>(button)->icon();
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        const QPixmap drawn = icon.pixmap(glyph.size(), ratio);
        QCOMPARE(drawn.size(), (QSizeF(glyph.size()) * ratio).toSize());
        if (ratio == 1.0) {
            // At 100 % the glyph is the picture itself, pixel for pixel.
            QCOMPARE(onWhite(drawn), onWhite(QPixmap(picture).copy(glyph)));
            continue;
        }
        const QImage one = onWhite(QPixmap(picture).copy(glyph));
        const QImage blown = one.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double drawnEdge = edgeWidth(onWhite(drawn)), blownEdge = edgeWidth(blown);
        qInfo("at %.0f %%: edges %.2f device pixels wide, blown up %.2f", ratio * 100, drawnEdge, blownEdge);
        QVERIFY2(drawnEdge <= Crisp, "the glyph's edges are not crisp");
        QVERIFY2(drawnEdge < blownEdge, "no sharper than the 100 % glyph blown up");
    }
}

int main(int argc, char *argv[])
{
    // After the tests' own environment (headless), before the application reads it.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    QApplication app(argc, argv);
    SharpnessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharpness.moc"
