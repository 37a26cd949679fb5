// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws every picture the game shows, with Qt's painter only, so the artwork
// can be rebuilt from source. Run through assets/make_pictures.sh.
//
// The output is deterministic: no clock, no unseeded randomness, and the
// small flat glyphs are set pixel by pixel so antialiasing cannot creep in.
//
// The pictures shown on screen are drawn three times: at their size (name.png) and at twice and
// three times it (name@2x.png, name@3x.png) for high-density screens, where the game picks the one
// that fits the screen's scale instead of blowing up the small one. Every drawing is given in the
// pictures' own units; the canvas, the painter and the pixel helpers scale them.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Draws each picture from shapes in code and writes it as a PNG file into one folder. main sets
// this folder once and then runs the drawing functions at scale 1, 2 and 3. Both globals are
// shared state: canvas, begin and the pixel helpers read g_scale to turn units into pixels, while
// save and reload use it to check sizes and build file names. A drawing must therefore start and
// finish under one scale. The desktop icons and the cheque come last, with the scale back at 1.
QString g_outDir;
// Device pixels per picture unit of the pictures being drawn: 1, 2 or 3.
int g_scale = 1;

// Ends the run by exception: main catches it, prints the text and returns 1. Files written before
// the failure stay in the folder, so a failed run can leave new and old pictures side by side.
[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

/// The file of a picture at the current scale: "reel1.png", "reel1@2x.png".
QString scaledName(const char *name)
{
    QString file = QString::fromLatin1(name);
    if (g_scale != 1)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(g_scale));
    return file;
}

/// A blank picture of w x h units at the current scale.
QImage canvas(int w, int h, QImage::Format format)
{
    // QImage leaves the new pixels uninitialised, so callers fill the picture before they paint on
    // it.
    return QImage(w * g_scale, h * g_scale, format);
}

// The size w x h is given in units again, as a check on the drawing: a 105 x 94 reel picture must
// arrive as 315 x 282 pixels at scale 3. An existing file of the same name is replaced.
void save(const QImage &img, const char *name, int w, int h)
{
    if (img.width() != w * g_scale || img.height() != h * g_scale)
        fail(std::string(name) + ": drawn at the wrong size");
    const QString path = QDir(g_outDir).filePath(scaledName(name));
    // QImage reports a failed write only through its return value, for example when the folder is
    // not there, so it is turned into an exception here.
    if (!img.save(path, "PNG"))
        fail("cannot write " + path.toStdString());
}

// Reads a picture back from disk, so that a check sees what was really stored and not what was
// painted in memory. The name is built from the current scale, so it finds the file only while
// g_scale is what it was when save wrote it.
QImage reload(const char *name)
{
    QImage img(QDir(g_outDir).filePath(scaledName(name)));
    // A missing file and one that cannot be decoded both give a null image.
    if (img.isNull())
        fail(std::string("cannot read back ") + name);
    return img;
}

// Small fixed-seed generator: confetti and sprinkles land in the same place every run.
struct Lcg {
    // The whole state of the generator. The numbers depend on the seed and on how many were taken
    // before, so one more call in the middle of a drawing changes everything placed after it.
    std::uint32_t s;
    explicit Lcg(std::uint32_t seed) : s(seed) {}
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps at 32 bits, which is the modulus this generator relies on.
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after very short cycles, so the lowest eight are
        // dropped. That matters because callers take the result modulo 3, 4 or 8.
        return s >> 8;
    }
    // Sixteen bits divided by 65536 give 0 up to 65535/65536, so 1.0 is never reached.
    double unit() { return double(next() & 0xFFFF) / 65536.0; }
    // Takes one number from the sequence. The result starts at a and stays just short of b:
    // range(0, 180) ends near 179.997.
    double range(double a, double b) { return a + (b - a) * unit(); }
};

// ---------------------------------------------------------------------------
// Flat pixel drawing for the 16-colour glyphs.

