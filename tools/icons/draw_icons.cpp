// Draws every picture the program embeds: toolbar and menu icons, tree icons, backgrounds, the
// contact placeholder and the two iPhone connection tips pictures. Run offscreen:
//   QT_QPA_PLATFORM=offscreen draw_icons <output folder> [--sheet <contact sheet.png> [--zoom]]
// Icons are drawn in a 100 x 100 design space and rendered at their final pixel size, so the
// anti-aliasing is done once, at the size the program shows them.
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#ifdef QCP_HAVE_SVG
#include <QSvgGenerator>
#endif

#include <cstdio>
#include <functional>

namespace {

// The palette every picture draws from; the Light, Mid and Dark variants mostly serve as the two
// ends of a gradient around the base color.
const QColor kOrange(0xD0, 0x41, 0x1E);
const QColor kOrangeMid(0xE5, 0x6A, 0x45);
const QColor kOrangeLight(0xEE, 0x99, 0x87);
const QColor kPeach(0xF5, 0xD0, 0xC9);
const QColor kBlue(0x29, 0x99, 0xFF);
const QColor kBlueDark(0x1C, 0x6F, 0xC4);
const QColor kBlueLight(0x81, 0xC0, 0xE0);
const QColor kInk(0x3A, 0x41, 0x4D);
const QColor kInkLight(0x5C, 0x65, 0x73);
const QColor kGrey(0x9A, 0xA3, 0xAE);
const QColor kPaperEdge(0xC3, 0xC9, 0xD2);
const QColor kGreen(0x5F, 0xB0, 0x3B);
const QColor kGreenDark(0x3F, 0x86, 0x24);
const QColor kAmber(0xF4, 0xB3, 0x4C);
const QColor kAmberDark(0xDB, 0x8E, 0x23);

using Painter = std::function<void(QPainter &)>;

// One output file: the drawing, its final pixel size and where it goes under the output folder.
struct Picture {
    // Path relative to the output folder, possibly with subfolders; a ".jpg" ending makes main
    // save it as JPEG, and any other ending as PNG.
    QString name;
    // Final pixel size. With designSpace the 100 x 100 drawing is scaled to it separately on each
    // axis, so a size that is not square stretches the drawing.
    QSize size;
    Painter paint;
    bool designSpace = true; // true: paint works in 100 x 100 units
};

// A top-to-bottom gradient along r's left edge, in the painter's logical coordinates, so it
// follows the design-space scale as the shapes do.
QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// The middle stop sits at 0.45 rather than at the centre, which puts the lightest band slightly
// left of the middle.
QLinearGradient horizontal(const QRectF &r, const QColor &left, const QColor &mid, const QColor &right)
{
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, left);
    g.setColorAt(0.45, mid);
    g.setColorAt(1, right);
    return g;
}

// A soft drop shadow under a shape keeps flat icons readable on the white toolbar.
void shadow(QPainter &p, const QPainterPath &shape, qreal dy = 2.0)
{
    // Black at alpha 28, moved down by dy. Callers draw it before the shape itself, so only its
    // lower edge shows. save and restore keep the caller's pen and brush.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawPath(shape.translated(0, dy));
    p.restore();
}

enum class PhoneKind { Ios, Android };

// Every measure is a fraction of r, so one routine serves large and small phones. The Ios kind has
// an ink gradient and deeper top and bottom margins: for r of 36 x 66 it gets side margins of
// 4.32, a top of 8.58 and a bottom of 12.54, leaving a screen of 27.36 x 44.88. Without detailed,
// only the body and screen are drawn.
void phone(QPainter &p, const QRectF &r, PhoneKind kind, bool detailed = true)
{
    const qreal radius = r.width() * 0.2;
    QPainterPath body;
    body.addRoundedRect(r, radius, radius);
    shadow(p, body);
    const bool ios = kind == PhoneKind::Ios;
    p.setPen(Qt::NoPen);
    p.setBrush(ios ? vertical(r, kInkLight, kInk) : vertical(r, kGreen.lighter(112), kGreenDark));
    p.drawPath(body);

    const qreal side = r.width() * 0.12;
    const qreal top = r.height() * (ios ? 0.13 : 0.1);
    const qreal bottom = r.height() * (ios ? 0.19 : 0.14);
    const QRectF screen(r.left() + side, r.top() + top, r.width() - 2 * side, r.height() - top - bottom);
    p.setBrush(vertical(screen, QColor(0xF2, 0xF9, 0xFF), QColor(0xBF, 0xE0, 0xF7)));
    p.drawRoundedRect(screen, r.width() * 0.04, r.width() * 0.04);

    if (!detailed)
        return;
    if (ios) {
        // A ring 16% of the width across, centred in the bottom margin, and a speaker slot set in
        // the top margin.
        const qreal d = r.width() * 0.16;
        const QPointF c(r.center().x(), r.bottom() - bottom / 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xD6, 0xDB, 0xE2), r.width() * 0.04));
        p.drawEllipse(c, d / 2, d / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8C, 0x94, 0xA0));
        p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.12, r.top() + top * 0.42,
                                 r.width() * 0.24, top * 0.2),
                          top * 0.1, top * 0.1);
    } else {
        p.setBrush(QColor(255, 255, 255, 200));
        // Three dots in the bottom margin, spaced 20% of the width apart.
        const qreal y = r.bottom() - bottom / 2;
        const qreal dot = r.width() * 0.055;
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(r.center().x() + i * r.width() * 0.2, y), dot, dot);
    }
}

