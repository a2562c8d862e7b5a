/*
 * Draws the toolbar's icons in code rather than loading images. ToolbarIcon looks a key up in a
 * cache; otherwise it paints the key twice through draw, which finds the key's drawing function in
 * a table. The helpers person, page and gear supply shapes that several drawings share. Every
 * drawing works in a 32-unit square, and the painter's scale maps it onto the larger pixmap.
 */
#include "ToolbarIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace
{

// The logical edge of each icon. All coordinates in the drawings below lie within 0 to 32.
constexpr int kSize = 32;

void person(QPainter& p, QPointF at, double scale, const QColor& color)
{
    p.setBrush(color);
    p.setPen(QPen(color.darker(140), 1));
    // The head has radius 5·scale and its centre sits 7·scale above at. For example, scale 0.9 at
    // (21,16) gives a head centred at (21, 9.7) with radius 4.5.
    p.drawEllipse(QPointF(at.x(), at.y() - 7 * scale), 5 * scale, 5 * scale);
    QPainterPath body;
    body.moveTo(at.x() - 9 * scale, at.y() + 10 * scale);
    // The body is one cubic curve across 18·scale, closed along its base at at.y plus 10·scale.
    body.cubicTo(at.x() - 9 * scale, at.y() - 2 * scale, at.x() + 9 * scale, at.y() - 2 * scale,
                 at.x() + 9 * scale, at.y() + 10 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void page(QPainter& p, const QRectF& r, const QColor& fill)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(fill);
    QPainterPath path;
    path.moveTo(r.topLeft());
    // The top-right corner is cut off 6 units along each edge, whatever the size of r.
    path.lineTo(r.right() - 6, r.top());
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
}

void gear(QPainter& p, QPointF c, double outer, const QColor& color)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // The loop walks 16 short arcs around the centre, one every π/8 (22.5°), each spanning
        // π/20 (9°) on either side. Even steps use the outer radius and form the teeth, odd steps
        // use 0.75·outer and form the gaps, and the lineTo between arcs draws the flanks.
        const double a0 = (i * M_PI) / teeth - M_PI / (teeth * 2.5);
        const double a1 = (i * M_PI) / teeth + M_PI / (teeth * 2.5);
        const double r = (i % 2 == 0) ? outer : outer * 0.75;
        const QPointF p0(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0));
        const QPointF p1(c.x() + r * std::cos(a1), c.y() + r * std::sin(a1));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(c, outer * 0.3, outer * 0.3);
    // OddEvenFill leaves the inner ellipse of 0.3·outer unfilled, which makes the hub hole.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    p.drawPath(path);
}

void drawPartners(QPainter& p)
{
    person(p, QPointF(21, 16), 0.9, QColor(70, 130, 200));
    // The second person is painted after the first and overlaps it in front.
    person(p, QPointF(12, 19), 1.0, QColor(230, 150, 50));
}

void drawHouse(QPainter& p)
{
    p.setPen(QPen(QColor(120, 60, 30), 1.2));
    p.setBrush(QColor(200, 70, 50));
    p.drawPolygon(QPolygonF({QPointF(2, 15), QPointF(16, 3), QPointF(30, 15)}));
    p.setBrush(QColor(240, 220, 170));
    // The wall starts at y 15, where the roof triangle ends, and the door rect sits inside it.
    p.drawRect(QRectF(6, 15, 20, 14));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(13, 20, 6, 9));
}

void drawReport(QPainter& p)
{
    page(p, QRectF(5, 2, 22, 28), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 140, 60));
    // The three bars share their bottom edge at y 27 and rise to 19, 13 and 9.
    p.drawRect(QRectF(9, 19, 4, 8));
    p.setBrush(QColor(60, 110, 200));
    p.drawRect(QRectF(14, 13, 4, 14));
    p.setBrush(QColor(220, 120, 40));
    p.drawRect(QRectF(19, 9, 4, 18));
}

void drawWeb(QPainter& p)
{
    p.setPen(QPen(QColor(30, 90, 160), 1.5));
    p.setBrush(QColor(150, 200, 240));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 6, 13);
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
    p.drawLine(QPointF(16, 3), QPointF(16, 29));
    p.drawLine(QPointF(5, 9), QPointF(27, 9));
    p.drawLine(QPointF(5, 23), QPointF(27, 23));
}

