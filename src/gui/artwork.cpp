/*
 * Draws the program's icons and banners in code, with no image files. The glyph functions work in
 * the coordinates of one fixed grid and know nothing of the final size; shared helpers create a
 * transparent pixmap, scale the painter and call them. Toolbar and browser icons take several
 * sizes at two pixel ratios through that path. The application icon scales its own painter in the
 * same way, while the banner paints in plain widget units and places a finished glyph on top.
 * Within a drawing, order matters, because later shapes cover earlier ones.
 */
#include "gui/artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <functional>

namespace quobix {
namespace {

// Every glyph is drawn on a 48 x 48 grid; the painter is scaled to the requested size.
constexpr qreal kGrid = 48.0;

const QColor kInk(0x2b, 0x3a, 0x55);
const QColor kBlue(0x2d, 0x6c, 0xdf);
const QColor kLightBlue(0xd6, 0xe6, 0xff);
const QColor kOrange(0xf0, 0x8c, 0x00);
const QColor kRed(0xd9, 0x3b, 0x3b);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kGreen(0x2f, 0x9e, 0x44);

// The width is in grid units and scales with the glyph: 2.2 becomes about 0.7 pixels at size 16
// and 2.9 at size 64.
QPen outline(qreal width = 2.2) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawHouse(QPainter& p) {
    QPainterPath roof;
    roof.moveTo(5, 24);
    roof.lineTo(24, 7);
    roof.lineTo(43, 24);
    roof.closeSubpath();
    p.setPen(outline());
    p.setBrush(kOrange);
    p.drawPath(roof);
    p.setBrush(kPaper);
    // The wall starts at 23, one unit above the roof's base at 24, so no gap opens between them.
    p.drawRect(QRectF(11, 23, 26, 19));
    p.setBrush(kBlue);
    // The door ends at 42, the wall's lower edge (23 + 19), and is centred on x = 24.
    p.drawRect(QRectF(20.5, 30, 7, 12));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(14, 27, 4.5, 4.5));
    p.drawRect(QRectF(29.5, 27, 4.5, 4.5));
}

void drawParcel(QPainter& p) {
    p.setPen(outline());
    p.setBrush(QColor(0xe8, 0xc1, 0x8a));
    p.drawRect(QRectF(8, 16, 32, 25));
    // The lid, slightly wider than the box.
    p.setBrush(QColor(0xf2, 0xd3, 0xa4));
    p.drawRect(QRectF(6, 10, 36, 8));
    // Tape across lid and box.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The tape stays clear of the outer outlines, which reach 1.1 to each side of their edge: it
    // starts at 11.2, below the lid's top line (10 + 1.1), and the lower piece ends at 39.8, above
    // the box's bottom line (41 - 1.1).
    p.drawRect(QRectF(21, 11.2, 6, 5.6));
    p.drawRect(QRectF(21, 17.2, 6, 22.6));
    // A single offer: one tag hanging from the box.
    p.setPen(outline(1.8));
    p.setBrush(kOrange);
    QPainterPath tag;
    tag.moveTo(30, 27);
    tag.lineTo(40, 27);
    // The tip at x = 44 reaches past the box's side at 40, so the tag reads as hanging off it.
    tag.lineTo(44, 32);
    tag.lineTo(40, 37);
    tag.lineTo(30, 37);
    tag.closeSubpath();
    p.drawPath(tag);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(33.5, 32), 1.6, 1.6);
}

void drawListing(QPainter& p) {
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(9, 5, 30, 38), 3, 3);
    for (int i = 0; i < 4; ++i) {
        // The rows fall at 14, 22, 30 and 38, inside the sheet, which spans 5 to 43.
        const qreal y = 14 + i * 8;
        // Set anew in each round, because the line drawn below leaves its own pen behind and the
        // dots have no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? kOrange : kBlue);
        p.drawEllipse(QPointF(15.5, y), 2.2, 2.2);
        p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, y), QPointF(i % 2 ? 30 : 34, y));
    }
}

