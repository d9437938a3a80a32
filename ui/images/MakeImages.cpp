// Draws the shared pictures of the image lists into the strips menu16.png, state16.png and toolbar32.png.
// Not part of the build; rebuild the strips after a change with:
//   g++ -std=c++20 -fPIC MakeImages.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/makeimages &&
//   QT_QPA_PLATFORM=offscreen /tmp/makeimages <this folder>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <map>

using Draw = std::function<void(QPainter &)>;

namespace {
// Every picture is drawn on a 16 x 16 grid; the painter is scaled for larger images.
QPen Pen(QColor c, double w = 1.2)
{
    // The width is in grid units and grows with the painter's scale, so 1.2 becomes 2.4 pixels in
    // a 32-pixel picture. The round cap is what makes drawPoint in Phone, Calendar and Warning
    // leave a round dot as wide as the pen.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The rounded square behind Letter, shaded from a lighter top to a darker bottom of the same
// colour. The one-unit inset leaves room for the outline, which spreads half its width outwards
// and would be cut off at the picture's edge.
void Tile(QPainter &p, QColor c)
{
    QLinearGradient g(0, 1, 0, 15);
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(1, c.darker(115));
    p.setPen(Pen(c.darker(150), 0.8));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
}

// Draws a head and shoulders around the point at, with s as a size factor. For s = 1 the head
// starts 6.5 above the point, the shoulders peak at about 0.5 above it and end 4 below, and the
// figure is 8 wide. At (8, 10.5) with s = 1.1 it therefore covers y from about 3.4 to 14.9, so a
// larger factor needs a new position to stay in the grid.
void Person(QPainter &p, QPointF at, double s, QColor c)
{
    // The outline width is not multiplied by s, so small figures keep a visible edge.
    p.setPen(Pen(c.darker(160), 0.7));
    p.setBrush(c);
    p.drawEllipse(QRectF(at.x() - 2.2 * s, at.y() - 6.5 * s, 4.4 * s, 4.4 * s));
    QPainterPath body;
    body.moveTo(at.x() - 4 * s, at.y() + 4 * s);
    body.cubicTo(at.x() - 4 * s, at.y() - 2 * s, at.x() + 4 * s, at.y() - 2 * s, at.x() + 4 * s, at.y() + 4 * s);
    body.closeSubpath();
    p.drawPath(body);
}

// The cover colour is the only part that varies, which lets one drawing stand for several kinds of
// bed.
void Bed(QPainter &p, QColor cover)
{
    p.setPen(Pen(QColor(90, 60, 30), 1));
    p.drawLine(QPointF(2, 5), QPointF(2, 13));
    p.drawLine(QPointF(14, 9), QPointF(14, 13));
    p.setBrush(Qt::white);
    p.setPen(Pen(QColor(120, 120, 120), 0.7));
    p.drawRoundedRect(QRectF(2.5, 7, 3.5, 2.5), 1, 1);
    p.setBrush(cover);
    p.setPen(Pen(cover.darker(150), 0.7));
    p.drawRect(QRectF(6, 7.5, 8, 3));
    // Drawn last: the rail at y = 11 covers the lower edge of the blanket, which ends at 10.5.
    p.setPen(Pen(QColor(90, 60, 30), 1.2));
    p.drawLine(QPointF(2, 11), QPointF(14, 11));
}

// The shackle is drawn before the body so that the body, starting at y = 7.5, hides the ends of
// the legs that run down to y = 8.
void Padlock(QPainter &p, bool open)
{
    p.setPen(Pen(QColor(110, 110, 120), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // The open shackle is shifted right: its left leg still enters the body at x = 10.5, while the
    // right one stops at y = 6, above the body and beyond its right edge at 13.
    if (open) {
        shackle.moveTo(10.5, 8);
        shackle.lineTo(10.5, 5);
        shackle.arcTo(QRectF(10.5, 1.5, 4.5, 6), 180, -180);
        shackle.lineTo(15, 6);
    } else {
        shackle.moveTo(5, 8);
        shackle.lineTo(5, 5);
        // Qt counts angles counter-clockwise from three o'clock, so starting at 180 and sweeping
        // -180 goes from the left side over the top to the right. A positive sweep would bend the
        // shackle downwards.
        shackle.arcTo(QRectF(5, 1.5, 6, 6), 180, -180);
        shackle.lineTo(11, 8);
    }
    p.drawPath(shackle);
    QLinearGradient g(0, 7, 0, 15);
    g.setColorAt(0, open ? QColor(120, 210, 120) : QColor(250, 200, 60));
    g.setColorAt(1, open ? QColor(40, 140, 40) : QColor(200, 130, 20));
    p.setBrush(g);
    p.setPen(Pen(open ? QColor(30, 100, 30) : QColor(140, 90, 10), 0.8));
    p.drawRoundedRect(QRectF(3, 7.5, 10, 7), 1.5, 1.5);
    p.setPen(Pen(QColor(60, 40, 10), 1.2));
    p.drawLine(QPointF(8, 10), QPointF(8, 12));
}

// Both states share the same frame, so switching between them in a list changes nothing but the
// tick.
void CheckBox(QPainter &p, bool checked)
{
    p.setPen(Pen(QColor(60, 90, 140), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
    if (checked) {
        p.setPen(Pen(QColor(20, 140, 40), 2));
        p.drawPolyline(QPolygonF({QPointF(4.8, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
    }
}

void Check(QPainter &p)
{
    p.setPen(Pen(QColor(20, 150, 40), 2.6));
    p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
}

void Cross(QPainter &p)
{
    p.setPen(Pen(QColor(210, 30, 30), 2.6));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void Clock(QPainter &p)
{
    p.setPen(Pen(QColor(40, 70, 140), 1.2));
    p.setBrush(QColor(255, 255, 240));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Pen(QColor(30, 30, 30), 1.3));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void Envelope(QPainter &p)
{
    p.setPen(Pen(QColor(150, 110, 40), 0.9));
    p.setBrush(QColor(255, 240, 190));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    // A polyline is stroked but not filled, so the flap leaves the envelope's face as it is.
    p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
}

// The highlight of the gradient sits up and left of the centre, which makes the disc look like a
// ball. The letter is built from a dot and a bar, so no font is involved.
void Info(QPainter &p)
{
    QRadialGradient g(QPointF(6, 5), 9);
    g.setColorAt(0, QColor(120, 180, 255));
    g.setColorAt(1, QColor(20, 80, 200));
    p.setPen(Pen(QColor(10, 50, 140), 0.8));
    p.setBrush(g);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRect(QRectF(7, 6.8, 2, 5.8));
}

void Folder(QPainter &p, bool open)
{
    p.setPen(Pen(QColor(170, 120, 20), 0.8));
    p.setBrush(QColor(250, 205, 90));
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    p.drawRect(QRectF(1.5, 5, 13, 8.5));
    // The open folder is the closed one with a lighter, slanted front laid over it, so the back
    // has to be drawn first.
    if (open) {
        p.setBrush(QColor(255, 230, 140));
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15, 7.5), QPointF(13, 13.5), QPointF(1.5, 13.5)}));
    }
}

// The outline leaves out the top right corner between (10, 1.5) and (13, 4.5) to suggest a cut
// corner. Copy draws this picture twice, so a change here shows there too.
void Page(QPainter &p, bool lines)
{
    p.setPen(Pen(QColor(100, 110, 130), 0.8));
    p.setBrush(Qt::white);
    p.drawPolygon(
        QPolygonF({QPointF(3, 1.5), QPointF(10, 1.5), QPointF(13, 4.5), QPointF(13, 14.5), QPointF(3, 14.5)}));
    if (lines) {
        p.setPen(Pen(QColor(60, 110, 200), 0.8));
        for (double y : {6.0, 8.5, 11.0})
            p.drawLine(QPointF(5, y), QPointF(11, y));
    }
}

// Painted from back to front: the body covers the foot of the upper sheet, and the lower sheet
// then covers the front of the body.
void Printer(QPainter &p)
{
    p.setPen(Pen(QColor(80, 80, 90), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(170, 175, 185));
    p.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10, 7, 4.5));
}

void Disk(QPainter &p)
{
    p.setPen(Pen(QColor(20, 40, 110), 0.8));
    p.setBrush(QColor(50, 90, 190));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1, 1);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void Plus(QPainter &p, QColor c)
{
    // The round caps reach half the pen width past the end points, so a bar from 3 to 13 fills 1.5
    // to 14.5. Longer bars would soon touch the edge of the picture.
    p.setPen(Pen(c, 3));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void Minus(QPainter &p, QColor c)
{
    p.setPen(Pen(c, 3));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
}

void Pencil(QPainter &p)
{
    p.setPen(Pen(QColor(120, 80, 20), 0.8));
    p.setBrush(QColor(250, 200, 70));
    p.drawPolygon(QPolygonF({QPointF(11, 2), QPointF(14, 5), QPointF(6, 13), QPointF(3, 10)}));
    p.setBrush(QColor(60, 60, 60));
    p.drawPolygon(QPolygonF({QPointF(3, 10), QPointF(6, 13), QPointF(2, 14)}));
}

void Magnifier(QPainter &p)
{
    p.setPen(Pen(QColor(60, 60, 70), 1.6));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.setPen(Pen(QColor(120, 80, 40), 2.6));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

void Refresh(QPainter &p)
{
    p.setPen(Pen(QColor(30, 140, 60), 1.8));
    p.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, hence the factor 16. The arc runs counter-clockwise
    // from 30 to 300 degrees and leaves a quarter open at the right; its start, near (12.8, 5.3),
    // lies beside the arrowhead drawn below.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 270 * 16);
    p.setBrush(QColor(30, 140, 60));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14.5, 3.5), QPointF(10.5, 6.5)}));
}

void Key(QPainter &p)
{
    p.setPen(Pen(QColor(150, 110, 10), 1));
    p.setBrush(QColor(250, 210, 60));
    p.drawEllipse(QRectF(1.5, 1.5, 6, 6));
    p.setPen(Pen(QColor(150, 110, 10), 1.8));
    // The shaft follows the diagonal x = y, so both teeth start on it, at (11, 11) and (12.5,
    // 12.5), and stand at right angles to it.
    p.drawLine(QPointF(6.5, 6.5), QPointF(14, 14));
    p.drawLine(QPointF(11, 11), QPointF(13, 9));
    p.drawLine(QPointF(12.5, 12.5), QPointF(14.5, 10.5));
}

void Door(QPainter &p, QColor c)
{
    p.setPen(Pen(c.darker(170), 0.8));
    p.setBrush(c);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QRectF(9.5, 7.5, 1.8, 1.8));
}

// Door leaves its own pen and brush set, so the arrow's pen must be chosen after that call. The
// arrow crosses the door's right edge at 12.5 and ends at 15.
void Exit(QPainter &p)
{
    Door(p, QColor(170, 110, 60));
    p.setPen(Pen(QColor(200, 30, 30), 1.8));
    p.drawLine(QPointF(7, 8), QPointF(15, 8));
    p.drawLine(QPointF(12.5, 5.5), QPointF(15, 8));
    p.drawLine(QPointF(12.5, 10.5), QPointF(15, 8));
}

// The handle is drawn first so that the head covers its upper end.
void Wrench(QPainter &p)
{
    p.setPen(Pen(QColor(90, 90, 100), 2.6));
    p.drawLine(QPointF(4, 12), QPointF(10, 6));
    p.setPen(Pen(QColor(90, 90, 100), 1));
    p.setBrush(QColor(170, 170, 180));
    QPainterPath head;
    head.addEllipse(QRectF(8, 1.5, 6.5, 6.5));
    QPainterPath cut;
    // The rectangle starts above the circle, at y = 0, so subtracting it opens the head at the top
    // and forms the jaw. One that lay wholly inside the circle would leave a closed hole instead.
    cut.addRect(QRectF(11, 0, 3, 4.5));
    p.drawPath(head.subtracted(cut));
}

void Broom(QPainter &p)
{
    p.setPen(Pen(QColor(140, 90, 40), 1.6));
    p.drawLine(QPointF(13, 2), QPointF(7, 9));
    p.setPen(Pen(QColor(180, 140, 20), 0.8));
    p.setBrush(QColor(240, 200, 60));
    p.drawPolygon(QPolygonF({QPointF(6, 8), QPointF(9, 11), QPointF(5, 15), QPointF(1.5, 12)}));
}

// The yuan sign on the coin is made of lines rather than text, so it does not depend on the
// installed fonts.
void Money(QPainter &p)
{
    p.setPen(Pen(QColor(160, 110, 10), 0.8));
    p.setBrush(QColor(250, 210, 70));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Pen(QColor(150, 60, 10), 1.3));
    p.drawLine(QPointF(5.5, 4), QPointF(8, 7.5));
    p.drawLine(QPointF(10.5, 4), QPointF(8, 7.5));
    p.drawLine(QPointF(8, 7.5), QPointF(8, 12.5));
    p.drawLine(QPointF(5.5, 8.5), QPointF(10.5, 8.5));
    p.drawLine(QPointF(5.5, 10.5), QPointF(10.5, 10.5));
}

// The handset is one closed path whose lower curve dips back between the two ends; the body with
// its keys is a separate shape below it.
void Phone(QPainter &p, QColor c)
{
    p.setPen(Pen(c.darker(160), 0.8));
    p.setBrush(c);
    QPainterPath h;
    h.moveTo(2, 6);
    h.cubicTo(2, 2, 14, 2, 14, 6);
    h.lineTo(11, 7.5);
    h.lineTo(10, 5.5);
    h.cubicTo(9, 5, 7, 5, 6, 5.5);
    h.lineTo(5, 7.5);
    h.closeSubpath();
    p.drawPath(h);
    p.drawRoundedRect(QRectF(4, 8, 8, 6), 1.5, 1.5);
    p.setPen(Pen(Qt::white, 0.8));
    // Three columns by two rows of keys, each a dot made by the pen's round cap.
    for (double x : {6.0, 8.0, 10.0})
        for (double y : {10.0, 12.0})
            p.drawPoint(QPointF(x, y));
}

void Calendar(QPainter &p)
{
    p.setPen(Pen(QColor(90, 90, 100), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.setBrush(QColor(210, 50, 50));
    p.drawRect(QRectF(1.5, 2.5, 13, 3.5));
    p.setPen(Pen(QColor(120, 120, 130), 0.9));
    for (double x : {4.0, 8.0, 12.0})
        for (double y : {8.5, 11.8})
            p.drawPoint(QPointF(x, y));
}

// Teeth, disc and hole are merged into one path before painting. Drawn one by one, each part would
// get its own outline and seams would show where the teeth meet the disc.
void Gear(QPainter &p)
{
    p.setPen(Pen(QColor(70, 80, 100), 0.8));
    p.setBrush(QColor(150, 160, 180));
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        // Transform calls apply to points in reverse order: the tooth is first turned about the
        // origin and then moved to the centre of the grid. Swapping the two calls would swing the
        // teeth around the corner (0, 0).
        t.translate(8, 8);
        t.rotate(i * 45);
        QPainterPath tooth;
        // The tooth reaches from 4.2 to 7.2 units from the centre while the disc has a radius of
        // 5.5, so they overlap by 1.3 and 1.7 sticks out. The overlap is what lets the union join
        // them.
        tooth.addRect(QRectF(-1.4, -7.2, 2.8, 3));
        gear = gear.united(t.map(tooth));
    }
    gear = gear.united([] {
        QPainterPath c;
        c.addEllipse(QRectF(2.5, 2.5, 11, 11));
        return c;
    }());
    QPainterPath hole;
    hole.addEllipse(QRectF(6, 6, 4, 4));
    // Subtracting the hole keeps the centre transparent, so the background of the menu or button
    // shows through.
    p.drawPath(gear.subtracted(hole));
}

void Chart(QPainter &p)
{
    p.setPen(Pen(QColor(60, 60, 60), 0.9));
    p.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(1.5, 14.5), QPointF(1.5, 1.5));
    const QColor colors[] = {QColor(60, 120, 220), QColor(230, 120, 30), QColor(40, 170, 70)};
    const double heights[] = {6, 11, 8.5};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Pen(colors[i].darker(150), 0.6));
        p.setBrush(colors[i]);
        // The y axis points down, so a bar starts at 14 minus its height and ends at 14, just
        // above the axis. The second bar, 11 high, spans 3 to 14 at x = 7.3.
        p.drawRect(QRectF(3.5 + i * 3.8, 14 - heights[i], 2.8, heights[i]));
    }
}