// The outline runs down the left side, along the lower half of an ellipse whose height e is 32% of
// the width, up the right side and back over the upper half; arcTo takes whole degrees. The top
// face is painted last, over the side gradient and the bands.
void cylinder(QPainter &p, const QRectF &r, const QColor &base, const QColor &dark, bool bands = true)
{
    const qreal e = r.width() * 0.32;
    QPainterPath outline;
    outline.moveTo(r.left(), r.top() + e / 2);
    outline.lineTo(r.left(), r.bottom() - e / 2);
    outline.arcTo(QRectF(r.left(), r.bottom() - e, r.width(), e), 180, 180);
    outline.lineTo(r.right(), r.top() + e / 2);
    outline.arcTo(QRectF(r.left(), r.top(), r.width(), e), 0, 180);
    outline.closeSubpath();
    shadow(p, outline);
    p.setPen(Qt::NoPen);
    p.setBrush(horizontal(r, dark, base.lighter(115), dark));
    p.drawPath(outline);

    if (bands) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 140), r.width() * 0.035));
        // h is the straight part of the side. For r of 68 x 54, e is 21.76 and h is 32.24, so the
        // bands fall 10.75 and 21.49 below the top.
        const qreal h = r.height() - e;
        for (int i = 1; i <= 2; ++i) {
            const qreal y = r.top() + h * i / 3.0;
            // Unlike arcTo, drawArc counts angles in sixteenths of a degree, hence 180 * 16 for
            // the lower half of the ellipse.
            p.drawArc(QRectF(r.left(), y, r.width(), e), 180 * 16, 180 * 16);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(QRectF(r.left(), r.top(), r.width(), e), base.lighter(135), base.lighter(112)));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), e));
}

void blueCylinder(QPainter &p, const QRectF &r, bool bands = true)
{
    cylinder(p, r, kBlue, kBlueDark, bands);
}

// A thick arrow from `from` to `to`, outlined in white so it stays visible over other shapes.
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color, qreal width = 12)
{
    // The arrow is first built along the x axis from 0 to len. Its shaft is width wide, and its
    // head reaches 1.55 width on each side and is 1.45 width long; with width 12 the head spreads
    // 18.6 each way over the last 17.4 units. It is then rotated by minus the line's
    // counter-clockwise angle, because y points down, and moved to from.
    const QLineF line(from, to);
    const qreal len = line.length();
    const qreal head = width * 1.55;
    const qreal headLen = width * 1.45;
    QPainterPath path;
    path.moveTo(0, -width / 2);
    path.lineTo(len - headLen, -width / 2);
    path.lineTo(len - headLen, -head);
    path.lineTo(len, 0);
    path.lineTo(len - headLen, head);
    path.lineTo(len - headLen, width / 2);
    path.lineTo(0, width / 2);
    path.closeSubpath();
    QTransform t;
    t.translate(from.x(), from.y());
    t.rotate(-line.angle());
    const QPainterPath placed = t.map(path);
    p.save();
    // The white outline is stroked first and the fill is painted over it, so only the outer half
    // of the 4.5-wide pen stays visible.
    p.setPen(QPen(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(placed);
    p.setPen(Qt::NoPen);
    // The gradient spans the placed arrow's bounding box from top to bottom, whatever the arrow's
    // direction.
    QLinearGradient g(placed.boundingRect().topLeft(), placed.boundingRect().bottomLeft());
    g.setColorAt(0, color.lighter(118));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.drawPath(placed);
    p.restore();
}

// A page with its top-right corner folded over 30% of the width, and four grey text lines starting
// at 38% of the height and spaced 14% apart.
void document(QPainter &p, const QRectF &r)
{
    const qreal fold = r.width() * 0.3;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    shadow(p, page);
    p.setPen(QPen(kPaperEdge, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(r, Qt::white, QColor(0xF2, 0xF4, 0xF7)));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xDD, 0xE2, 0xE8));
    p.drawPath(corner);
    p.setPen(QPen(QColor(0xB5, 0xBD, 0xC8), 3.5, Qt::SolidLine, Qt::RoundCap));
    const qreal x0 = r.left() + r.width() * 0.18;
    const qreal x1 = r.right() - r.width() * 0.18;
    for (int i = 0; i < 4; ++i) {
        const qreal y = r.top() + r.height() * (0.38 + 0.14 * i);
        // The last line stops halfway across.
        p.drawLine(QPointF(x0, y), QPointF(i == 3 ? (x0 + x1) / 2 : x1, y));
    }
}

// A head circle 46% of the width across, centred at the top, over shoulders that start 1.08 head
// diameters down and curve between the two sides. The parts are united into one path so callers
// can fill, shadow or intersect it as a single shape.
QPainterPath personPath(const QRectF &r)
{
    QPainterPath path;
    const qreal headD = r.width() * 0.46;
    path.addEllipse(QRectF(r.center().x() - headD / 2, r.top(), headD, headD));
    const qreal shoulderTop = r.top() + headD * 1.08;
    QPainterPath body;
    body.moveTo(r.left(), r.bottom());
    body.lineTo(r.left(), shoulderTop + r.width() * 0.42);
    body.cubicTo(r.left(), shoulderTop, r.right(), shoulderTop, r.right(), shoulderTop + r.width() * 0.42);
    body.lineTo(r.right(), r.bottom());
    body.closeSubpath();
    return path.united(body);
}

void person(QPainter &p, const QRectF &r, const QColor &top, const QColor &bottom)
{
    const QPainterPath path = personPath(r);
    shadow(p, path);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r, top, bottom));
    p.drawPath(path);
}