void drawCalendar(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 90), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 5, 26, 24));
    p.setBrush(QColor(200, 50, 50));
    p.drawRect(QRectF(3, 5, 26, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 110, 110));
    // Draws a 4×3 grid of day cells, 6 apart across and 5 down. The red cell at (18,19) then
    // repaints the grid cell in column 2, row 1.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(6 + col * 6, 14 + row * 5, 3.5, 3));
    }
    p.setBrush(QColor(200, 50, 50));
    p.drawRect(QRectF(18, 19, 3.5, 3));
}

void drawBasic(QPainter& p)
{
    p.setPen(QPen(QColor(150, 110, 30), 1.2));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(3, 9, 26, 19));
    p.drawRect(QRectF(3, 6, 11, 4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 13, 18, 4));
    p.drawRect(QRectF(7, 19, 18, 4));
}

void drawTemplates(QPainter& p)
{
    page(p, QRectF(3, 2, 20, 26), Qt::white);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // The text lines fall at y 9, 13, 17 and 21.
    for (int y = 9; y <= 21; y += 4)
        p.drawLine(QPointF(7, y), QPointF(18, y));
    // The small gear overlaps the page's lower-right corner.
    gear(p, QPointF(23, 23), 8, QColor(120, 120, 130));
}

void drawSettings(QPainter& p)
{
    gear(p, QPointF(16, 16), 14, QColor(110, 120, 140));
}

void drawRights(QPainter& p)
{
    p.setPen(QPen(QColor(40, 110, 40), 1.2));
    p.setBrush(QColor(90, 180, 90));
    QPainterPath shield;
    shield.moveTo(16, 2);
    shield.lineTo(28, 7);
    shield.cubicTo(28, 19, 22, 26, 16, 30);
    shield.cubicTo(10, 26, 4, 19, 4, 7);
    shield.closeSubpath();
    p.drawPath(shield);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: the arc starts at 30° and sweeps 280°, leaving an
    // 80° gap.
    p.drawArc(QRectF(9, 9, 14, 14), 30 * 16, 280 * 16);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(22, 7), QPointF(24, 14), QPointF(17, 12)}));
}

void drawHelp(QPainter& p)
{
    p.setPen(QPen(QColor(30, 90, 160), 1.5));
    p.setBrush(QColor(70, 140, 220));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

void drawBack(QPainter& p)
{
    p.setPen(QPen(QColor(110, 70, 40), 1.2));
    p.setBrush(QColor(180, 130, 80));
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13, 16), QPointF(28, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    // The arrowhead's tip reaches x 30, past the shaft's end at 28.
    p.drawPolygon(QPolygonF({QPointF(30, 16), QPointF(23, 10), QPointF(23, 22)}));
}

// Each toolbar key's drawing.
void draw(QPainter& p, const QString& key)
{
    // An unknown key matches no entry, so its pixmap stays transparent and the icon is blank.
    static const struct {
        const char* key;
        void (*draw)(QPainter&);
    } drawings[] = {
        {"customer", drawPartners}, {"house", drawHouse}, {"report", drawReport},    {"web", drawWeb},
        {"calendar", drawCalendar}, {"basic", drawBasic}, {"docset", drawTemplates}, {"sysset", drawSettings},
        {"funLimited", drawRights}, {"help", drawHelp},   {"back", drawBack},
    };
    // Antialiasing is set before the lookup, so it applies to each drawing.
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& d : drawings) {
        if (key == QLatin1String(d.key)) {
            d.draw(p);
            return;
        }
    }
}

} // namespace

QIcon ToolbarIcon(const QString& key)
{
    // The cache is never cleared, so each key is painted once for the life of the program.
    static QHash<QString, QIcon> cache;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QIcon icon;
    // Scales 1 and 2 give 32- and 64-pixel images. The device pixel ratio lets QIcon pick the
    // sharper one on dense screens while both report the same logical size.
    for (int scale : {1, 2}) {
        QPixmap pixmap(kSize * scale, kSize * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.scale(scale, scale);
        draw(p, key);
        // The painter is ended before the pixmap gets its ratio and is handed to the icon.
        p.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    // Blank icons for unknown keys are cached as well.
    cache.insert(key, icon);
    return icon;
}