void House(QPainter &p)
{
    p.setPen(Pen(QColor(150, 40, 30), 0.8));
    p.setBrush(QColor(220, 70, 50));
    p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 8), QPointF(1, 8)}));
    p.setPen(Pen(QColor(120, 100, 70), 0.8));
    p.setBrush(QColor(250, 235, 200));
    p.drawRect(QRectF(3, 8, 10, 6.5));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(7, 10.5, 2.6, 4));
}

void Hotel(QPainter &p)
{
    p.setPen(Pen(QColor(40, 60, 110), 0.8));
    p.setBrush(QColor(80, 130, 210));
    p.drawRect(QRectF(3, 2, 10, 12.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 160));
    // The last row of windows ends at 9.6 + 1.6 = 11.2, which leaves a gap above the door at 12.
    for (double x : {4.8, 7.3, 9.8})
        for (double y : {4.0, 6.8, 9.6})
            p.drawRect(QRectF(x, y, 1.6, 1.6));
    p.setBrush(QColor(40, 60, 110));
    p.drawRect(QRectF(7, 12, 2, 2.5));
}

// The arrow is defined once, pointing right and centred on the origin, and turned into place. With
// y pointing down a positive angle turns clockwise, so 90 points down and -90 up. Any dir other
// than 0, 1 or 2 gives a down arrow.
void Arrow(QPainter &p, int dir, QColor c, bool bar)
{
    // dir: 0 left, 1 right, 2 up, 3 down
    QTransform t;
    t.translate(8, 8);
    t.rotate(dir == 0 ? 180 : dir == 1 ? 0 : dir == 2 ? -90 : 90);
    p.save();
    // The true argument combines this transform with the painter's current one. Without it the
    // scale set by Render would be lost, and a 32-pixel picture would show a half-size arrow in
    // its top left corner.
    p.setTransform(t, true);
    p.setPen(Pen(c.darker(150), 0.8));
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(-5, -3), QPointF(0, -3), QPointF(0, -6), QPointF(5.5, 0), QPointF(0, 6),
                             QPointF(0, 3), QPointF(-5, 3)}));
    // The bar lies just past the tip, which is at 5.5, and turns with the arrow: for a left arrow
    // it ends up at x = 8 - 6.5 = 1.5.
    if (bar) {
        p.setPen(Pen(c.darker(150), 1.8));
        p.drawLine(QPointF(6.5, -6), QPointF(6.5, 6));
    }
    p.restore();
}