// A disc with a white ring 22% of the radius thick and a white bar reaching half the radius on
// each side of the centre; plus adds the vertical bar.
void badge(QPainter &p, QPointF c, qreal radius, const QColor &color, bool plus)
{
    p.setPen(QPen(Qt::white, radius * 0.22));
    p.setBrush(vertical(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), color.lighter(120), color));
    p.drawEllipse(c, radius, radius);
    p.setPen(QPen(Qt::white, radius * 0.34, Qt::SolidLine, Qt::RoundCap));
    const qreal a = radius * 0.5;
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    if (plus)
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

// Corner radii, tab depth and insets are fixed design units, so only the overall width and height
// follow r. The back with its tab is drawn first, then a white sheet, then the front panel
// starting 22 units down, which covers the sheet's lower part.
void folder(QPainter &p, const QRectF &r)
{
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 6);
    back.quadTo(r.left(), r.top(), r.left() + 6, r.top());
    back.lineTo(r.left() + r.width() * 0.34, r.top());
    back.lineTo(r.left() + r.width() * 0.44, r.top() + 10);
    back.lineTo(r.right() - 6, r.top() + 10);
    back.quadTo(r.right(), r.top() + 10, r.right(), r.top() + 16);
    back.lineTo(r.right(), r.bottom() - 4);
    back.quadTo(r.right(), r.bottom(), r.right() - 4, r.bottom());
    back.lineTo(r.left() + 4, r.bottom());
    back.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 4);
    back.closeSubpath();
    shadow(p, back);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmberDark);
    p.drawPath(back);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 235));
    p.drawRect(QRectF(r.left() + 8, r.top() + 14, r.width() - 16, r.height() * 0.35));
    QPainterPath front;
    const qreal ft = r.top() + 22;
    front.moveTo(r.left() + 4, ft);
    front.lineTo(r.right() - 4, ft);
    front.quadTo(r.right(), ft, r.right(), ft + 4);
    front.lineTo(r.right(), r.bottom() - 4);
    front.quadTo(r.right(), r.bottom(), r.right() - 4, r.bottom());
    front.lineTo(r.left() + 4, r.bottom());
    front.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 4);
    front.lineTo(r.left(), ft + 4);
    front.quadTo(r.left(), ft, r.left() + 4, ft);
    p.setBrush(vertical(QRectF(r.left(), ft, r.width(), r.bottom() - ft), kAmber.lighter(112), kAmber));
    p.drawPath(front);
}

void musicDisc(QPainter &p, const QRectF &r)
{
    QPainterPath disc;
    disc.addEllipse(r);
    shadow(p, disc);
    // The gradient's centre is moved up and to the left of the disc's centre, which lights the
    // disc's upper-left side.
    QRadialGradient g(r.center() - QPointF(r.width() * 0.15, r.height() * 0.2), r.width() * 0.7);
    g.setColorAt(0, kOrangeLight);
    g.setColorAt(1, kOrange);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(disc);
    p.setPen(QPen(QColor(255, 255, 255, 90), r.width() * 0.03));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.08, r.width() * 0.08, -r.width() * 0.08, -r.width() * 0.08));
    // A pair of beamed eighth notes.
    const qreal u = r.width() / 100.0;
    const QPointF o = r.topLeft();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath beam;
    beam.moveTo(o + QPointF(40 * u, 28 * u));
    beam.lineTo(o + QPointF(70 * u, 20 * u));
    beam.lineTo(o + QPointF(70 * u, 30 * u));
    beam.lineTo(o + QPointF(40 * u, 38 * u));
    beam.closeSubpath();
    p.drawPath(beam);
    p.drawRect(QRectF(o + QPointF(40 * u, 30 * u), QSizeF(5 * u, 36 * u)));
    p.drawRect(QRectF(o + QPointF(65 * u, 22 * u), QSizeF(5 * u, 36 * u)));
    p.save();
    for (const QPointF head : {QPointF(35 * u, 68 * u), QPointF(60 * u, 60 * u)}) {
        p.save();
        // Each note head is an ellipse tilted 20 degrees in its own translated frame; the inner
        // save and restore put the frame back for the next head.
        p.translate(o + head);
        p.rotate(-20);
        p.drawEllipse(QPointF(0, 0), 10 * u, 7.5 * u);
        p.restore();
    }
    p.restore();
}

// ---- the pictures -------------------------------------------------------------------------

// The application's own icon (menus, task bar, window): a contact card on an orange tile, going
// to an Android phone. Few, large shapes so that it still reads at 16 pixels.
void drawAppIcon(QPainter &p)
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
    shadow(p, tile, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(QRectF(4, 4, 92, 92), kOrangeMid, kOrange));
    p.drawPath(tile);

    const QRectF card(13, 16, 48, 62);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 7, 7);
    shadow(p, cardPath);
    p.setBrush(vertical(card, Qt::white, QColor(0xEE, 0xF1, 0xF5)));
    p.drawPath(cardPath);
    p.setBrush(vertical(card, kBlue, kBlueDark));
    // The blue figure is clipped to the card's rounded outline so that none of it can fall outside
    // the card.
    p.drawPath(personPath(QRectF(22, 23, 30, 43)).intersected(cardPath));

    phone(p, QRectF(60, 34, 28, 52), PhoneKind::Android, false);
    // Drawn last, the arrow runs from the card over the phone.
    arrow(p, QPointF(36, 73), QPointF(78, 73), kAmber, 11);
}