namespace vga {
// qRgb sets the alpha byte to 255, so these values can be compared directly with what
// QImage::pixel returns for an opaque pixel. The shade functions for lamps and door depend on that
// exact match.
const QRgb black = qRgb(0, 0, 0);
const QRgb maroon = qRgb(128, 0, 0);
const QRgb green = qRgb(0, 128, 0);
const QRgb olive = qRgb(128, 128, 0);
const QRgb navy = qRgb(0, 0, 128);
const QRgb purple = qRgb(128, 0, 128);
const QRgb teal = qRgb(0, 128, 128);
const QRgb silver = qRgb(192, 192, 192);
const QRgb grey = qRgb(128, 128, 128);
const QRgb red = qRgb(255, 0, 0);
const QRgb lime = qRgb(0, 255, 0);
const QRgb yellow = qRgb(255, 255, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb fuchsia = qRgb(255, 0, 255);
const QRgb aqua = qRgb(0, 255, 255);
const QRgb white = qRgb(255, 255, 255);
} // namespace vga

using Inside = std::function<bool(double x, double y)>;

// Sets every pixel of `area` (in picture units) whose centre lies inside the shape.
void fillWhere(QImage &img, QRect area, const Inside &inside, QRgb c)
{
    const int s = g_scale;
    // Scales the area to pixels and cuts it to the image, so setPixel is not called outside the
    // picture. QRect's right and bottom are the last pixels inside, hence the <= in the loops
    // below.
    area = QRect(area.topLeft() * s, area.size() * s).intersected(img.rect());
    // Each pixel is tested at its centre, converted back to units: pixel 5 is tested at 5.5 at
    // scale 1 and at 2.75 at scale 2. The answer is a plain yes or no, so curves get finer at
    // higher scales but no mixed edge colours appear.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (inside((x + 0.5) / s, (y + 0.5) / s))
                img.setPixel(x, y, c);
}

// The returned function keeps copies of the numbers, because it is called after disc has returned.
// A point exactly on the circle counts as inside.
Inside disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// Divides the distance by each radius, which turns the oval into a unit circle. Neither radius may
// be zero.
Inside oval(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
}

// Fills the units from x0, y0 to x1, y1, both included.
void box(QImage &img, int x0, int y0, int x1, int y1, QRgb c)
{
    // The end unit is included, so the pixel loop runs to (x1 + 1) * s: units 11 to 12 at scale 2
    // are pixels 22 to 25. Pixels outside the image are skipped, so a box may hang over the edge.
    const int s = g_scale;
    for (int y = y0 * s; y < (y1 + 1) * s; ++y)
        for (int x = x0 * s; x < (x1 + 1) * s; ++x)
            if (img.rect().contains(x, y))
                img.setPixel(x, y, c);
}

// One unit.
void dot(QImage &img, int x, int y, QRgb c)
{
    // One unit is a square of g_scale x g_scale pixels, nine pixels at scale 3.
    box(img, x, y, x, y, c);
}

// Copies a glyph as its greyed, disabled look; `shade` maps each colour.
void greyCopy(QImage &img, QRect from, QPoint to, const std::function<QRgb(QRgb)> &shade)
{
    // Source and target are in the same image and nothing is clipped here, so both areas must lie
    // inside it. They must not overlap either, or pixels already shaded could be read again as
    // source. Copying pixel by pixel at the scaled size keeps the finer curves of the larger
    // pictures.
    const int s = g_scale;
    for (int y = 0; y < from.height() * s; ++y)
        for (int x = 0; x < from.width() * s; ++x)
            img.setPixel(to.x() * s + x, to.y() * s + y, shade(img.pixel(from.x() * s + x, from.y() * s + y)));
}

// ---------------------------------------------------------------------------
// Cartoon helpers for the antialiased pictures.

QColor ink() { return QColor(35, 22, 18); }

// The width is in picture units, because the painter's scale applies to pens too. Round caps and
// joins keep the ends and corners of open strokes soft.
QPen inkPen(double w)
{
    QPen p(ink());
    p.setWidthF(w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

QPen colourPen(QColor c, double w)
{
    QPen p(c);
    p.setWidthF(w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Has to be called once for every new QPainter on a scaled canvas, since a painter starts with no
// transform and no antialiasing. Calling it twice on one painter would apply the scale twice.
void begin(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // This multiplies the current transform, so later translate and rotate calls still work in
    // units. A later setTransform would throw the scale away.
    if (g_scale != 1)
        p.scale(g_scale, g_scale);
}

// Leaves its pen and brush set on the painter. Code that draws its own shape after a blob has to
// choose both again, or deliberately go on with what the blob left.
void blob(QPainter &p, QPointF c, double rx, double ry, const QBrush &fill, const QPen &pen)
{
    p.setPen(pen);
    p.setBrush(fill);
    p.drawEllipse(c, rx, ry);
}

// The focal point sits up and to the left of the centre, so every shaded ball seems lit from the
// same side. For the yellow face, centre (16, 16) and radius 15, it is at (10.75, 10). The
// gradient uses the painter's coordinates, so c has to match the shape that is filled with it.
QRadialGradient shine(QPointF c, double r, QColor light, QColor dark)
{
    QRadialGradient g(c, r, QPointF(c.x() - r * 0.35, c.y() - r * 0.4));
    g.setColorAt(0.0, light);
    g.setColorAt(1.0, dark);
    return g;
}

// A round cartoon eye: white, outlined, pupil looking toward `look`.
void eye(QPainter &p, QPointF c, double rx, double ry, QPointF look = {0.6, 0.6}, double pw = 1.4)
{
    blob(p, c, rx, ry, Qt::white, inkPen(pw));
    // The pupil is sized from the smaller radius, so it fits narrow eyes as well.
    const double pr = std::min(rx, ry) * 0.55;
    // look is a direction with parts from -1 to 1, where positive y looks down. The pupil moves by
    // at most 60 percent of the room left beside it, so it stays on the white. With radii 5.5 and
    // 6.5 and look {0.4, 0.3}, pr is 3.025 and the shift is about 0.59 right and 0.63 down.
    const QPointF pc(c.x() + look.x() * (rx - pr) * 0.6, c.y() + look.y() * (ry - pr) * 0.6);
    blob(p, pc, pr, pr * 1.1, ink(), Qt::NoPen);
    // The glint is placed from the pupil's centre, not the eye's, so it moves along with the gaze.
    blob(p, QPointF(pc.x() - pr * 0.35, pc.y() - pr * 0.4), pr * 0.35, pr * 0.35, Qt::white, Qt::NoPen);
}

// A wide open grin: flat-ish top, round bottom, tongue at the bottom.
void grin(QPainter &p, QPointF left, QPointF right, double depth, double pw, bool teeth = false)
{
    // The mouth is painted in layers: dark filling first, then tongue and teeth clipped to the
    // mouth, then the outline. The outline has to come last to cover the cut edges of the other
    // two.
    QPainterPath mouth;
    mouth.moveTo(left);
    const QPointF mid((left.x() + right.x()) / 2, (left.y() + right.y()) / 2);
    mouth.quadTo(QPointF(mid.x(), mid.y() + depth * 0.18), right);
    // A cubic with both control points 1.2 * depth below the corners sinks to 0.9 * depth at its
    // middle. A grin of depth 10 is therefore 9 units deep when its corners are level.
    mouth.cubicTo(QPointF(right.x() - 1, right.y() + depth * 1.2), QPointF(left.x() + 1, left.y() + depth * 1.2), left);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 10, 30));
    p.drawPath(mouth);
    // Saved so that restore removes the clip again. Without that, the outline would lose its outer
    // half and later shapes would be cut to the mouth.
    p.save();
    p.setClipPath(mouth);
    const double w = right.x() - left.x();
    // The tongue's centre is near the mouth's lowest point, so the clip removes its lower part and
    // only a rounded top shows, from about 0.53 * depth downwards.
    blob(p, QPointF(mid.x(), mid.y() + depth * 0.95), w * 0.28, depth * 0.42, QColor(255, 105, 125), Qt::NoPen);
    if (teeth) {
        // Only the brush is set, because the tongue's blob has left the painter without a pen. The
        // white bar starts two units above the higher corner so that no gap shows along the curved
        // upper lip, and the clip removes the surplus.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(left.x(), std::min(left.y(), right.y()) - 2, w, depth * 0.28 + 2));
    }
    p.restore();
    p.setPen(inkPen(pw));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
}

// depth is the distance to the curve's control point, and the line itself sinks only half as far:
// the info icon's 8.5 gives a smile 4.25 units deep. A negative depth would turn it into a frown.
void smileLine(QPainter &p, QPointF left, QPointF right, double depth, double pw)
{
    QPainterPath s;
    s.moveTo(left);
    s.quadTo(QPointF((left.x() + right.x()) / 2, (left.y() + right.y()) / 2 + depth), right);
    p.setPen(inkPen(pw));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
}

// The default pink is translucent, so the shading of the face shows through the cheeks.
void cheeks(QPainter &p, QPointF a, QPointF b, double r, QColor pink = QColor(255, 110, 130, 110))
{
    blob(p, a, r, r * 0.7, pink, Qt::NoPen);
    blob(p, b, r, r * 0.7, pink, Qt::NoPen);
}

// Walks round the centre through points * 2 corners, alternating between the outer and the inner
// radius. turn is in radians and rotates the star clockwise on screen, as y grows downwards.
QPainterPath star(QPointF c, double outer, double inner, int points = 5, double turn = 0)
{
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // Starting at minus a quarter turn puts the first tip straight up. Five points give steps
        // of 36 degrees, four points steps of 45.
        const double a = turn - M_PI / 2 + i * M_PI / points;
        const double r = (i % 2) ? inner : outer;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// The tip lies s below c and the notch 0.45 * s above it; the second curve mirrors the first. A
// heart of size 6 at (11, 13) has its tip at (11, 19) and its notch at (11, 10.3).
QPainterPath heart(QPointF c, double s)
{
    QPainterPath h;
    h.moveTo(c.x(), c.y() + s);
    h.cubicTo(c.x() - s * 1.6, c.y() - s * 0.1, c.x() - s * 0.7, c.y() - s * 1.25, c.x(), c.y() - s * 0.45);
    h.cubicTo(c.x() + s * 0.7, c.y() - s * 1.25, c.x() + s * 1.6, c.y() - s * 0.1, c.x(), c.y() + s);
    h.closeSubpath();
    return h;
}

// count is the number of attempts: pieces whose centre falls where keepOut says yes are left out
// and not replaced. Only the centre is tested, so a piece can still reach a little into the kept
// area.
void confetti(QPainter &p, QRectF area, int count, std::uint32_t seed, double size, const std::function<bool(QPointF)> &keepOut = {})
{
    static const QColor colours[] = {QColor(255, 70, 70),  QColor(255, 210, 40), QColor(80, 200, 90),
                                     QColor(70, 150, 255), QColor(255, 120, 220), QColor(255, 150, 40),
                                     QColor(160, 110, 255), QColor(60, 220, 220)};
    Lcg rng(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rng.range(area.left(), area.right()), rng.range(area.top(), area.bottom()));
        const double angle = rng.range(0, 180);
        // The divisor has to match the number of entries in colours.
        const QColor col = colours[rng.next() % 8];
        const bool round = rng.next() % 3 == 0;
        // Tested only after position, angle, colour and shape have been taken from the generator.
        // A rejected piece uses up the same five numbers as a painted one, so changing keepOut
        // does not move the pieces that remain.
        if (keepOut && keepOut(c))
            continue;
        p.save();
        // Moving first and rotating second turns each piece about its own centre. The restore at
        // the end of the loop undoes both before the next piece.
        p.translate(c);
        p.rotate(angle);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        if (round)
            p.drawEllipse(QPointF(0, 0), size * 0.45, size * 0.45);
        else
            p.drawRect(QRectF(-size / 2, -size / 4, size, size / 2));
        p.restore();
    }
}

// ---------------------------------------------------------------------------
// Icons

void drawProgramIcon()
{
    using namespace vga;
    QImage img = canvas(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QRect all(0, 0, 32, 32);

    // Face, outlined.
    fillWhere(img, all, disc(16, 20.5, 10.6), black);
    // Painted over the black disc, whose radius is one unit larger, so a black ring of one unit is
    // left as the outline.
    fillWhere(img, all, disc(16, 20.5, 9.6), yellow);
    // Eyes with a glint.
    box(img, 11, 15, 12, 17, black);
    box(img, 19, 15, 20, 17, black);
    dot(img, 11, 15, white);
    dot(img, 19, 15, white);
    // Rosy cheeks.
    box(img, 8, 20, 9, 20, red);
    box(img, 22, 20, 23, 20, red);
    // Open smile: lower half of an oval, tongue at the bottom.
    auto lowerHalf = [](Inside shape, double cut) {
        // The shape is taken by value because the returned function keeps it after lowerHalf has
        // returned.
        return [=](double x, double y) { return y >= cut && shape(x, y); };
    };
    fillWhere(img, all, lowerHalf(oval(16, 21.5, 6.6, 6.0), 21.5), black);
    // The inner oval is 1.2 units smaller all round and its cut lies one unit lower, at 22.5
    // instead of 21.5. That leaves the black of the outer shape as lips on every side, the
    // straight upper one included.
    fillWhere(img, all, lowerHalf(oval(16, 21.5, 5.4, 4.8), 22.5), maroon);
    // The tongue's oval reaches down to 29.2, but the mouth's inside ends at 26.3. Asking for both
    // shapes keeps the red within the mouth.
    fillWhere(img, all, [&](double x, double y) { return oval(16, 21.5, 5.4, 4.8)(x, y) && oval(16, 27, 3.4, 2.2)(x, y); },
              red);

    // Top hat: crown with a red band, then the brim over the forehead.
    box(img, 8, 0, 23, 10, black);
    // Each coloured box is one unit smaller than the black one under it, which leaves the outline.
    // The hat is painted after the face because it has to cover the top of it.
    box(img, 9, 1, 22, 10, blue);
    box(img, 20, 1, 22, 10, navy);
    box(img, 10, 2, 10, 6, aqua);
    box(img, 9, 7, 22, 8, red);
    box(img, 3, 10, 28, 13, black);
    box(img, 4, 11, 27, 12, blue);
    box(img, 24, 11, 27, 12, navy);
    save(img, "program.png", 32, 32);
}

// The same face and hat drawn smooth for the desktop's icon sizes, in the 32-unit grid of the
// pixel drawing above so both read alike: the 32 px icon is the pixel drawing itself.
void drawProgramIconAt(int size)
{
    // size is in pixels and the image is made without canvas, so this works only while g_scale is
    // 1. At any other scale save would expect a larger image and fail.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    begin(p);
    // Maps the 32-unit grid onto the icon: one unit is half a pixel at size 16 and eight pixels at
    // size 256.
    p.scale(size / 32.0, size / 32.0);
    const QColor black(vga::black), yellow(vga::yellow), blue(vga::blue), navy(vga::navy), red(vga::red),
        maroon(vga::maroon), aqua(vga::aqua), white(vga::white);
    const double outline = 1.0;

    // Face, outlined, with eyes, glints and rosy cheeks.
    blob(p, {16, 20.5}, 10.1, 10.1, yellow, QPen(black, outline));
    p.setPen(Qt::NoPen);
    p.setBrush(black);
    p.drawRoundedRect(QRectF(11, 15, 2, 3), 0.8, 0.8);
    p.drawRoundedRect(QRectF(19, 15, 2, 3), 0.8, 0.8);
    p.setBrush(white);
    p.drawEllipse(QPointF(11.6, 15.6), 0.45, 0.45);
    p.drawEllipse(QPointF(19.6, 15.6), 0.45, 0.45);
    p.setBrush(QColor(255, 0, 0, 200));
    p.drawEllipse(QPointF(9, 20.5), 1.2, 0.7);
    p.drawEllipse(QPointF(23, 20.5), 1.2, 0.7);
    // Open smile: the lower half of an oval, a tongue at the bottom.
    QPainterPath mouth;
    mouth.moveTo(9.4, 21.5);
    // Qt measures these angles anticlockwise from three o'clock. Starting at 180 and sweeping 180
    // runs from the left end through the bottom to the right end, and the starting point is the
    // same (9.4, 21.5) as in the moveTo.
    mouth.arcTo(QRectF(9.4, 15.5, 13.2, 12.0), 180, 180);
    mouth.closeSubpath();
    p.setPen(QPen(black, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(maroon);
    p.drawPath(mouth);
    p.save();
    p.setClipPath(mouth);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(16, 27.2), 3.4, 2.2);
    p.restore();

    // Top hat: crown with a red band and a highlight, then the brim over the forehead.
    p.setPen(QPen(black, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(blue);
    // The half-unit coordinates put the middle of the one-unit outline on whole grid squares: the
    // left edge at 8.5 covers 8 to 9, the column that is black in the pixel drawing.
    p.drawRect(QRectF(8.5, 0.5, 15, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRect(QRectF(20, 1, 3, 9.5));
    p.setBrush(aqua);
    p.drawRect(QRectF(10, 2, 1, 5));
    p.setBrush(red);
    p.drawRect(QRectF(9, 7, 14, 2));
    p.setPen(QPen(black, outline, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(blue);
    p.drawRect(QRectF(3.5, 10.5, 25, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRect(QRectF(24, 11, 4, 2));
    p.end();

    const std::string name = "icons/zandavo-" + std::to_string(size) + ".png";
    save(img, name.c_str(), size, size);
}

void drawProgramIcons()
{
    // QImage::save does not create folders, so this one has to exist before the first icon is
    // written.
    QDir(g_outDir).mkpath(QStringLiteral("icons"));
    // 32 is missing from the list because that size is copied from the pixel drawing below.
    for (int size : {16, 24, 48, 64, 128, 256})
        drawProgramIconAt(size);
    // Needs program.png from drawProgramIcon, already written in this folder at scale 1, and
    // g_scale back at 1 so that reload looks for that name and not for an @2x or @3x file.
    QImage pixels = reload("program.png");
    save(pixels, "icons/zandavo-32.png", 32, 32);
}

// The common base of the main icon and the info icon; each opens its own painter on the result and
// so calls begin again. The radius 14.6 plus half the pen makes 15.2, which stays within the 16
// units from centre to edge.
QImage yellowFace()
{
    QImage img = canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    begin(p);
    blob(p, QPointF(16, 16), 14.6, 14.6, shine(QPointF(16, 16), 15, QColor(255, 246, 120), QColor(250, 190, 0)),
         colourPen(QColor(130, 80, 0), 1.2));
    return img;
}

void drawMainIcon()
{
    QImage img = yellowFace();
    QPainter p(&img);
    begin(p);
    // Eyes squeezed shut with laughter.
    QPainterPath eyes;
    // Each moveTo starts a new piece within the same path, so both eyes are stroked in one go and
    // no line joins them.
    eyes.moveTo(7.5, 12.5);
    eyes.quadTo(10.5, 7.0, 13.5, 12.5);
    eyes.moveTo(18.5, 12.5);
    eyes.quadTo(21.5, 7.0, 24.5, 12.5);
    p.setPen(inkPen(1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eyes);
    // Tears of joy.
    for (double x : {5.2, 26.8}) {
        QPainterPath tear;
        tear.moveTo(x, 12.0);
        tear.cubicTo(x + 2.2, 15.5, x + 1.2, 17.2, x, 17.2);
        tear.cubicTo(x - 1.2, 17.2, x - 2.2, 15.5, x, 12.0);
        p.setPen(colourPen(QColor(30, 90, 200), 0.7));
        p.setBrush(QColor(120, 200, 255));
        p.drawPath(tear);
    }
    grin(p, QPointF(7, 17), QPointF(25, 17), 10, 1.3, true);
    p.end();
    save(img, "glform.png", 32, 32);
}

void drawInfoIcon()
{
    QImage img = yellowFace();
    QPainter p(&img);
    begin(p);
    for (double x : {11.2, 20.8}) {
        blob(p, QPointF(x, 12.5), 1.8, 2.7, ink(), Qt::NoPen);
        blob(p, QPointF(x - 0.5, 11.5), 0.7, 0.7, Qt::white, Qt::NoPen);
    }
    cheeks(p, QPointF(7.5, 18), QPointF(24.5, 18), 3.0);
    smileLine(p, QPointF(8.5, 19.0), QPointF(23.5, 19.0), 8.5, 1.8);
    p.end();
    save(img, "infoform.png", 32, 32);
}

// ---------------------------------------------------------------------------
// Lamps: a round lamp in a sunken rim on a coloured square, 16-colour flat.

struct LampKind {
    // Becomes the middle of the file name: red gives lamp_red_lit.png and lamp_red_dark.png.
    const char *name;
    // Fills the whole background, and is also the colour by which the disabled copy recognises the
    // background. It must therefore differ from the colours of the lamp itself.
    QRgb square;
    // Colour of the lamp's centre when lit, and of the four dots on its rim.
    QRgb bright;
    // Colour of the centre when dark.
    QRgb dim;
};

void drawLamp(const LampKind &k, bool lit)
{
    using namespace vga;
    // The picture holds two 16 x 16 glyphs side by side, the normal lamp on the left and its
    // disabled copy on the right. RGB32 has no alpha channel, which the check on the stored file
    // insists on.
    QImage img = canvas(32, 16, QImage::Format_RGB32);
    img.fill(k.square);
    const QRect left(0, 0, 16, 16);
    // 8.0 is the corner where the four middle units meet, so the discs come out symmetrical in the
    // 16-unit square.
    const double c = 8.0;
    const QRgb centre = lit ? k.bright : k.dim;

    // Sunken bevel: grey above-left, white below-right, then a black ring.
    fillWhere(img, left, [&](double x, double y) { return disc(c, c, 7.3)(x, y) && (x - c) + (y - c) < 0; }, grey);
    fillWhere(img, left, [&](double x, double y) { return disc(c, c, 7.3)(x, y) && (x - c) + (y - c) >= 0; }, white);
    // The discs shrink from 7.3 to 6.1 to 4.6 and each covers the middle of the one before. What
    // stays visible is a bevel of 1.2 units and a black ring of 1.5, so the order cannot be
    // changed.
    fillWhere(img, left, disc(c, c, 6.1), black);
    fillWhere(img, left, disc(c, c, 4.6), centre);
    if (lit) {
        // Light catching the bevel on the diagonals, and a glint.
        for (QPoint d : {QPoint(3, 3), QPoint(12, 3), QPoint(3, 12), QPoint(12, 12)})
            dot(img, d.x(), d.y(), k.bright);
        // The glint stays clear of unit (8, 8), the one checked at the end.
        dot(img, 6, 6, white);
    }
    // Disabled copy: same shape, no colour, no lit state.
    greyCopy(img, left, QPoint(16, 0), [&](QRgb px) -> QRgb {
        // The square is recognised first and becomes grey; outline and bevel keep their colours.
        // Whatever is left falls through to silver, so a bright and a dim centre look the same
        // when disabled.
        if (px == k.square)
            return grey;
        if (px == black || px == grey || px == white)
            return px;
        return silver;
    });

    const std::string file = std::string("lamp_") + k.name + (lit ? "_lit.png" : "_dark.png");
    save(img, file.c_str(), 32, 16);

    // The game reads the lamp's state from this pixel, so it has to be exact.
    const QImage back = reload(file.c_str());
    if (back.hasAlphaChannel())
        fail(file + ": lamps must be opaque");
    // The position is in units, so pixel (24, 24) is read at scale 3. The mask drops the alpha
    // byte and compares only red, green and blue.
    if ((back.pixel(8 * g_scale, 8 * g_scale) & 0xFFFFFF) != (centre & 0xFFFFFF))
        fail(file + ": pixel (8,8) is not the lamp's centre colour");
}

// ---------------------------------------------------------------------------
// Door and check-mark glyphs

void drawDoor()
{
    using namespace vga;
    QImage img = canvas(32, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Yellow frame round a dark doorway.
    box(img, 4, 0, 15, 15, black);
    // Runs down to row 15 like the black box under it, so the frame has an outline on the left,
    // right and top but none at the bottom, where the door stands on the floor.
    box(img, 5, 1, 14, 15, yellow);
    box(img, 7, 3, 12, 15, black);
    // The door, hinged at the doorway's left edge and swung out toward us:
    // its free edge is nearer, so it looks taller.
    for (int x = 1; x <= 6; ++x) {
        // Integer division turns the slope into steps: columns 1 to 6 start at rows 1, 1, 1, 2, 2
        // and 3. The left column is the tallest because it is the free edge.
        const int top = 1 + (x - 1) * 2 / 5;
        box(img, x, top, x, 15, maroon);
        dot(img, x, top, black);
    }
    box(img, 0, 1, 0, 15, black);
    box(img, 1, 2, 1, 14, red); // lit edge
    box(img, 3, 8, 3, 9, yellow); // knob
    box(img, 1, 15, 6, 15, black);

    greyCopy(img, QRect(0, 0, 16, 16), QPoint(16, 0), [](QRgb c) -> QRgb {
        // Transparent pixels are passed on unchanged, so the disabled door keeps a see-through
        // background. The drawing has only four colours; yellow, red and maroon are handled by
        // name, and black falls through to grey.
        if (qAlpha(c) == 0)
            return c;
        if (c == vga::yellow || c == vga::red)
            return vga::white;
        if (c == vga::maroon)
            return vga::silver;
        return vga::grey;
    });
    // As with the lamps, one file carries the normal glyph on the left and the disabled one on the
    // right.
    save(img, "door.png", 32, 16);
}

QImage checkGlyph(QColor body, QColor edge, QColor underlay)
{
    QImage img = canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    begin(p);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.2, 12.3);
    tick.lineTo(13.5, 3.2);
    // A default QColor is invalid and means no underlay. The disabled mark passes white, which is
    // drawn first and one unit down and to the right, giving it an engraved look.
    if (underlay.isValid()) {
        p.setPen(colourPen(underlay, 3.0));
        p.drawPath(tick.translated(1, 1));
    }
    // The wide edge stroke goes under the narrow body stroke: 3.4 and 1.6 leave an edge of 0.9 on
    // each side.
    p.setPen(colourPen(edge, 3.4));
    p.drawPath(tick);
    p.setPen(colourPen(body, 1.6));
    p.drawPath(tick);
    return img;
}

void drawChecks()
{
    save(checkGlyph(QColor(40, 200, 40), QColor(0, 100, 0), QColor()), "check.png", 16, 16);
    save(checkGlyph(QColor(160, 160, 160), QColor(128, 128, 128), QColor(255, 255, 255)), "check_disabled.png", 16, 16);
}

// ---------------------------------------------------------------------------
// Reel portraits, 105x94

QImage reelCanvas(QColor bg)
{
    QImage img = canvas(105, 94, QImage::Format_RGB32);
    img.fill(bg);
    return img;
}

// "Herzlichen": a kid in a striped party hat among hearts.
void drawReelPartyKid()
{
    QImage img = reelCanvas(QColor(255, 196, 222));
    QPainter p(&img);
    begin(p);
    const QPointF hearts[] = {{11, 13}, {92, 16}, {10, 80}, {95, 80}, {18, 45}, {88, 48}};
    for (QPointF h : hearts) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 90, 140));
        p.drawPath(heart(h, 6));
    }
    // Hair behind the head, ears, then the face.
    blob(p, QPointF(52, 54), 30, 25, QColor(150, 80, 30), inkPen(1.8));
    // The ears are drawn before the face, which then covers their inner halves.
    blob(p, QPointF(24, 64), 6, 7, QColor(255, 205, 160), inkPen(1.6));
    blob(p, QPointF(80, 64), 6, 7, QColor(255, 205, 160), inkPen(1.6));
    blob(p, QPointF(52, 63), 27, 27, shine(QPointF(52, 63), 28, QColor(255, 226, 190), QColor(245, 190, 140)),
         inkPen(1.8));
    // Fringe.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 80, 30));
    // Five overlapping ovals at x = 34, 43, 52, 61 and 70, every second one two units lower, give
    // an uneven fringe. The cone drawn next hides their upper parts.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(34 + i * 9, 38 + (i % 2) * 2), 7, 6);

    // Cone hat, tilted, with stripes and a pompom.
    QPainterPath cone;
    cone.moveTo(31, 38);
    cone.lineTo(62, 2);
    cone.lineTo(72, 35);
    cone.quadTo(52, 43, 31, 38);
    p.setBrush(QColor(50, 110, 235));
    p.setPen(Qt::NoPen);
    p.drawPath(cone);
    p.save();
    // The stripes run from x = 20 to x = 90, well past the cone, and are cut to its shape here.
    // The outline follows after the restore so that the stripes do not paint over it.
    p.setClipPath(cone);
    p.setPen(colourPen(QColor(255, 225, 40), 5));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(20, 30 - i * 10 + 8), QPointF(90, 12 - i * 10 + 18));
    p.restore();
    p.setPen(inkPen(1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cone);
    blob(p, QPointF(62, 4), 6, 6, QColor(255, 60, 60), inkPen(1.6));

    eye(p, QPointF(42, 59), 5.5, 6.5, {0.4, 0.3});
    eye(p, QPointF(62, 59), 5.5, 6.5, {0.4, 0.3});
    cheeks(p, QPointF(34, 71), QPointF(70, 71), 5);
    grin(p, QPointF(40, 72), QPointF(64, 72), 12, 1.6, true);
    p.end();
    save(img, "reel1.png", 105, 94);
}

// "Glückwunsch": a red balloon with a face, in a blue sky.
void drawReelBalloon()
{
    QImage img = reelCanvas(QColor(120, 200, 255));
    QPainter p(&img);
    begin(p);
    // The sizes and the offsets of the two side puffs are multiplied by s, so a cloud keeps its
    // shape at any size.
    auto cloud = [&](QPointF at, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawEllipse(at, 9 * s, 6 * s);
        p.drawEllipse(at + QPointF(-8 * s, 2 * s), 6 * s, 4.5 * s);
        p.drawEllipse(at + QPointF(8 * s, 2 * s), 7 * s, 4.5 * s);
    };
    cloud(QPointF(16, 16), 1.0);
    cloud(QPointF(90, 76), 1.1);
    cloud(QPointF(93, 20), 0.6);

    QPainterPath string;
    string.moveTo(52, 82);
    // Ends at y = 95, below the 94 units of the picture, so the string seems to go on past the
    // edge. Its upper end is covered by the knot.
    string.cubicTo(46, 86, 58, 90, 50, 95);
    p.setPen(colourPen(QColor(70, 70, 70), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(string);

    // The knot's tip at y = 76 lies under the balloon, whose lower end is at 78, so the balloon
    // has to be painted after it.
    QPolygonF knot({QPointF(47, 83), QPointF(57, 83), QPointF(52, 76)});
    p.setPen(inkPen(1.4));
    p.setBrush(QColor(200, 20, 40));
    p.drawPolygon(knot);
    blob(p, QPointF(52, 42), 31, 36, shine(QPointF(52, 42), 40, QColor(255, 120, 120), QColor(190, 0, 30)),
         inkPen(1.8));
    p.save();
    p.translate(36, 22);
    p.rotate(30);
    blob(p, QPointF(0, 0), 4.5, 9, QColor(255, 255, 255, 170), Qt::NoPen);
    p.restore();

    for (double x : {41.0, 63.0}) {
        blob(p, QPointF(x, 38), 3.6, 5.5, ink(), Qt::NoPen);
        blob(p, QPointF(x - 1.2, 36), 1.3, 1.5, Qt::white, Qt::NoPen);
    }
    cheeks(p, QPointF(33, 50), QPointF(71, 50), 5);
    QPainterPath smile;
    smile.moveTo(38, 52);
    smile.quadTo(52, 70, 66, 52);
    p.setPen(colourPen(QColor(255, 245, 240), 5));
    p.drawPath(smile);
    // The same curve again but narrower: the dark 2.2 on the pale 5 leaves a light rim of 1.4 on
    // each side.
    p.setPen(colourPen(QColor(90, 0, 10), 2.2));
    p.drawPath(smile);
    p.end();
    save(img, "reel2.png", 105, 94);
}

// "zum": a two-tier birthday cake with candles and a face.
void drawReelCake()
{
    QImage img = reelCanvas(QColor(255, 238, 150));
    QPainter p(&img);
    begin(p);
    // Sunburst.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 222, 110));
    // Twelve rays start 30 degrees apart and are 15 wide, so rays and gaps are equal. The length
    // of 120 takes them past the farthest corner, about 73 units from (52, 50).
    for (int i = 0; i < 12; ++i) {
        const double a0 = i * M_PI / 6, a1 = a0 + M_PI / 12;
        QPolygonF ray({QPointF(52, 50), QPointF(52 + 120 * std::cos(a0), 50 + 120 * std::sin(a0)),
                       QPointF(52 + 120 * std::cos(a1), 50 + 120 * std::sin(a1))});
        p.drawPolygon(ray);
    }
    blob(p, QPointF(52, 87), 44, 6, QColor(250, 250, 255), inkPen(1.4));

    auto tier = [&](QRectF r, QColor sponge, QColor icing, std::uint32_t seed) {
        p.setPen(inkPen(1.7));
        p.setBrush(sponge);
        p.drawRoundedRect(r, 5, 5);
        QPainterPath drip;
        drip.moveTo(r.left(), r.top() + 5);
        drip.quadTo(r.left(), r.top(), r.left() + 5, r.top());
        drip.lineTo(r.right() - 5, r.top());
        drip.quadTo(r.right(), r.top(), r.right(), r.top() + 5);
        // The number of drips follows from the width, about nine units each: the tier 74 wide gets
        // 8 of 9.25, the one 42 wide gets 4 of 10.5. A tier narrower than nine units would give
        // zero and a division by zero.
        const int n = int(r.width() / 9);
        const double step = r.width() / n;
        // The top edge was traced from left to right, so the drips run back from right to left to
        // close the outline. Odd ones hang lower: a curve reaches half way to its control point,
        // so they end about 12 units below the top and the others about 8.5.
        for (int i = n; i > 0; --i) {
            const double x1 = r.left() + (i - 1) * step;
            const double depth = (i % 2) ? 9 : 5.5;
            drip.quadTo(QPointF(r.left() + (i - 0.5) * step, r.top() + depth * 2), QPointF(x1, r.top() + 6));
        }
        drip.closeSubpath();
        p.setBrush(icing);
        p.drawPath(drip);
        Lcg rng(seed);
        static const QColor sprinkle[] = {QColor(255, 60, 60), QColor(60, 160, 255), QColor(255, 230, 40),
                                          QColor(60, 200, 90)};
        // The number of sprinkles also grows with the width, 12 on the lower tier and 7 on the
        // upper. They land within 1.5 to 4.5 units of the top, where the icing is unbroken.
        for (int i = 0; i < int(r.width() / 6); ++i) {
            const QPointF at(rng.range(r.left() + 4, r.right() - 4), rng.range(r.top() + 1.5, r.top() + 4.5));
            p.save();
            p.translate(at);
            p.rotate(rng.range(0, 180));
            p.setPen(colourPen(sprinkle[rng.next() % 4], 1.4));
            p.drawLine(QPointF(-1.4, 0), QPointF(1.4, 0));
            p.restore();
        }
    };
    tier(QRectF(15, 50, 74, 36), QColor(232, 172, 100), QColor(255, 140, 190), 11);
    // Painted second, because its lower edge at y = 51 overlaps the lower tier's top at 50.
    tier(QRectF(31, 30, 42, 21), QColor(232, 172, 100), QColor(255, 250, 250), 23);

    for (int i = 0; i < 3; ++i) {
        // Candles stand at x = 40, 52 and 64, and their rectangles end at y = 30, exactly on the
        // upper tier's top.
        const double x = 40 + i * 12;
        p.setPen(inkPen(1.2));
        p.setBrush(i == 1 ? QColor(90, 160, 255) : QColor(120, 220, 120));
        p.drawRect(QRectF(x - 2.5, 15, 5, 15));
        p.setPen(colourPen(Qt::white, 1.3));
        p.drawLine(QPointF(x - 2, 20), QPointF(x + 2, 18));
        p.drawLine(QPointF(x - 2, 26), QPointF(x + 2, 24));
        QPainterPath flame;
        flame.moveTo(x, 3);
        flame.cubicTo(x + 5, 9, x + 4, 14, x, 14);
        flame.cubicTo(x - 4, 14, x - 5, 9, x, 3);
        p.setPen(colourPen(QColor(220, 90, 0), 1.0));
        p.setBrush(QColor(255, 170, 20));
        p.drawPath(flame);
        blob(p, QPointF(x, 11), 1.6, 2.3, QColor(255, 250, 160), Qt::NoPen);
    }

    eye(p, QPointF(41, 66), 5.5, 6, {0.0, 0.4});
    eye(p, QPointF(63, 66), 5.5, 6, {0.0, 0.4});
    cheeks(p, QPointF(30, 76), QPointF(74, 76), 4.5);
    smileLine(p, QPointF(44, 76), QPointF(60, 76), 7, 2.0);
    p.end();
    save(img, "reel3.png", 105, 94);
}

// "Geburtstag!": a green gift box with a red bow and a big grin.
void drawReelGift()
{
    QImage img = reelCanvas(QColor(140, 80, 205));
    QPainter p(&img);
    begin(p);
    confetti(p, QRectF(0, 0, 105, 94), 40, 4, 4.5,
             [](QPointF c) { return c.x() > 13 && c.x() < 92 && c.y() > 8; });

    // Box, lid, ribbon on the lid, bow on top.
    p.setPen(inkPen(1.8));
    p.setBrush(QColor(60, 185, 80));
    p.drawRect(QRectF(20, 38, 64, 51));
    p.save();
    // The clip lies one unit inside the box, so that dots near the edge, such as the one at y = 88
    // with radius 3, do not paint over the outline.
    p.setClipRect(QRectF(21, 39, 62, 49));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 215, 120));
    for (QPointF d : {QPointF(26, 44), QPointF(78, 44), QPointF(26, 84), QPointF(78, 84), QPointF(52, 88)})
        p.drawEllipse(d, 3, 3);
    p.restore();
    p.setPen(inkPen(1.8));
    p.setBrush(QColor(40, 150, 60));
    p.drawRect(QRectF(15, 27, 74, 13));
    p.setBrush(QColor(230, 30, 45));
    p.drawRect(QRectF(46, 27, 12, 13));
    p.save();
    // Each loop of the bow is drawn round its own origin, then tilted and moved into place. The
    // second loop is the mirror image, and the knot drawn afterwards covers the inner ends of
    // both.
    p.translate(42, 18);
    p.rotate(-20);
    blob(p, QPointF(0, 0), 11, 7, QColor(230, 30, 45), inkPen(1.6));
    blob(p, QPointF(2, 0), 5, 3, QColor(160, 10, 25), Qt::NoPen);
    p.restore();
    p.save();
    p.translate(62, 18);
    p.rotate(20);
    blob(p, QPointF(0, 0), 11, 7, QColor(230, 30, 45), inkPen(1.6));
    blob(p, QPointF(-2, 0), 5, 3, QColor(160, 10, 25), Qt::NoPen);
    p.restore();
    blob(p, QPointF(52, 23), 5.5, 5, QColor(240, 50, 60), inkPen(1.6));

    // Opposite x values make the eyes look slightly towards each other, and the negative y turns
    // them up to the bow.
    eye(p, QPointF(40, 55), 6, 7, {0.2, -0.5});
    eye(p, QPointF(64, 55), 6, 7, {-0.2, -0.5});
    // Eyebrows raised in delight.
    p.setPen(inkPen(1.8));
    p.drawLine(QPointF(34, 45.5), QPointF(44, 44));
    p.drawLine(QPointF(60, 44), QPointF(70, 45.5));
    cheeks(p, QPointF(30, 68), QPointF(74, 68), 5, QColor(255, 150, 170, 190));
    grin(p, QPointF(36, 68), QPointF(68, 68), 14, 1.7, true);
    p.end();
    save(img, "reel4.png", 105, 94);
}

// "Tiq": a clown with orange curls, red nose and a little green bowler.
void drawReelClown()
{
    QImage img = reelCanvas(QColor(0, 150, 160));
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 175, 185));
    // The stripes lean 40 units to the right on the way down, so counting starts at -2: that
    // stripe begins at x = -44 outside the picture but ends at -4 to 7, in the bottom left corner.
    for (int i = -2; i < 8; ++i) {
        QPolygonF band({QPointF(i * 22, 0), QPointF(i * 22 + 11, 0), QPointF(i * 22 + 11 + 40, 94), QPointF(i * 22 + 40, 94)});
        p.drawPolygon(band);
    }
    // Bow tie.
    p.setPen(inkPen(1.6));
    p.setBrush(QColor(255, 220, 40));
    p.drawPolygon(QPolygonF({QPointF(52, 86), QPointF(30, 78), QPointF(30, 96), QPointF(52, 88)}));
    p.drawPolygon(QPolygonF({QPointF(52, 86), QPointF(74, 78), QPointF(74, 96), QPointF(52, 88)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 40, 60));
    for (QPointF d : {QPointF(36, 84), QPointF(37, 91), QPointF(68, 84), QPointF(67, 91)})
        p.drawEllipse(d, 2, 2);
    blob(p, QPointF(52, 87), 4.5, 4.5, QColor(230, 40, 60), inkPen(1.4));
    // Curls.
    const QColor curl(255, 125, 10);
    // The curls come before the face, which covers their inner parts and leaves hair only at the
    // sides.
    for (QPointF c : {QPointF(20, 56), QPointF(17, 42), QPointF(25, 29), QPointF(84, 56), QPointF(87, 42), QPointF(79, 29)})
        blob(p, c, 11, 10, curl, inkPen(1.6));
    blob(p, QPointF(52, 52), 28, 29, shine(QPointF(52, 52), 30, QColor(255, 255, 255), QColor(232, 228, 220)),
         inkPen(1.8));
    // Bowler hat.
    p.setPen(inkPen(1.6));
    p.setBrush(QColor(40, 170, 70));
    // drawPie counts in sixteenths of a degree, so 180 * 16 is half a turn and gives the upper
    // half of the oval. Its flat edge at y = 21 disappears under the brim drawn below.
    p.drawPie(QRectF(40, 6, 24, 30), 0, 180 * 16);
    p.setBrush(QColor(230, 40, 60));
    p.drawRect(QRectF(40.5, 17, 23, 4));
    blob(p, QPointF(52, 22), 17, 3.5, QColor(30, 140, 55), inkPen(1.6));
    blob(p, QPointF(63, 14), 3.2, 3.2, QColor(255, 230, 60), inkPen(1.0));

    // Blue diamonds around the eyes.
    for (double x : {41.0, 63.0}) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 120, 255));
        p.drawPolygon(QPolygonF({QPointF(x, 33), QPointF(x + 7, 45), QPointF(x, 57), QPointF(x - 7, 45)}));
        blob(p, QPointF(x, 45), 3.2, 4.6, Qt::white, inkPen(1.2));
        blob(p, QPointF(x + 0.5, 46), 1.8, 2.4, ink(), Qt::NoPen);
    }
    // Big painted smile.
    QPainterPath lips;
    lips.moveTo(31, 62);
    // Two curves between the same corners form the lips. The lower one reaches y = 77 in the
    // middle and the upper one 71, which makes them six units thick there.
    lips.quadTo(52, 92, 73, 62);
    lips.quadTo(52, 80, 31, 62);
    p.setPen(inkPen(1.4));
    p.setBrush(QColor(230, 30, 50));
    p.drawPath(lips);
    blob(p, QPointF(52, 58), 7.5, 7, shine(QPointF(52, 58), 8, QColor(255, 120, 120), QColor(200, 0, 20)),
         inkPen(1.5));
    blob(p, QPointF(49.5, 55.5), 2, 1.6, QColor(255, 255, 255, 200), Qt::NoPen);
    p.end();
    save(img, "reel5.png", 105, 94);
}

// "Plimo": a ginger cat under a starry night sky.
void drawReelCat()
{
    QImage img = reelCanvas(QColor(22, 34, 100));
    QPainter p(&img);
    begin(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 90));
    const QPointF stars[] = {{10, 12}, {95, 10}, {8, 70}, {97, 64}, {20, 88}, {86, 88}, {50, 6}};
    for (int i = 0; i < 7; ++i)
        p.drawPath(star(stars[i], i % 2 ? 3.5 : 5, i % 2 ? 1.5 : 2.1));
    // Moon in the corner, cut by a second circle.
    QPainterPath moon;
    moon.addEllipse(QPointF(16, 38), 7, 7);
    QPainterPath bite;
    bite.addEllipse(QPointF(20, 35), 6.5, 6.5);
    // The crescent is what remains of the first circle after the second is cut out of it. Painting
    // a second circle in the sky's colour would also have covered any star beneath it.
    p.drawPath(moon.subtracted(bite));

    const QColor fur(250, 155, 50), furDark(215, 110, 25);
    p.setPen(inkPen(1.8));
    p.setBrush(fur);
    // The ears reach down to y = 46, into the head, which is painted over their bases so that no
    // seam shows.
    p.drawPolygon(QPolygonF({QPointF(22, 46), QPointF(27, 8), QPointF(50, 32)}));
    p.drawPolygon(QPolygonF({QPointF(82, 46), QPointF(77, 8), QPointF(54, 32)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 160, 180));
    p.drawPolygon(QPolygonF({QPointF(28, 38), QPointF(30, 17), QPointF(42, 32)}));
    p.drawPolygon(QPolygonF({QPointF(76, 38), QPointF(74, 17), QPointF(62, 32)}));
    blob(p, QPointF(52, 58), 35, 29, shine(QPointF(52, 58), 36, QColor(255, 190, 100), fur), inkPen(1.8));
    // Forehead stripes.
    p.setPen(Qt::NoPen);
    p.setBrush(furDark);
    for (int i = -1; i <= 1; ++i) {
        const double x = 52 + i * 8;
        // The middle stripe ends at y = 41 and the two outer ones at 38, because abs(i) * 3
        // shortens only those.
        p.drawPolygon(QPolygonF({QPointF(x - 2.5, 30), QPointF(x + 2.5, 30), QPointF(x, 41 - std::abs(i) * 3)}));
    }
    // Muzzle.
    blob(p, QPointF(45, 71), 9, 7.5, QColor(255, 248, 235), Qt::NoPen);
    blob(p, QPointF(59, 71), 9, 7.5, QColor(255, 248, 235), Qt::NoPen);
    // Eyes: green with slit pupils.
    for (double x : {37.0, 67.0}) {
        blob(p, QPointF(x, 53), 7.5, 8, QColor(130, 220, 80), inkPen(1.5));
        blob(p, QPointF(x, 53), 2.2, 6.5, ink(), Qt::NoPen);
        blob(p, QPointF(x - 2.5, 50), 1.5, 1.5, Qt::white, Qt::NoPen);
    }
    p.setPen(inkPen(1.0));
    p.setBrush(QColor(255, 120, 150));
    p.drawPolygon(QPolygonF({QPointF(47.5, 64), QPointF(56.5, 64), QPointF(52, 69)}));
    QPainterPath mouth;
    mouth.moveTo(52, 69);
    mouth.lineTo(52, 72);
    mouth.moveTo(45, 72);
    mouth.quadTo(48.5, 77, 52, 72);
    mouth.quadTo(55.5, 77, 59, 72);
    p.setPen(inkPen(1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    p.setPen(colourPen(QColor(60, 40, 30), 1.1));
    // s mirrors the whiskers about the middle line at x = 52. The arms, sleeves and wings use the
    // same trick.
    for (int s : {-1, 1}) {
        p.drawLine(QPointF(52 + s * 14, 70), QPointF(52 + s * 44, 64));
        p.drawLine(QPointF(52 + s * 14, 73), QPointF(52 + s * 45, 74));
        p.drawLine(QPointF(52 + s * 14, 76), QPointF(52 + s * 42, 83));
    }
    p.end();
    save(img, "reel6.png", 105, 94);
}

// ---------------------------------------------------------------------------
// Champion: a cheering figure lifting a trophy, confetti all round.

void drawChampion()
{
    QImage img = canvas(160, 181, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    begin(p);
    confetti(p, QRectF(0, 0, 160, 181), 90, 2024, 6,
             [](QPointF c) { return std::abs(c.x() - 80) < 34 && c.y() > 40 && c.y() < 178; });

    const QColor skin(255, 212, 165), shirt(230, 35, 45), shorts(40, 80, 200), gold(255, 200, 30);
    // Legs and shoes.
    p.setPen(inkPen(2));
    p.setBrush(skin);
    p.drawPolygon(QPolygonF({QPointF(68, 148), QPointF(78, 148), QPointF(72, 170), QPointF(63, 170)}));
    p.drawPolygon(QPolygonF({QPointF(82, 148), QPointF(92, 148), QPointF(97, 170), QPointF(88, 170)}));
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(QRectF(52, 167, 21, 9), 4, 4);
    p.drawRoundedRect(QRectF(87, 167, 21, 9), 4, 4);
    // Shorts.
    p.setBrush(shorts);
    p.drawPolygon(QPolygonF({QPointF(62, 132), QPointF(98, 132), QPointF(101, 152), QPointF(81, 152),
                             QPointF(80, 145), QPointF(79, 152), QPointF(59, 152)}));
    // Arms: shoulders out to the elbows, then up to the trophy.
    for (int s : {-1, 1}) {
        QPainterPath arm;
        arm.moveTo(80 + s * 16, 100);
        arm.lineTo(80 + s * 35, 78);
        arm.lineTo(80 + s * 17, 46);
        p.setPen(colourPen(ink(), 12));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arm);
        p.setPen(colourPen(skin, 8.5));
        p.drawPath(arm);
    }
    // Torso with a star.
    QPainterPath torso;
    // The torso comes after the arms and hides where they start. The sleeves are drawn later
    // still, over both torso and arms.
    torso.moveTo(62, 96);
    torso.quadTo(80, 90, 98, 96);
    torso.lineTo(100, 134);
    torso.lineTo(60, 134);
    torso.closeSubpath();
    p.setPen(inkPen(2));
    p.setBrush(shirt);
    p.drawPath(torso);
    p.setBrush(QColor(255, 230, 60));
    p.setPen(inkPen(1.2));
    p.drawPath(star(QPointF(80, 116), 10, 4.3));
    // Short sleeves.
    for (int s : {-1, 1}) {
        p.setPen(inkPen(2));
        p.setBrush(shirt);
        p.drawPolygon(QPolygonF({QPointF(80 + s * 12, 94), QPointF(80 + s * 27, 86), QPointF(80 + s * 33, 96),
                                 QPointF(80 + s * 20, 106)}));
    }

    // Trophy held high.
    QPainterPath cup;
    cup.moveTo(62, 8);
    cup.lineTo(98, 8);
    cup.cubicTo(98, 28, 90, 36, 80, 37);
    cup.cubicTo(70, 36, 62, 28, 62, 8);
    p.setBrush(Qt::NoBrush);
    p.setPen(colourPen(ink(), 5));
    // Angles are in sixteenths of a degree, anticlockwise from three o'clock. Half a turn from 90
    // gives the left half of the circle, and half a turn from -90 the right half. Both handles are
    // drawn in wide ink first and then in narrower gold.
    p.drawArc(QRectF(53, 11, 14, 14), 90 * 16, 180 * 16);
    p.drawArc(QRectF(93, 11, 14, 14), -90 * 16, 180 * 16);
    p.setPen(colourPen(gold, 2.5));
    p.drawArc(QRectF(53, 11, 14, 14), 90 * 16, 180 * 16);
    p.drawArc(QRectF(93, 11, 14, 14), -90 * 16, 180 * 16);
    // The gradient runs over the full width of the cup, from x = 62 to 98, in the picture's
    // coordinates. Stem and base use the same brush and so catch the light in the same places.
    QLinearGradient metal(62, 0, 98, 0);
    metal.setColorAt(0, QColor(255, 240, 140));
    metal.setColorAt(0.45, gold);
    metal.setColorAt(1, QColor(200, 140, 0));
    p.setPen(inkPen(1.8));
    p.setBrush(metal);
    p.drawRect(QRectF(76, 36, 8, 8));
    p.drawRoundedRect(QRectF(68, 43, 24, 8), 2, 2);
    p.drawPath(cup);
    blob(p, QPointF(80, 8), 18, 3, QColor(200, 140, 0), inkPen(1.6));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPath(star(QPointF(80, 21), 5, 2.2));
    // Fists on the base.
    blob(p, QPointF(64, 46), 6.5, 6, skin, inkPen(1.8));
    blob(p, QPointF(96, 46), 6.5, 6, skin, inkPen(1.8));

    // Head: cheering, eyes shut, mouth wide open.
    blob(p, QPointF(80, 75), 17, 18, shine(QPointF(80, 75), 19, QColor(255, 228, 195), skin), inkPen(2));
    QPainterPath hair;
    hair.moveTo(63, 73);
    hair.cubicTo(60, 54, 80, 50, 90, 57);
    hair.cubicTo(95, 55, 99, 62, 97, 72);
    hair.cubicTo(92, 62, 80, 60, 70, 64);
    hair.cubicTo(67, 66, 64, 70, 63, 73);
    p.setPen(inkPen(1.6));
    p.setBrush(QColor(110, 60, 20));
    p.drawPath(hair);
    QPainterPath eyes;
    eyes.moveTo(70, 74);
    eyes.quadTo(73.5, 69, 77, 74);
    eyes.moveTo(83, 74);
    eyes.quadTo(86.5, 69, 90, 74);
    p.setPen(inkPen(2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eyes);
    cheeks(p, QPointF(68, 81), QPointF(92, 81), 3.5);
    grin(p, QPointF(71, 80), QPointF(89, 80), 10, 1.6, true);
    p.end();
    save(img, "champion.png", 160, 181);
}

// ---------------------------------------------------------------------------
// About box: a jolly slot machine; only the top-left 177x193 is on view.

void drawAbout()
{
    QImage img = canvas(235, 305, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    begin(p);

    const QColor body(215, 30, 45), bodyDark(150, 10, 25), gold(255, 200, 40), goldDark(190, 130, 0);
    // Lever behind the cabinet.
    p.setPen(colourPen(ink(), 7));
    // The lever is drawn twice, 7 wide in ink and then 4 wide in grey, which leaves an outline of
    // 1.5 on each side. The cabinet follows later and covers the round end next to it.
    p.drawLine(QPointF(150, 112), QPointF(164, 108));
    p.drawLine(QPointF(164, 108), QPointF(164, 46));
    p.setPen(colourPen(QColor(200, 200, 210), 4));
    p.drawLine(QPointF(150, 112), QPointF(164, 108));
    p.drawLine(QPointF(164, 108), QPointF(164, 46));
    blob(p, QPointF(164, 40), 9, 9, shine(QPointF(164, 40), 10, QColor(255, 120, 120), QColor(180, 0, 20)), inkPen(2));
    blob(p, QPointF(161, 37), 2.5, 2, QColor(255, 255, 255, 200), Qt::NoPen);

    // Cabinet with a rounded crown.
    QPainterPath cab;
    cab.moveTo(12, 186);
    cab.lineTo(12, 52);
    cab.cubicTo(12, 18, 148, 18, 148, 52);
    cab.lineTo(148, 186);
    cab.closeSubpath();
    QLinearGradient side(12, 0, 148, 0);
    side.setColorAt(0, bodyDark);
    side.setColorAt(0.25, body);
    side.setColorAt(0.75, body);
    side.setColorAt(1, bodyDark);
    p.setPen(inkPen(2.4));
    p.setBrush(side);
    p.drawPath(cab);
    p.setPen(colourPen(ink(), 2.2));
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(5, 176, 150, 14), 5, 5);

    // Marquee with bulbs and a star.
    p.setPen(inkPen(2));
    p.setBrush(QColor(255, 235, 120));
    p.drawRoundedRect(QRectF(30, 24, 100, 26), 12, 12);
    for (int i = 0; i < 9; ++i) {
        const double x = 38 + i * 10.5;
        // The two rows of bulbs swap their colours, so a red bulb always faces a blue one.
        blob(p, QPointF(x, 29), 2.6, 2.6, i % 2 ? QColor(255, 80, 80) : QColor(80, 200, 255), inkPen(0.8));
        blob(p, QPointF(x, 45), 2.6, 2.6, i % 2 ? QColor(80, 200, 255) : QColor(255, 80, 80), inkPen(0.8));
    }
    p.setPen(inkPen(1.5));
    p.setBrush(QColor(255, 160, 0));
    for (int i = -1; i <= 1; ++i)
        p.drawPath(star(QPointF(80 + i * 22, 37), i ? 5.5 : 7.5, i ? 2.4 : 3.2));

    // The machine's jolly face: eyes above the reel window, grin below.
    eye(p, QPointF(56, 66), 9, 10, {0.3, 0.4}, 2);
    eye(p, QPointF(104, 66), 9, 10, {-0.3, 0.4}, 2);

    // Reel window: three little symbols.
    p.setPen(inkPen(2.4));
    p.setBrush(goldDark);
    p.drawRoundedRect(QRectF(22, 82, 116, 46), 7, 7);
    for (int i = 0; i < 3; ++i) {
        // The cells start at x = 27, 63.5 and 100 and are 33 wide. That leaves gaps of 3.5 between
        // them and 5 units of the frame on either side.
        const QRectF cell(27 + i * 36.5, 87, 33, 36);
        QLinearGradient drum(0, cell.top(), 0, cell.bottom());
        drum.setColorAt(0, QColor(200, 200, 200));
        drum.setColorAt(0.5, Qt::white);
        drum.setColorAt(1, QColor(200, 200, 200));
        p.setPen(inkPen(1.4));
        p.setBrush(drum);
        p.drawRect(cell);
        // The symbols are placed relative to the cell's centre, so moving or resizing the window
        // does not mean changing their coordinates.
        const QPointF c = cell.center();
        if (i == 0) {
            // Cherries.
            p.setPen(colourPen(QColor(40, 120, 30), 1.6));
            p.setBrush(Qt::NoBrush);
            QPainterPath stems;
            stems.moveTo(c + QPointF(-6, 5));
            stems.quadTo(c + QPointF(-3, -6), c + QPointF(4, -11));
            stems.moveTo(c + QPointF(6, 3));
            stems.quadTo(c + QPointF(5, -6), c + QPointF(4, -11));
            p.drawPath(stems);
            blob(p, c + QPointF(-6, 7), 6, 6, shine(c + QPointF(-6, 7), 6, QColor(255, 100, 100), QColor(180, 0, 20)),
                 inkPen(1.2));
            blob(p, c + QPointF(6, 5), 6, 6, shine(c + QPointF(6, 5), 6, QColor(255, 100, 100), QColor(180, 0, 20)),
                 inkPen(1.2));
        } else if (i == 1) {
            // A tiny smiling face.
            blob(p, c, 12, 12, shine(c, 12, QColor(255, 246, 120), QColor(250, 190, 0)), inkPen(1.3));
            blob(p, c + QPointF(-4, -3), 1.3, 2, ink(), Qt::NoPen);
            blob(p, c + QPointF(4, -3), 1.3, 2, ink(), Qt::NoPen);
            smileLine(p, c + QPointF(-6, 3), c + QPointF(6, 3), 6, 1.4);
        } else {
            // A bell.
            QPainterPath bell;
            bell.moveTo(c + QPointF(-11, 8));
            bell.cubicTo(c + QPointF(-7, 4), c + QPointF(-10, -12), c + QPointF(0, -12));
            bell.cubicTo(c + QPointF(10, -12), c + QPointF(7, 4), c + QPointF(11, 8));
            bell.closeSubpath();
            p.setPen(inkPen(1.3));
            p.setBrush(shine(c, 14, QColor(255, 240, 140), QColor(220, 150, 0)));
            p.drawPath(bell);
            blob(p, c + QPointF(0, 10), 3, 2.5, QColor(220, 150, 0), inkPen(1.1));
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    // The translucent bar spans all three cells, from x = 27 to 133, and is painted after the
    // symbols so that it looks like a reflection on glass in front of them.
    p.drawRect(QRectF(27, 88, 106, 10));

    // Grin and a coin slot.
    grin(p, QPointF(48, 136), QPointF(112, 136), 22, 2.2, true);
    p.setPen(inkPen(1.8));
    p.setBrush(QColor(60, 20, 20));
    p.drawRoundedRect(QRectF(118, 150, 20, 6), 2, 2);
    // A coin dropping in, and a couple in the tray.
    for (QPointF c : {QPointF(128, 143), QPointF(40, 181), QPointF(56, 181)}) {
        blob(p, c, 6.5, 6.5, shine(c, 7, QColor(255, 240, 140), QColor(220, 150, 0)), inkPen(1.4));
        blob(p, c, 3.5, 3.5, Qt::NoBrush, colourPen(goldDark, 1.0));
    }
    // Sparkles.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 120));
    p.drawPath(star(QPointF(14, 14), 9, 2.5, 4));
    p.drawPath(star(QPointF(150, 12), 7, 2, 4));
    p.drawPath(star(QPointF(172, 150), 5, 1.6, 4));
    p.end();
    save(img, "about.png", 235, 305);

    const QImage back = reload("about.png");
    // Looks at the bottom left and top right corners of the stored file, both away from the
    // artwork. Taking the positions from the image's own size makes the check work at each scale.
    if (!back.hasAlphaChannel() || qAlpha(back.pixel(0, back.height() - 1)) != 0
        || qAlpha(back.pixel(back.width() - 1, 0)) != 0)
        fail("about.png: background must be transparent");
}

// ---------------------------------------------------------------------------
// Cheque: light green field in a black meander border, money bags at the sides.
// Drawn without antialiasing from a short list of colours, stored with a palette.

// One side of the border: a band of Greek-key units, `cell` pixels per grid step.
// In band coordinates u runs along the side and v across it (v = 0 at the outer edge).
void meanderBand(QPainter &p, const QTransform &toImage, int units, int cell)
{
    // Seven rows: outer rule, gap, then the hooked key sitting on a base rule.
    static const char *unit[] = {
        "######",
        "......",
        "#####.",
        "#...#.",
        "#.#.#.",
        "#.###.",
        "######",
    };
    p.save();
    // setTransform replaces the painter's transform instead of adding to it, so toImage has to
    // lead straight to image pixels. For the right side it sends (u, v) to (right - v, top + band
    // + u): v = 0 lies on the outer edge and grows inwards.
    p.setTransform(toImage);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Each unit is six cells wide and starts where the last one ended, every 24 pixels with cells
    // of 4. The full rows at the top and bottom of the pattern therefore join into unbroken lines.
    for (int n = 0; n < units; ++n)
        for (int v = 0; v < 7; ++v)
            for (int u = 0; u < 6; ++u)
                if (unit[v][u] == '#')
                    p.drawRect(QRect((n * 6 + u) * cell, v * cell, cell, cell));
    p.restore();
}

// The corners get a square spiral so the key seems to turn.
void meanderCorner(QPainter &p, QPoint origin, int cell, int quarterTurns)
{
    static const char *corner[] = {
        "#######",
        "#......",
        "#.####.",
        "#.#..#.",
        "#.#.##.",
        "#.#....",
        "#.#####",
    };
    p.save();
    QTransform t;
    // Turns the square about its own centre, 14 pixels from its origin with cells of 4. Qt applies
    // the step written last first: the centre moves to zero, the rotation follows, and then
    // everything moves into place. Positive quarter turns go clockwise on screen.
    t.translate(origin.x() + 3.5 * cell, origin.y() + 3.5 * cell);
    t.rotate(90.0 * quarterTurns);
    t.translate(-3.5 * cell, -3.5 * cell);
    p.setTransform(t);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int v = 0; v < 7; ++v)
        for (int u = 0; u < 7; ++u)
            if (corner[v][u] == '#')
                p.drawRect(QRect(u * cell, v * cell, cell, cell));
    p.restore();
}

QPainterPath moneyBag(QPointF c, double s)
{
    // c is the centre of the sack's belly, s its radius.
    QPainterPath bag;
    bag.moveTo(c.x() - s * 0.32, c.y() - s * 0.95);
    bag.cubicTo(c.x() - s * 1.25, c.y() - s * 0.55, c.x() - s * 1.2, c.y() + s, c.x() - s * 0.2, c.y() + s);
    bag.lineTo(c.x() + s * 0.2, c.y() + s);
    bag.cubicTo(c.x() + s * 1.2, c.y() + s, c.x() + s * 1.25, c.y() - s * 0.55, c.x() + s * 0.32, c.y() - s * 0.95);
    bag.closeSubpath();
    // Neck and the flared top above the tie.
    bag.moveTo(c.x() - s * 0.32, c.y() - s * 0.95);
    bag.lineTo(c.x() - s * 0.55, c.y() - s * 1.45);
    bag.quadTo(c.x() - s * 0.25, c.y() - s * 1.3, c.x(), c.y() - s * 1.5);
    bag.quadTo(c.x() + s * 0.25, c.y() - s * 1.3, c.x() + s * 0.55, c.y() - s * 1.45);
    bag.lineTo(c.x() + s * 0.32, c.y() - s * 0.95);
    bag.closeSubpath();
    // Sack and neck are two closed pieces that share an edge. Merging them gives one outline, so
    // no extra line is stroked across the neck, and the clip in drawBag gets a single shape.
    return bag.simplified();
}

void drawBag(QPainter &p, QPointF c, double s, QColor fill, QColor shade, QColor dollar, double pen)
{
    QPen outline(Qt::black);
    outline.setWidthF(pen);
    outline.setJoinStyle(Qt::MiterJoin);
    const QPainterPath bag = moneyBag(c, s);
    // Shade the right-hand side of the sack.
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    // The whole sack is filled with the shade first. The lighter oval, shifted up and left and
    // clipped to the sack, then covers all but a strip along the right and the bottom.
    p.drawPath(bag);
    p.save();
    p.setClipPath(bag);
    p.setBrush(fill);
    p.drawEllipse(QPointF(c.x() - s * 0.22, c.y() - s * 0.2), s * 0.95, s * 1.25);
    p.restore();
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    p.drawPath(bag);
    // Tie round the neck.
    p.drawLine(QPointF(c.x() - s * 0.42, c.y() - s * 1.0), QPointF(c.x() + s * 0.42, c.y() - s * 1.0));
    p.drawLine(QPointF(c.x() + s * 0.1, c.y() - s * 1.0), QPointF(c.x() + s * 0.55, c.y() - s * 0.7));
    // Dollar sign.
    QFont f(QStringLiteral("Liberation Serif"));
    // The letter's size follows the bag: 57 pixels for the large one with s = 44 and 23 for the
    // small one with s = 18.
    f.setPixelSize(int(s * 1.3));
    f.setBold(true);
    // Smooth letter edges would bring in many mixed tones, while the cheque is stored with a
    // palette of a few colours.
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(dollar);
    p.drawText(QRectF(c.x() - s, c.y() - s * 0.7, s * 2, s * 1.6), Qt::AlignCenter, QStringLiteral("$"));
}

// dir is 1 or -1 and multiplies only the x offsets, so one outline serves both wings. s scales
// everything: the left wing, with s = 16 and its root at (560, 80), reaches its tip at (528,
// 59.2).
void drawWing(QPainter &p, QPointF root, double s, int dir)
{
    QPainterPath wing;
    wing.moveTo(root);
    wing.cubicTo(root + QPointF(dir * s * 0.6, -s * 1.1), root + QPointF(dir * s * 1.5, -s * 1.2),
                 root + QPointF(dir * s * 2.0, -s * 1.3));
    wing.lineTo(root + QPointF(dir * s * 1.7, -s * 0.85));
    wing.lineTo(root + QPointF(dir * s * 1.95, -s * 0.75));
    wing.lineTo(root + QPointF(dir * s * 1.5, -s * 0.35));
    wing.lineTo(root + QPointF(dir * s * 1.75, -s * 0.2));
    wing.lineTo(root + QPointF(dir * s * 1.15, s * 0.1));
    wing.quadTo(root + QPointF(dir * s * 0.6, s * 0.25), root + QPointF(0, s * 0.3));
    wing.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(wing);
    p.drawLine(root + QPointF(dir * s * 0.5, -s * 0.3), root + QPointF(dir * s * 1.5, -s * 0.8));
}

void drawCheque()
{
    const int W = 676, H = 317, cell = 4;
    const QColor field(200, 240, 190);
    // Made in plain pixels without canvas or begin, so the cheque can be drawn only while g_scale
    // is 1. The border helpers also count on a painter without a scale.
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(field);
    QPainter p(&img);
    // Hard edges keep the drawing to the few colours given here, which is what makes a palette
    // suitable.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);

    // Band seven cells deep; corners square. Margins chosen so whole units fit.
    const int band = 7 * cell, unitLen = 6 * cell;
    const int left = 10, top = 10;
    const int hUnits = 25, vUnits = 10;
    // With cells of 4 a band is 56 pixels deep and a unit 24 long, so right is 10 + 2 * 56 + 25 *
    // 24 = 722 less one band's worth
    const int right = left + 2 * band + hUnits * unitLen; // exclusive
    const int bottom = top + 2 * band + vUnits * unitLen;
    // Guards the numbers above: a change to the cell size or the number of units that brings the
    // border within 8 pixels of the right or lower edge stops the run instead of cutting the
    // pattern off.
    if (right > W - 8 || bottom > H - 8)
        fail("cheque border does not fit");

    // Top: runs left to right, outer edge up.
    meanderBand(p, QTransform::fromTranslate(left + band, top), hUnits, cell);
    // Bottom: turned half round.
    meanderBand(p, QTransform(-1, 0, 0, -1, right - band, bottom), hUnits, cell);
    // Right: runs top to bottom, outer edge to the right.
    meanderBand(p, QTransform(0, 1, -1, 0, right, top + band), vUnits, cell);
    // Left: runs bottom to top, outer edge to the left.
    meanderBand(p, QTransform(0, -1, 1, 0, left, bottom - band), vUnits, cell);
    // The same spiral serves all four corners, with one more quarter turn for each step clockwise
    // from the top left.
    meanderCorner(p, QPoint(left, top), cell, 0);
    meanderCorner(p, QPoint(right - band, top), cell, 1);
    meanderCorner(p, QPoint(right - band, bottom - band), cell, 2);
    meanderCorner(p, QPoint(left, bottom - band), cell, 3);

    // White money bag at the left edge, small winged one at the right.
    drawBag(p, QPointF(96, 150), 44, Qt::white, QColor(215, 215, 215), QColor(0, 110, 0), 3);
    const QPointF small(574, 84);
    // The wings come first, so that the bag painted after them covers their roots.
    drawWing(p, small + QPointF(-14, -4), 16, -1);
    drawWing(p, small + QPointF(14, -4), 16, 1);
    drawBag(p, small, 18, Qt::white, QColor(215, 215, 215), QColor(0, 110, 0), 2);
    p.end();

    // Store with a palette: the drawing uses only a handful of colours.
    const QImage indexed = img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (indexed.colorCount() > 256)
        fail("cheque.png: too many colours");
    save(indexed, "cheque.png", W, H);
}

} // namespace

int main(int argc, char **argv)
{
    // Needed before any text is drawn, because fonts depend on the application object. It also
    // takes Qt's own options out of argc and argv, so the test below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawpictures <output-folder>\n");
        return 2;
    }
    g_outDir = QString::fromLocal8Bit(argv[1]);
    // The output folder has to exist beforehand; only the icons folder inside it is created by the
    // program.
    if (!QDir(g_outDir).exists()) {
        std::fprintf(stderr, "drawpictures: folder %s does not exist\n", argv[1]);
        return 2;
    }
    try {
        for (int scale : {1, 2, 3}) {
            // Set before anything is drawn, because the size, the painter's scale and the file
            // name of each picture in this pass follow from it.
            g_scale = scale;
            drawProgramIcon();
            drawMainIcon();
            drawInfoIcon();
            // The yellow lamp sits on purple because its dim colour is olive. On an olive square
            // the disabled copy would take the dark centre for background and paint it grey
            // instead of silver.
            const LampKind lamps[] = {
                {"red", vga::olive, vga::red, vga::maroon},
                {"green", vga::olive, vga::lime, vga::green},
                {"yellow", vga::purple, vga::yellow, vga::olive},
            };
            for (const LampKind &k : lamps) {
                drawLamp(k, true);
                drawLamp(k, false);
            }
            drawDoor();
            drawChecks();
            drawReelPartyKid();
            drawReelBalloon();
            drawReelCake();
            drawReelGift();
            drawReelClown();
            drawReelCat();
            drawChampion();
            drawAbout();
        }
        // The loop leaves the scale at 3. Without this reset the icons and the cheque would fail
        // the size check in save.
        g_scale = 1;
        // The desktop's icon sizes cover every scale already; the cheque holds more pixels than
        // its window shows and is printed from that.
        drawProgramIcons();
        drawCheque();
    } catch (const std::exception &e) {
        // Failures while drawing or writing end with 1, a wrong call or a missing folder with 2,
        // so a calling script can tell them apart.
        std::fprintf(stderr, "drawpictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