void Database(QPainter &p)
{
    p.setPen(Pen(QColor(60, 90, 60), 0.8));
    // Goes from the bottom disc to the top one, so that each disc covers the upper part of the one
    // beneath it. The reverse order would put the lower lids over the upper discs.
    for (double y : {10.0, 6.5, 3.0}) {
        p.setBrush(QColor(120, 190, 120));
        p.drawRect(QRectF(2.5, y + 1.5, 11, 2.5));
        p.drawEllipse(QRectF(2.5, y + 2.5, 11, 3));
        p.setBrush(QColor(170, 230, 170));
        p.drawEllipse(QRectF(2.5, y, 11, 3));
    }
}

void Star(QPainter &p)
{
    QPolygonF star;
    // Ten corners 36 degrees apart alternate between radius 7 and radius 3; the -90 puts the first
    // at the top. Corner 0 lands on (8, 1.5), corner 1 on about (9.8, 6.1).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 7 : 3;
        const double a = (i * 36 - 90) * 3.14159265 / 180;
        // The centre is at 8.5 instead of 8 because the two lower points reach only about 5.7
        // down. The star then spans about 1.5 to 14.2 and looks centred.
        star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    }
    p.setPen(Pen(QColor(190, 130, 10), 0.8));
    p.setBrush(QColor(255, 210, 40));
    p.drawPolygon(star);
}