void drawBackup(QPainter &p)
{
    blueCylinder(p, QRectF(16, 40, 68, 54));
    // The tip at y 58 lands on the cylinder's top face, which spans y 40 to 61.76.
    arrow(p, QPointF(50, 4), QPointF(50, 58), kOrange, 16);
}

void drawI2A(QPainter &p)
{
    phone(p, QRectF(4, 14, 36, 66), PhoneKind::Ios);
    phone(p, QRectF(60, 14, 36, 66), PhoneKind::Android);
    // Drawn after both phones, from inside the left one to inside the right one; its white outline
    // keeps it readable over them.
    arrow(p, QPointF(26, 52), QPointF(76, 52), kOrange, 13);
}

void drawA2A(QPainter &p)
{
    phone(p, QRectF(4, 14, 36, 66), PhoneKind::Android);
    phone(p, QRectF(60, 14, 36, 66), PhoneKind::Android);
    arrow(p, QPointF(26, 52), QPointF(76, 52), kOrange, 13);
}

void drawDb2A(QPainter &p)
{
    blueCylinder(p, QRectF(2, 30, 42, 54));
    phone(p, QRectF(60, 14, 36, 66), PhoneKind::Android);
    arrow(p, QPointF(28, 54), QPointF(76, 54), kOrange, 13);
}

void drawExport(QPainter &p)
{
    // The arrow leaves the page to the right; drawImport below mirrors this, with a blue arrow
    // entering from the left.
    document(p, QRectF(12, 6, 58, 84));
    arrow(p, QPointF(42, 62), QPointF(97, 62), kOrange, 14);
}

void drawImport(QPainter &p)
{
    document(p, QRectF(34, 6, 58, 84));
    arrow(p, QPointF(3, 62), QPointF(60, 62), kBlue, 14);
}

void drawPrint(QPainter &p)
{
    // The drawing order makes the paper pass through the printer. The incoming sheet goes first,
    // so the body hides its lower part. The outgoing sheet goes after the body, so it covers the
    // body from the dark slot down.
    const QRectF paperIn(26, 6, 48, 34);
    p.setPen(QPen(kPaperEdge, 2.5));
    p.setBrush(Qt::white);
    p.drawRect(paperIn);
    QPainterPath body;
    body.addRoundedRect(QRectF(6, 32, 88, 40), 9, 9);
    shadow(p, body);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(QRectF(6, 32, 88, 40), kInkLight, kInk));
    p.drawPath(body);
    p.setBrush(QColor(0x27, 0x2C, 0x35));
    p.drawRoundedRect(QRectF(20, 58, 60, 8), 3, 3);
    p.setBrush(kOrangeMid);
    p.drawEllipse(QPointF(80, 44), 4, 4);
    const QRectF paperOut(26, 62, 48, 32);
    p.setPen(QPen(kPaperEdge, 2.5));
    p.setBrush(vertical(paperOut, Qt::white, QColor(0xF2, 0xF4, 0xF7)));
    p.drawRect(paperOut);
    p.setPen(QPen(kBlueLight, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(34, 74), QPointF(66, 74));
    p.drawLine(QPointF(34, 84), QPointF(56, 84));
}

void drawNewContact(QPainter &p)
{
    person(p, QRectF(8, 8, 64, 84), kBlue.lighter(115), kBlueDark);
    badge(p, QPointF(74, 72), 20, kOrange, true);
}

void drawFromItunes(QPainter &p)
{
    musicDisc(p, QRectF(4, 4, 68, 68));
    // A small cylinder without bands at the lower right, with the arrow pointing from the disc
    // into it.
    blueCylinder(p, QRectF(60, 52, 36, 44), false);
    arrow(p, QPointF(50, 48), QPointF(72, 70), kBlue, 10);
}

void drawDelete(QPainter &p)
{
    QPainterPath can;
    can.moveTo(20, 30);
    can.lineTo(80, 30);
    can.lineTo(74, 92);
    can.quadTo(73, 96, 68, 96);
    can.lineTo(32, 96);
    can.quadTo(27, 96, 26, 92);
    can.closeSubpath();
    shadow(p, can);
    p.setPen(Qt::NoPen);
    p.setBrush(horizontal(QRectF(20, 30, 60, 66), kOrange, kOrangeMid, kOrange));
    p.drawPath(can);
    p.setPen(QPen(QColor(255, 255, 255, 170), 5, Qt::SolidLine, Qt::RoundCap));
    // The lower end of each rib moves out by 8% of its distance from x 50: 38 ends at 37.04, 62
    // ends at 62.96, and the middle rib stays upright.
    for (const qreal x : {38.0, 50.0, 62.0})
        p.drawLine(QPointF(x, 42), QPointF(x + (x - 50) * 0.08, 84));
    p.setPen(Qt::NoPen);
    // The lid and handle go on after the body so they overlap its top; the white rectangle opens
    // up the handle.
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(12, 18, 76, 10), 4, 4);
    p.drawRoundedRect(QRectF(38, 8, 24, 12), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(43, 13, 14, 5));
}

void drawOpenDbFolder(QPainter &p)
{
    folder(p, QRectF(4, 12, 86, 70));
    blueCylinder(p, QRectF(56, 46, 38, 50), false);
}