void drawShop(QPainter& p) {
    p.setPen(outline());
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 20, 32, 22));
    // Striped awning with a scalloped edge.
    const qreal stripe = 32.0 / 5.0;
    for (int i = 0; i < 5; ++i) {
        const qreal x = 8 + i * stripe;
        QPainterPath part;
        // The top edge is shifted right by 1.5 against the lower one, which makes the awning lean.
        part.moveTo(x + 1.5, 8);
        part.lineTo(x + stripe + 1.5, 8);
        part.lineTo(x + stripe, 18);
        // The ellipse is centred at y = 18, so angle 0 is the point just reached. Sweeping -180
        // degrees, clockwise in Qt, passes through the bottom at 21.2 and ends at the stripe's
        // left edge; the scallops thus hang over the wall's top at 20.
        part.arcTo(QRectF(x, 14.8, stripe, 6.4), 0, -180);
        part.closeSubpath();
        p.setBrush(i % 2 ? kPaper : kRed);
        p.drawPath(part);
    }
    p.setBrush(kBlue);
    p.drawRect(QRectF(13, 28, 9, 14));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(26, 27, 9, 8));
}

void drawGear(QPainter& p) {
    const QPointF centre(24, 24);
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between tooth (radius 19) and valley (14.5). Step 0
    // spans -11.25 to 11.25 degrees, so a tooth points straight right. Each step starts at the
    // angle where the last one ended, which makes the line between them a radial flank.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal radius = (i % 2 == 0) ? 19.0 : 14.5;
        const qreal a0 = (i - 0.5) * M_PI / teeth;
        const qreal a1 = (i + 0.5) * M_PI / teeth;
        const QPointF from = centre + QPointF(radius * qCos(a0), radius * qSin(a0));
        const QPointF to = centre + QPointF(radius * qCos(a1), radius * qSin(a1));
        if (i == 0) {
            gear.moveTo(from);
        } else {
            gear.lineTo(from);
        }
        gear.lineTo(to);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 6, 6);
    p.setPen(outline(2.0));
    p.setBrush(QColor(0x86, 0x8e, 0x96));
    // The hole is cut from the path instead of painted over, so the background shows through it.
    p.drawPath(gear.subtracted(hole));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kLightBlue, 2.0));
    p.drawEllipse(centre, 10, 10);
}

void drawHelp(QPainter& p) {
    p.setPen(outline());
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(24, 24), 19, 19);
    // The question mark as strokes, so it does not depend on any font.
    QPainterPath mark;
    mark.moveTo(17.5, 18.5);
    mark.cubicTo(17.5, 10.5, 30.5, 10.5, 30.5, 18.5);
    // The stem ends at 29, or 31.1 with its round cap, and the dot below begins at 32.9, which
    // leaves a visible gap.
    mark.cubicTo(30.5, 23.5, 24, 23.5, 24, 29);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(24, 35.5), 2.6, 2.6);
}

void drawPower(QPainter& p) {
    p.setPen(outline());
    p.setBrush(kRed);
    p.drawEllipse(QPointF(24, 24), 19, 19);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 3.6, Qt::SolidLine, Qt::RoundCap));
    // An open ring with its gap at the top and the bar through the gap.
    p.drawArc(QRectF(14, 15, 20, 20), 120 * 16, 300 * 16);
    // Qt counts arc angles in sixteenths of a degree, from the right and counterclockwise. The
    // ring runs from 120 degrees over 300 to 420, the same as 60, so the opening is centred on the
    // top, where this bar stands.
    p.drawLine(QPointF(24, 11.5), QPointF(24, 24));
}