void Filter(QPainter &p)
{
    p.setPen(Pen(QColor(40, 80, 140), 0.8));
    p.setBrush(QColor(110, 170, 240));
    p.drawPolygon(QPolygonF({QPointF(1.5, 2.5), QPointF(14.5, 2.5), QPointF(9.5, 8.5), QPointF(9.5, 14),
                             QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
}

void Calculator(QPainter &p)
{
    p.setPen(Pen(QColor(50, 50, 60), 0.8));
    p.setBrush(QColor(90, 95, 110));
    p.drawRoundedRect(QRectF(3, 1.5, 10, 13), 1.5, 1.5);
    p.setBrush(QColor(190, 230, 190));
    p.drawRect(QRectF(4.5, 3, 7, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (double x : {4.5, 7.0, 9.5})
        for (double y : {7.5, 10.2})
            p.drawRect(QRectF(x, y, 2, 1.8));
}

// Three faces meet at (8, 7.5) and get darker from top to left to right, which gives the box its
// depth. Moving that corner means changing it in all three polygons.
void Box(QPainter &p)
{
    p.setPen(Pen(QColor(130, 90, 40), 0.8));
    p.setBrush(QColor(220, 170, 100));
    p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 4.5), QPointF(8, 7.5), QPointF(1.5, 4.5)}));
    p.setBrush(QColor(200, 145, 80));
    p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(8, 7.5), QPointF(8, 14.5), QPointF(1.5, 11.5)}));
    p.setBrush(QColor(175, 120, 60));
    p.drawPolygon(QPolygonF({QPointF(14.5, 4.5), QPointF(8, 7.5), QPointF(8, 14.5), QPointF(14.5, 11.5)}));
}