void drawExit(QPainter &p)
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(10, 6, 52, 88), 5, 5);
    shadow(p, frame);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(frame);
    // The door is a quadrilateral whose right edge is shifted down, so it looks swung open.
    QPainterPath door;
    door.moveTo(18, 14);
    door.lineTo(50, 20);
    door.lineTo(50, 92);
    door.lineTo(18, 86);
    door.closeSubpath();
    p.setBrush(vertical(QRectF(18, 14, 32, 78), kOrangeLight, kOrange));
    p.drawPath(door);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(43, 56), 3.5, 3.5);
    arrow(p, QPointF(46, 50), QPointF(98, 50), kBlue, 14);
}

void drawHelp(QPainter &p)
{
    const QRectF r(6, 6, 88, 88);
    QPainterPath circle;
    circle.addEllipse(r);
    shadow(p, circle);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r, kBlue.lighter(118), kBlueDark));
    p.drawPath(circle);
    QPainterPath q;
    // The hook of the question mark is a stroked open path; round caps and joins round off its
    // ends and bend.
    q.moveTo(36, 38);
    q.cubicTo(36, 22, 64, 20, 64, 37);
    q.cubicTo(64, 48, 50, 49, 50, 62);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(50, 77), 6.5, 6.5);
}

void drawUnmount(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(50, 12);
    tri.lineTo(88, 56);
    tri.lineTo(12, 56);
    tri.closeSubpath();
    QPainterPath bar;
    bar.addRoundedRect(QRectF(12, 66, 76, 16), 4, 4);
    // One shadow serves both parts through their union; the pen then strokes each part with
    // rounded joins.
    QPainterPath both = tri.united(bar);
    shadow(p, both);
    p.setPen(QPen(kOrange, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(QRectF(12, 12, 76, 70), kOrangeLight, kOrange));
    p.drawPath(tri);
    p.drawPath(bar);
}

void drawEdit(QPainter &p)
{
    p.save();
    // The pencil is drawn lengthwise along x around the centre and then turned 45 degrees, so it
    // points up to the right. The shadow is cast in that rotated frame, so its offset runs along
    // the pencil's own y axis.
    p.translate(50, 50);
    p.rotate(-45);
    QPainterPath pencil;
    pencil.addRoundedRect(QRectF(-32, -11, 58, 22), 3, 3);
    shadow(p, pencil);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(QRectF(-32, -11, 58, 22), kOrangeLight, kOrange));
    p.drawRect(QRectF(-22, -11, 48, 22));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(-36, -11, 12, 22), 4, 4);
    p.setBrush(kGrey);
    p.drawRect(QRectF(-25, -11, 5, 22));
    QPainterPath tip;
    tip.moveTo(26, -11);
    tip.lineTo(44, 0);
    tip.lineTo(26, 11);
    tip.closeSubpath();
    p.setBrush(kPeach);
    p.drawPath(tip);
    QPainterPath lead;
    lead.moveTo(37, -4.3);
    lead.lineTo(44, 0);
    lead.lineTo(37, 4.3);
    lead.closeSubpath();
    p.setBrush(kInk);
    p.drawPath(lead);
    // Restored before the baseline so that the line under the pencil stays horizontal.
    p.restore();
    p.setPen(QPen(kInkLight, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 92), QPointF(86, 92));
}

void drawGroup(QPainter &p)
{
    // The smaller, lighter figure goes first so that the front one overlaps it.
    person(p, QRectF(44, 8, 50, 66), kBlueLight, kBlueLight.darker(118));
    person(p, QRectF(8, 26, 56, 72), kBlue.lighter(112), kBlueDark);
}

void drawDevices(QPainter &p)
{
    phone(p, QRectF(10, 6, 44, 80), PhoneKind::Ios, false);
    // The second phone is drawn over the first, as the second cylinder is in drawDatabases.
    phone(p, QRectF(46, 18, 44, 80), PhoneKind::Android, false);
}

void drawDatabases(QPainter &p)
{
    blueCylinder(p, QRectF(34, 4, 60, 62), false);
    blueCylinder(p, QRectF(6, 34, 60, 62), false);
}

void drawIphone(QPainter &p)
{
    phone(p, QRectF(22, 4, 56, 92), PhoneKind::Ios, false);
}

void drawAndroid(QPainter &p)
{
    phone(p, QRectF(22, 4, 56, 92), PhoneKind::Android, false);
}

void drawDatabase(QPainter &p)
{
    blueCylinder(p, QRectF(14, 6, 72, 88), false);
}

void drawAdd(QPainter &p)
{
    // Radius 42 fills most of the 100-unit square, so the sign still shows at 16 pixels.
    badge(p, QPointF(50, 50), 42, kBlue, true);
}

void drawRemove(QPainter &p)
{
    badge(p, QPointF(50, 50), 42, kOrange, false);
}

void drawSearch(QPainter &p)
{
    // The handle goes first so that the lens covers its inner end; the white glint is an arc from
    // 100 to 170 degrees, again given in sixteenths.
    p.setPen(QPen(kOrange, 15, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(64, 64), QPointF(88, 88));
    p.setPen(QPen(kInk, 10));
    p.setBrush(QColor(0xD8, 0xEC, 0xFB));
    p.drawEllipse(QPointF(42, 42), 28, 28);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(26, 26, 32, 32), 100 * 16, 70 * 16);
}

void drawDropArrow(QPainter &p)
{
    // Rendered at 10 x 7 pixels, the square design space is squeezed vertically by the unequal
    // scale factors.
    QPainterPath tri;
    tri.moveTo(8, 22);
    tri.lineTo(92, 22);
    tri.lineTo(50, 80);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(tri);
}