// A globe in an orbit ring: the web browser (the login window).
void drawBrowser(QPainter& p) {
    const QPointF centre(24, 24);
    p.setPen(outline());
    p.setBrush(kLightBlue);
    p.drawEllipse(centre, 15, 15);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 2.0));
    p.drawEllipse(centre, 6.5, 15);
    p.drawLine(QPointF(9, 24), QPointF(39, 24));
    // At 7.5 units from the centre the globe is about 13 wide to each side, so a line of 12 to
    // each side stays inside it.
    p.drawLine(QPointF(12, 16.5), QPointF(36, 16.5));
    p.drawLine(QPointF(12, 31.5), QPointF(36, 31.5));
    // The ring sweeps past the globe, tilted, in front at the bottom.
    p.save();
    // Moving the origin to the centre first makes the rotation turn the ring about the globe's
    // middle.
    p.translate(centre);
    p.rotate(-25);
    p.setPen(QPen(kOrange, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(-22, -8.5, 44, 17), 200 * 16, 140 * 16);
    p.setPen(QPen(kOrange, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The upper arc is thinner than the lower one, 2.2 against 3.4, so it reads as the far side of
    // the ring.
    p.drawArc(QRectF(-22, -8.5, 44, 17), 10 * 16, 160 * 16);
    p.restore();
}

// A value without a case here draws nothing and leaves its pixmap transparent.
void drawGlyph(QPainter& p, Glyph glyph) {
    switch (glyph) {
        case Glyph::StartPage:
            drawHouse(p);
            break;
        case Glyph::Single:
            drawParcel(p);
            break;
        case Glyph::Listing:
            drawListing(p);
            break;
        case Glyph::Shop:
            drawShop(p);
            break;
        case Glyph::Options:
            drawGear(p);
            break;
        case Glyph::Help:
            drawHelp(p);
            break;
        case Glyph::Exit:
            drawPower(p);
            break;
    }
}

// The size is in logical units: 24 x 24 at ratio 2 allocates 48 x 48 pixels, while painters still
// see 24 x 24. The fill is required, since a new pixmap's contents are undefined.
QPixmap blankPixmap(QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap gridPixmap(const std::function<void(QPainter&)>& draw, int size, qreal devicePixelRatio) {
    QPixmap pixmap = blankPixmap(QSize(size, size), devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // kGrid is floating-point, so size 16 scales by a third and not by an integer quotient of 0.
    p.scale(size / kGrid, size / kGrid);
    draw(p);
    return pixmap;
}

QIcon gridIcon(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    // Every size is drawn from the shapes, not shrunk from a larger image, so strokes stay sharp
    // at the sizes listed.
    for (const int size : {16, 24, 32, 48, 64}) {
        icon.addPixmap(gridPixmap(draw, size, 1.0));
        icon.addPixmap(gridPixmap(draw, size, 2.0));
    }
    return icon;
}

}  // namespace

QPixmap glyphPixmap(Glyph glyph, int size, qreal devicePixelRatio) {
    return gridPixmap([glyph](QPainter& p) { drawGlyph(p, glyph); }, size, devicePixelRatio);
}

QIcon toolbarIcon(Glyph glyph) {
    return gridIcon([glyph](QPainter& p) { drawGlyph(p, glyph); });
}

QIcon browserIcon() {
    return gridIcon(drawBrowser);
}

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap = blankPixmap(QSize(size, size), 1.0);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / kGrid, size / kGrid);
        // The gradient's end points are grid coordinates, so the shading runs from top to bottom
        // alike at every size.
        QLinearGradient fill(0, 0, 0, kGrid);
        fill.setColorAt(0, QColor(0x4a, 0x8b, 0xf5));
        fill.setColorAt(1, QColor(0x1d, 0x4f, 0xb8));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(2, 2, 44, 44), 10, 10);
        // A "Q" from a ring and a tail, drawn rather than typeset.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(23, 22.5), 11.5, 11.5);
        p.setPen(QPen(kOrange, 5.5, Qt::SolidLine, Qt::RoundCap));
        // The tail starts about 8 units from the ring's centre, inside the ring's radius of 11.5,
        // and crosses it; being drawn later, it lies on top.
        p.drawLine(QPointF(28.5, 28.5), QPointF(36.5, 37));
        // Painting ends before the icon takes the pixmap, which should not be copied while a
        // painter is active on it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap bannerPixmap(Glyph glyph, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap = blankPixmap(size, devicePixelRatio);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), 0);
    fill.setColorAt(0, QColor(0xe3, 0xee, 0xff));
    fill.setColorAt(0.6, QColor(0xf4, 0xf8, 0xff));
    fill.setColorAt(1, QColor(0xff, 0xf4, 0xe0));
    p.fillRect(QRect(QPoint(0, 0), size), fill);
    p.setPen(QPen(QColor(0xb8, 0xc8, 0xe6), 1));
    p.drawLine(0, size.height() - 1, size.width(), size.height() - 1);
    // Leaves 4 units above and below: a banner 40 high gets a glyph of 32 at y = 4. The floor of 8
    // keeps the size positive for very low banners.
    const int glyphSize = qMax(8, size.height() - 8);
    p.drawPixmap(6, (size.height() - glyphSize) / 2,
                 glyphPixmap(glyph, glyphSize, devicePixelRatio));
    return pixmap;
}

}  // namespace quobix