void Shield(QPainter &p)
{
    p.setPen(Pen(QColor(30, 80, 40), 0.8));
    p.setBrush(QColor(70, 170, 90));
    QPainterPath s;
    s.moveTo(8, 1.5);
    s.lineTo(14, 3.5);
    s.cubicTo(14, 9, 11, 12.5, 8, 14.5);
    s.cubicTo(5, 12.5, 2, 9, 2, 3.5);
    s.closeSubpath();
    p.drawPath(s);
    p.setPen(Pen(Qt::white, 1.5));
    p.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7.3, 10.3), QPointF(11, 5.5)}));
}

void Question(QPainter &p)
{
    p.setPen(Pen(QColor(20, 90, 160), 0.8));
    p.setBrush(QColor(90, 160, 240));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size is in pixels before scaling, so the glyph grows with the picture (22 pixels at size
    // 32) and does not depend on the screen's resolution. If the named font is missing Qt picks
    // another, and the rebuilt strip can look different.
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
}

void Warning(QPainter &p)
{
    p.setPen(Pen(QColor(170, 120, 0), 0.8));
    p.setBrush(QColor(255, 205, 40));
    p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14.5), QPointF(1, 14.5)}));
    p.setPen(Pen(QColor(40, 30, 0), 1.8));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
    // A single point, which the round cap turns into a dot 1.8 wide.
    p.drawPoint(QPointF(8, 12.5));
}