void drawEmptyContact(QPainter &p)
{
    // The whole square is filled, so unlike the icons this picture has no transparent background;
    // the figure reaches the bottom edge.
    p.fillRect(QRectF(0, 0, 100, 100), vertical(QRectF(0, 0, 100, 100), QColor(0xF1, 0xF4, 0xF8), QColor(0xDC, 0xE2, 0xEA)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB4, 0xBE, 0xCB));
    p.drawPath(personPath(QRectF(22, 18, 56, 82)));
}

void drawSubwinBackground(QPainter &p)
{
    // Drawn in its own pixel coordinates, because designSpace is false for it.
    const QRectF all(0, 0, 400, 250);
    p.fillRect(all, Qt::white);
    p.fillRect(QRectF(0, 0, 400, 70), vertical(QRectF(0, 0, 400, 70), QColor(0xFB, 0xE6, 0xDF), Qt::white));
    p.fillRect(QRectF(0, 0, 400, 3), vertical(QRectF(0, 0, 400, 3), kOrangeLight, kPeach));
    // A bluish glow centred on the bottom-right corner, fading to full transparency 170 pixels
    // out.
    QRadialGradient glow(QPointF(400, 250), 170);
    glow.setColorAt(0, QColor(0xE3, 0xF1, 0xFB, 150));
    glow.setColorAt(1, QColor(0xE3, 0xF1, 0xFB, 0));
    p.fillRect(all, glow);
}

void drawMainBackground(QPainter &p)
{
    p.fillRect(QRectF(0, 0, 1920, 1080), Qt::white);
    const QRectF band(0, 0, 1920, 130);
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    g.setColorAt(0, QColor(0xFC, 0xE4, 0xDB));
    g.setColorAt(0.6, QColor(0xFE, 0xF4, 0xF0));
    g.setColorAt(1, Qt::white);
    p.fillRect(band, g);
    p.fillRect(QRectF(0, 0, 1920, 3), kOrangeLight);
}