// The second figure is a little larger and lower and is drawn last, so it stands in front of the
// first.
void Users(QPainter &p)
{
    Person(p, QPointF(5.5, 10), 0.8, QColor(90, 150, 230));
    Person(p, QPointF(10.5, 11), 0.9, QColor(230, 140, 60));
}

void Lines(QPainter &p)
{
    p.setPen(Pen(QColor(60, 60, 70), 1.5));
    for (double y : {4.0, 8.0, 12.0})
        p.drawLine(QPointF(2.5, y), QPointF(13.5, y));
}

void Grid(QPainter &p)
{
    p.setPen(Pen(QColor(70, 90, 120), 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(180, 200, 230));
    p.drawRect(QRectF(1.5, 2.5, 13, 3));
    p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
    p.drawLine(QPointF(10.5, 2.5), QPointF(10.5, 13.5));
    p.drawLine(QPointF(1.5, 9), QPointF(14.5, 9));
}

// Two pages at 80 percent: the rear one covers about (0.9, 0.2) to (8.9, 10.6), the front one
// (5.9, 4.2) to (13.9, 14.6). The front page is drawn second and hides the overlap.
void Copy(QPainter &p)
{
    p.save();
    p.translate(-1.5, -1);
    p.scale(0.8, 0.8);
    Page(p, false);
    // Undoes the first offset and scale. Otherwise the second page would be placed relative to the
    // first and shrunk to 0.8 * 0.8 = 0.64.
    p.restore();
    p.save();
    p.translate(3.5, 3);
    p.scale(0.8, 0.8);
    Page(p, true);
    p.restore();
}

// Used for a single Chinese character and, through Placeholder, for index numbers. The tile has to
// come first because it fills the area behind the text.
void Letter(QPainter &p, QColor c, const QString &text)
{
    Tile(p, c);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    // Texts of two or more characters get the smaller font so that numbers such as 107 fit in the
    // 14-unit tile. The size counts UTF-16 units, and the characters used in main take one each.
    f.setPixelSize(text.size() > 1 ? 7 : 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, text);
}

// Fills an index that has no picture with its own number, which makes unassigned images easy to
// identify on screen.
void Placeholder(QPainter &p, int index)
{
    // Steps of 47 degrees give neighbouring indexes clearly different hues, and the remainder
    // keeps the hue within 0 to 359. Index 66 gives 3102 % 360 = 222, index 67 gives 269.
    const QColor c = QColor::fromHsv((index * 47) % 360, 110, 200);
    Letter(p, c, QString::number(index));
}

// Gives every picture a fresh image and painter, so pens, fonts or transforms left behind by one
// drawing cannot reach the next. Anything drawn outside the grid is clipped here and does not
// spill into the neighbouring cell.
QImage Render(int size, const Draw &draw)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so it must be cleared before drawing.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return img;
}