// Uses a pixel size rather than a point size, so text measures the same whatever the screen
// resolution; Qt substitutes another family when the named one is missing.
QFont uiFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The largest size up to pixelSize at which `text` fits in one line of `width`: a picture's
// caption is never cut, whatever the font at hand.
QFont fittedFont(const QString &text, qreal width, int pixelSize, bool bold = false)
{
    QFont f = uiFont(pixelSize, bold);
    // Shrinks the font one pixel at a time while the text is too wide. It never goes below 7
    // pixels, and at that size the text is returned as it is.
    while (f.pixelSize() > 7 && QFontMetricsF(f).horizontalAdvance(text) > width)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// A rounded pill with the knob on the right when on and on the left when off. The knob is 4 pixels
// smaller than the height, with a faint shadow 1 pixel below it.
void toggle(QPainter &p, const QRectF &r, bool on)
{
    p.setPen(Qt::NoPen);
    p.setBrush(on ? kGreen : QColor(0xE1, 0xE5, 0xEA));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal d = r.height() - 4;
    const QPointF c(on ? r.right() - 2 - d / 2 : r.left() + 2 + d / 2, r.center().y());
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(c + QPointF(0, 1), d / 2, d / 2);
    p.setBrush(Qt::white);
    p.drawEllipse(c, d / 2, d / 2);
}

// A settings screen with the Contacts switch of an account turned off.
void drawIphoneTips(QPainter &p)
{
    const QRectF all(0, 0, 360, 240);
    p.fillRect(all, QColor(0xEE, 0xF1, 0xF5));
    p.fillRect(QRectF(0, 0, 360, 36), vertical(QRectF(0, 0, 360, 36), QColor(0xFA, 0xFB, 0xFC), QColor(0xE6, 0xEA, 0xEF)));
    p.setPen(kInk);
    p.setFont(uiFont(15, true));
    p.drawText(QRectF(0, 0, 360, 36), Qt::AlignCenter, QStringLiteral("Account"));
    p.setPen(kBlue);
    p.setFont(uiFont(13));
    p.drawText(QRectF(12, 0, 120, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("\u2039 Settings"));

    const QStringList rows{QStringLiteral("Mail"), QStringLiteral("Contacts"), QStringLiteral("Calendars"),
                           QStringLiteral("Notes")};
    // Paired with rows by index: only the second row, Contacts, is off.
    const QList<bool> states{true, false, true, true};
    const qreal top = 54;
    const qreal h = 38;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // One white card holds all the rows: 4 rows of 38 make it 152 high, from y 54 to 206.
    p.drawRoundedRect(QRectF(14, top, 332, h * rows.size()), 8, 8);
    for (int i = 0; i < rows.size(); ++i) {
        const QRectF row(14, top + i * h, 332, h);
        // No separator is drawn above the first row.
        if (i > 0) {
            p.setPen(QPen(QColor(0xDD, 0xE1, 0xE6), 1));
            p.drawLine(QPointF(row.left() + 14, row.top()), QPointF(row.right(), row.top()));
        }
        p.setPen(kInk);
        p.setFont(uiFont(14));
        p.drawText(row.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, rows.at(i));
        toggle(p, QRectF(row.right() - 64, row.center().y() - 12, 48, 24), states.at(i));
    }
    // Frames the second row, y 92 to 130, with 2 pixels to spare above and below.
    const QRectF mark(8, top + h - 2, 344, h + 4);
    p.setPen(QPen(kOrange, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(mark, 8, 8);
    p.setPen(kOrange);
    const QString note = QStringLiteral("Turn Contacts off for every account that syncs them");
    // Placed 8 pixels below the card, from y 214 to 234 inside the picture's 240 height;
    // fittedFont keeps the text within the 332 width.
    const QRectF noteRect(14, top + h * rows.size() + 8, 332, 20);
    p.setFont(fittedFont(note, noteRect.width(), 12, true));
    p.drawText(noteRect, Qt::AlignLeft | Qt::AlignVCenter, note);
}

// A sync settings panel with "Sync Contacts" ticked.
void drawItunesTips(QPainter &p)
{
    const QRectF all(0, 0, 360, 180);
    p.fillRect(all, QColor(0xEE, 0xF1, 0xF5));
    p.fillRect(QRectF(0, 0, 360, 30), vertical(QRectF(0, 0, 360, 30), QColor(0xFA, 0xFB, 0xFC), QColor(0xE2, 0xE6, 0xEC)));
    const QStringList tabs{QStringLiteral("Summary"), QStringLiteral("Info"), QStringLiteral("Music"), QStringLiteral("Photos")};
    p.setFont(uiFont(12));
    for (int i = 0; i < tabs.size(); ++i) {
        // The tabs start 82 apart and are 76 wide; index 1 is highlighted and gets white text.
        const QRectF tab(14 + i * 82, 4, 76, 24);
        if (i == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRoundedRect(tab, 5, 5);
            p.setPen(Qt::white);
        } else {
            p.setPen(kInkLight);
        }
        p.drawText(tab, Qt::AlignCenter, tabs.at(i));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(14, 42, 332, 124), 8, 8);

    const QRectF box(32, 62, 20, 20);
    p.setPen(QPen(kBlueDark, 1.5));
    p.setBrush(kBlue);
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    // The tick is an open stroked path of two segments inside the 20-unit box.
    tick.moveTo(box.left() + 4.5, box.center().y() + 0.5);
    tick.lineTo(box.left() + 8.5, box.bottom() - 5);
    tick.lineTo(box.right() - 4.5, box.top() + 5);
    p.drawPath(tick);
    p.setPen(kInk);
    p.setFont(uiFont(15, true));
    p.drawText(QRectF(62, 58, 270, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Sync Contacts"));

    p.setFont(uiFont(12));
    p.setPen(kInkLight);
    const QRectF radioAll(62, 96, 14, 14);
    p.setPen(QPen(kBlueDark, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(radioAll);
    p.setBrush(kBlue);
    // The first radio button is the chosen one, shown by its filled inner dot.
    p.drawEllipse(radioAll.adjusted(3.5, 3.5, -3.5, -3.5));
    p.setPen(kInkLight);
    p.drawText(QRectF(84, 90, 250, 26), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("All contacts"));
    p.setPen(QPen(kPaperEdge, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(62, 124, 14, 14));
    p.setPen(kInkLight);
    p.drawText(QRectF(84, 118, 250, 26), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Selected groups"));

    p.setPen(QPen(kOrange, 3));
    p.setBrush(Qt::NoBrush);
    // Frames the ticked box together with its label.
    p.drawRoundedRect(QRectF(24, 54, 200, 36), 8, 8);
}

QImage render(const Picture &pic)
{
    QImage img(pic.size, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent so that the icons keep clear corners.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // For design-space pictures the 100-unit drawing is scaled to the final size, for example by
    // 0.58 for a 58-pixel toolbar icon, so anti-aliasing happens at that size.
    if (pic.designSpace)
        p.scale(pic.size.width() / 100.0, pic.size.height() / 100.0);
    pic.paint(p);
    // Ending the painter before returning makes sure all the drawing has reached the image.
    p.end();
    return img;
}

// Icon theme sizes a desktop looks for; the installed icon is named after the application id.
const QString kAppIconName = QStringLiteral("example.quillmarten.ContactPorter");
const QList<int> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// Returns one picture per size, each drawn anew at that size rather than scaled from another. For
// size 48 the path is hicolor/48x48/apps/ followed by the icon name and ".png".
QList<Picture> appIcons()
{
    QList<Picture> icons;
    for (int size : kAppIconSizes)
        icons.append({QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppIconName),
                      QSize(size, size), drawAppIcon});
    return icons;
}

// The order here is the order in which files are written and cells appear on the contact sheet.
// The four entries marked false draw in their own pixels. With the nine application icons
// appended, there are 39 pictures.
QList<Picture> pictures()
{
    const QSize toolbar(58, 58);
    const QSize tree(18, 18);
    return QList<Picture>{
        {QStringLiteral("backup.png"), toolbar, drawBackup},
        {QStringLiteral("i2a.png"), toolbar, drawI2A},
        {QStringLiteral("a2a.png"), toolbar, drawA2A},
        {QStringLiteral("db2a.png"), toolbar, drawDb2A},
        {QStringLiteral("export.png"), toolbar, drawExport},
        {QStringLiteral("print.png"), toolbar, drawPrint},
        {QStringLiteral("new_ct.png"), toolbar, drawNewContact},
        {QStringLiteral("import.png"), toolbar, drawImport},
        {QStringLiteral("from_itunes.png"), toolbar, drawFromItunes},
        {QStringLiteral("del.png"), toolbar, drawDelete},
        {QStringLiteral("open_db_folder.png"), toolbar, drawOpenDbFolder},
        {QStringLiteral("exit.png"), toolbar, drawExit},
        {QStringLiteral("help.png"), toolbar, drawHelp},
        {QStringLiteral("unmount.png"), toolbar, drawUnmount},
        {QStringLiteral("edit.png"), toolbar, drawEdit},
        // Shown in the tree, scaled to width 18 without smoothing: drawn at that size.
        {QStringLiteral("group.png"), tree, drawGroup},
        {QStringLiteral("icon_devices.png"), tree, drawDevices},
        {QStringLiteral("icon_databases.png"), tree, drawDatabases},
        {QStringLiteral("icon_iPhone.png"), tree, drawIphone},
        {QStringLiteral("icon_android.png"), tree, drawAndroid},
        {QStringLiteral("icon_database.png"), tree, drawDatabase},
        {QStringLiteral("add.png"), QSize(16, 16), drawAdd},
        {QStringLiteral("remove.png"), QSize(16, 16), drawRemove},
        {QStringLiteral("search.png"), QSize(32, 32), drawSearch},
        {QStringLiteral("drop-arrow.png"), QSize(10, 7), drawDropArrow},
        {QStringLiteral("empty_contact.png"), QSize(128, 128), drawEmptyContact},
        {QStringLiteral("subwin-bg.png"), QSize(400, 250), drawSubwinBackground, false},
        {QStringLiteral("main-bg.png"), QSize(1920, 1080), drawMainBackground, false},
        {QStringLiteral("iphone_setting1.jpg"), QSize(360, 240), drawIphoneTips, false},
        {QStringLiteral("iTunes_setting1.jpg"), QSize(360, 180), drawItunesTips, false},
    } + appIcons();
}

// All pictures side by side on a grey check board, for looking at them at once.
QImage contactSheet(const QList<Picture> &pics, int zoom)
{
    // Cells are 140 pixels times zoom, in six columns, with the row count rounded up: 39 pictures
    // make 7 rows, a sheet of 840 x 980 at zoom 1.
    const int cell = 140 * zoom;
    const int cols = 6;
    const int rows = int((pics.size() + cols - 1) / cols);
    QImage sheet(cols * cell, rows * cell, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter p(&sheet);
    p.setFont(uiFont(10));
    for (int i = 0; i < pics.size(); ++i) {
        const QRect box((i % cols) * cell, (i / cols) * cell, cell, cell);
        QImage img = render(pics.at(i));
        // When zoomed, pictures up to 64 pixels wide are enlarged without smoothing so that single
        // pixels can be inspected.
        if (zoom > 1 && img.width() <= 64)
            img = img.scaled(img.size() * zoom, Qt::KeepAspectRatio, Qt::FastTransformation);
        // Leaves 10 pixels across and 30 down for margins and the caption. Larger pictures shrink
        // smoothly and keep their shape, so at zoom 1 the 1920 x 1080 background becomes 130 x 73.
        const QSize shown = img.size().boundedTo(QSize(cell - 10, cell - 30));
        if (shown != img.size())
            img = img.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(box.left() + (cell - img.width()) / 2, box.top() + 6, img);
        p.setPen(Qt::darkGray);
        p.drawText(box.adjusted(2, 0, -2, -4), Qt::AlignBottom | Qt::AlignHCenter, pics.at(i).name);
    }
    return sheet;
}

#ifdef QCP_HAVE_SVG
// The same drawing as vector graphics, for desktops that scale icons freely.
bool writeSvg(const QString &path, const Painter &paint)
{
    // The generator's 100 x 100 view box matches the design space, so paint runs unscaled. The
    // function returns false when the folder, the painter or the final write fails, and main then
    // exits with 1.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(100, 100));
    svg.setViewBox(QRectF(0, 0, 100, 100));
    svg.setTitle(QStringLiteral("Quillmarten Contact Porter"));
    QPainter p;
    if (!p.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return p.end();
}
#endif

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication is needed for fonts and painting; with the offscreen platform no display
    // is used.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exit codes are 2 for wrong usage, 1 at the first folder or file that cannot be written, and
    // 0 when all is done.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: draw_icons <output folder> [--sheet <file.png> [--zoom]]\n");
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const QList<Picture> pics = pictures();
    for (const Picture &pic : pics) {
        const QString path = out.filePath(pic.name);
        // Needed for each picture, because names such as those of the application icons contain
        // subfolders.
        if (!QDir().mkpath(QFileInfo(path).path())) {
            std::fprintf(stderr, "cannot create the folder of %s\n", qPrintable(path));
            return 1;
        }
        // JPEG holds no alpha, so those pictures are flattened to RGB32 and saved at quality 90;
        // PNG files keep the default compression through -1.
        const bool jpeg = pic.name.endsWith(QStringLiteral(".jpg"));
        QImage img = render(pic);
        if (jpeg)
            img = img.convertToFormat(QImage::Format_RGB32);
        else if (!pic.designSpace)
            img = img.convertToFormat(QImage::Format_RGB32); // backgrounds are opaque: smaller files
        if (!img.save(path, jpeg ? "JPG" : "PNG", jpeg ? 90 : -1)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
#ifdef QCP_HAVE_SVG
    if (!writeSvg(out.filePath(QStringLiteral("hicolor/scalable/apps/%1.svg").arg(kAppIconName)), drawAppIcon))
        return 1;
#endif
    const qsizetype sheetArg = args.indexOf(QStringLiteral("--sheet"));
    // Index 0 is the program itself, so a real "--sheet" has an index above 0 and needs a file
    // name after it; "--zoom" anywhere makes the sheet three times larger.
    if (sheetArg > 0 && sheetArg + 1 < args.size())
        contactSheet(pics, args.contains(QStringLiteral("--zoom")) ? 3 : 1).save(args.at(sheetArg + 1));
    return 0;
}