// Lays out count cells row by row from the top left. A key in pictures is the cell number; keys
// outside 0 to count - 1 are ignored, and cells without a key get a placeholder.
void SaveStrip(const QString &file, int size, int count, int columns, const std::map<int, Draw> &pictures)
{
    // Rounds up so that a partly filled last row still gets its space: 26 pictures in 13 columns
    // give 38 / 13 = 2 rows, 108 in 12 columns give 119 / 12 = 9.
    const int rows = (count + columns - 1) / columns;
    QImage strip(size * columns, size * rows, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < count; ++i) {
        auto it = pictures.find(i);
        const Draw draw = it != pictures.end() ? it->second : Draw([i](QPainter &q) { Placeholder(q, i); });
        // For example, index 13 in a strip of 12 columns goes to column 1, row 1, which is pixel
        // (16, 16) at size 16.
        p.drawImage((i % columns) * size, (i / columns) * size, Render(size, draw));
    }
    // Ends the painting before the image is written. The file format follows from the file name's
    // extension.
    p.end();
    strip.save(file);
}
} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object before it can use fonts, which the text pictures rely on.
    QGuiApplication app(argc, argv);
    // Without an argument the strips are written to the current directory; existing files of the
    // same names are replaced.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");

    // The numbers are positions in the strip, so code that picks an image by index depends on
    // them: add new pictures at free numbers rather than renumbering. Some drawings appear twice
    // on purpose of their index, such as Users at 39 and 82. The gaps, for instance 66 to 79,
    // become numbered placeholders.
    const std::map<int, Draw> menu{
        {0, [](QPainter &p) { Hotel(p); }},
        {1, [](QPainter &p) { Plus(p, QColor(30, 150, 50)); }},
        {2, [](QPainter &p) { Minus(p, QColor(200, 40, 40)); }},
        {3, [](QPainter &p) { Refresh(p); }},
        {4, [](QPainter &p) { Pencil(p); }},
        {5, [](QPainter &p) { Disk(p); }},
        {6, [](QPainter &p) { Printer(p); }},
        {7, [](QPainter &p) { Key(p); }},
        {8, [](QPainter &p) { Door(p, QColor(170, 110, 60)); }},
        {9, [](QPainter &p) { Exit(p); }},
        {10, [](QPainter &p) { Magnifier(p); }},
        {11, [](QPainter &p) { Calendar(p); }},
        {12, [](QPainter &p) { Money(p); }},
        {13, [](QPainter &p) { Phone(p, QColor(60, 60, 70)); }},
        {14, [](QPainter &p) { Gear(p); }},
        {15, [](QPainter &p) { Page(p, true); }},
        {16, [](QPainter &p) { Filter(p); }},
        {17, [](QPainter &p) { Chart(p); }},
        {18, [](QPainter &p) { Arrow(p, 0, QColor(60, 120, 220), true); }},
        {19, [](QPainter &p) { Arrow(p, 0, QColor(60, 120, 220), false); }},
        {20, [](QPainter &p) { Arrow(p, 1, QColor(60, 120, 220), false); }},
        {21, [](QPainter &p) { Arrow(p, 1, QColor(60, 120, 220), true); }},
        {22, [](QPainter &p) { Arrow(p, 2, QColor(40, 160, 80), false); }},
        {23, [](QPainter &p) { Arrow(p, 3, QColor(40, 160, 80), false); }},
        {24, [](QPainter &p) { Copy(p); }},
        {25, [](QPainter &p) { Bed(p, QColor(80, 190, 90)); }},
        {26, [](QPainter &p) { Calculator(p); }},
        {27, [](QPainter &p) { Database(p); }},
        {28, [](QPainter &p) { Box(p); }},
        {29, [](QPainter &p) { Shield(p); }},
        {30, [](QPainter &p) { Question(p); }},
        {31, [](QPainter &p) { Warning(p); }},
        {32, [](QPainter &p) { House(p); }},
        {33, [](QPainter &p) { Grid(p); }},
        {34, [](QPainter &p) { Lines(p); }},
        {35, [](QPainter &p) { Bed(p, QColor(70, 130, 220)); }},
        {36, [](QPainter &p) { Broom(p); }},
        {37, [](QPainter &p) { Wrench(p); }},
        {38, [](QPainter &p) { Star(p); }},
        {39, [](QPainter &p) { Users(p); }},
        {40, [](QPainter &p) { Phone(p, QColor(200, 60, 50)); }},
        {41, [](QPainter &p) { Phone(p, QColor(40, 150, 70)); }},
        {42, [](QPainter &p) { Cross(p); }},
        {43, [](QPainter &p) { Letter(p, QColor(200, 80, 60), QStringLiteral("入")); }},
        {44, [](QPainter &p) { Letter(p, QColor(60, 120, 200), QStringLiteral("出")); }},
        {45, [](QPainter &p) { Check(p); }},
        {46, [](QPainter &p) { Letter(p, QColor(150, 90, 200), QStringLiteral("账")); }},
        {47, [](QPainter &p) { Folder(p, false); }},
        {48, [](QPainter &p) { Page(p, false); }},
        {49, [](QPainter &p) { Padlock(p, true); }},
        {50, [](QPainter &p) { Letter(p, QColor(220, 140, 30), QStringLiteral("预")); }},
        {51, [](QPainter &p) { Letter(p, QColor(40, 150, 140), QStringLiteral("房")); }},
        {52, [](QPainter &p) { Letter(p, QColor(120, 120, 130), QStringLiteral("查")); }},
        {53, [](QPainter &p) { Folder(p, true); }},
        {54, [](QPainter &p) { Letter(p, QColor(190, 60, 120), QStringLiteral("费")); }},
        {55, [](QPainter &p) { Letter(p, QColor(60, 160, 60), QStringLiteral("押")); }},
        {56, [](QPainter &p) { Letter(p, QColor(90, 90, 200), QStringLiteral("班")); }},
        {57, [](QPainter &p) { Letter(p, QColor(200, 170, 30), QStringLiteral("商")); }},
        {58, [](QPainter &p) { Letter(p, QColor(30, 120, 180), QStringLiteral("库")); }},
        {59, [](QPainter &p) { Letter(p, QColor(160, 80, 40), QStringLiteral("客")); }},
        {60, [](QPainter &p) { Letter(p, QColor(80, 140, 80), QStringLiteral("话")); }},
        {61, [](QPainter &p) { Letter(p, QColor(130, 60, 160), QStringLiteral("统")); }},
        {62, [](QPainter &p) { Letter(p, QColor(60, 60, 60), QStringLiteral("锁")); }},
        {63, [](QPainter &p) { Letter(p, QColor(210, 90, 90), QStringLiteral("备")); }},
        {64, [](QPainter &p) { CheckBox(p, true); }},
        {65, [](QPainter &p) { CheckBox(p, false); }},
        {80, [](QPainter &p) { Clock(p); }},
        {81, [](QPainter &p) { Padlock(p, false); }},
        {82, [](QPainter &p) { Users(p); }},
        {83, [](QPainter &p) { Wrench(p); }},
        {84, [](QPainter &p) { Broom(p); }},
        {85, [](QPainter &p) { Person(p, QPointF(8, 10.5), 1.1, QColor(70, 130, 220)); }},
        {89, [](QPainter &p) { Envelope(p); }},
        {98, [](QPainter &p) { Info(p); }},
    };
    // Makes an image of 192 x 144 pixels. A picture with index 108 or higher appears only after
    // the count is raised.
    SaveStrip(dir + QStringLiteral("/menu16.png"), 16, 108, 12, menu);

    // Index 0 has an entry that draws nothing, which keeps its cell transparent. Removing the
    // entry would put a placeholder tile with the number 0 there.
    const std::map<int, Draw> state{
        {0, [](QPainter &) {}},
        {1, [](QPainter &p) { CheckBox(p, false); }},
        {2, [](QPainter &p) { CheckBox(p, true); }},
    };
    SaveStrip(dir + QStringLiteral("/state16.png"), 16, 3, 3, state);

    // These indexes are independent of the menu's: the gear is 0 here and 14 there. The same
    // drawing functions serve both, at twice the scale here.
    const std::map<int, Draw> toolbar{
        {0, [](QPainter &p) { Gear(p); }},
        {1, [](QPainter &p) { Users(p); }},
        {2, [](QPainter &p) { Phone(p, QColor(60, 60, 70)); }},
        {3, [](QPainter &p) { Money(p); }},
        {4, [](QPainter &p) { Page(p, true); }},
        {5, [](QPainter &p) { Database(p); }},
        {6, [](QPainter &p) { Calendar(p); }},
        {7, [](QPainter &p) { Key(p); }},
        {8, [](QPainter &p) { House(p); }},
        {9, [](QPainter &p) { Printer(p); }},
        {10, [](QPainter &p) { Chart(p); }},
        {11, [](QPainter &p) { Clock(p); }},
        {12, [](QPainter &p) { Envelope(p); }},
        {13, [](QPainter &p) { Shield(p); }},
        {14, [](QPainter &p) { Box(p); }},
        {15, [](QPainter &p) { Calculator(p); }},
        {16, [](QPainter &p) { Bed(p, QColor(80, 190, 90)); }},
        {17,
         [](QPainter &p) {
             // The figure comes after the bed because its shoulders reach down to y = 8.2 and
             // overlap the blanket, whose top is at 7.5.
             Bed(p, QColor(70, 130, 220));
             Person(p, QPointF(11.5, 6), 0.55, QColor(70, 130, 220));
         }},
        {18,
         [](QPainter &p) {
             // Two figures of 4 units width, spanning x from 7 to 11 and 10.5 to 14.5, so the
             // right one slightly overlaps the left.
             Bed(p, QColor(230, 140, 60));
             Person(p, QPointF(9, 6), 0.5, QColor(230, 140, 60));
             Person(p, QPointF(12.5, 6), 0.5, QColor(230, 140, 60));
         }},
        {19, [](QPainter &p) { Broom(p); }},
        {20, [](QPainter &p) { Wrench(p); }},
        {21, [](QPainter &p) { Magnifier(p); }},
        {22, [](QPainter &p) { Folder(p, false); }},
        {23, [](QPainter &p) { Star(p); }},
        {24, [](QPainter &p) { Exit(p); }},
        {25, [](QPainter &p) { Info(p); }},
    };
    // Two rows of 13 pictures, 416 x 64 pixels. The count must grow together with the map.
    SaveStrip(dir + QStringLiteral("/toolbar32.png"), 32, 26, 13, toolbar);
    return 0;
}
