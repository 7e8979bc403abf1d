/*
 * Draws every picture the program uses with QPainter, built from one shared helper: glyph draws a
 * shaded shape with optional centred text, and playGlyph draws a play or stop mark on top of a
 * plain circle. The image-list builders run one pass over every index up to the header's Count, so
 * list positions always match the Img16 and Img24 constants. Indices that have no case of their
 * own get a neutral rounded square. The busy frames, the splash picture and the dial-key faces are
 * drawn separately at their own fixed sizes.
 */
#include "widgets/Icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

enum class Shape { Circle, RoundRect, Square };

QPixmap glyph(int size, const QColor& fill, const QString& text, Shape shape = Shape::Circle,
              const QColor& ink = Qt::white)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape is inset by one pixel on each side, so its one-pixel outline is not clipped at the
    // pixmap edge.
    const QRectF r(1, 1, size - 2, size - 2);
    // The vertical gradient runs from a lighter tint at the top down to the fill colour at the
    // bottom.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(fill.darker(140), 1));
    switch (shape) {
    case Shape::Circle: p.drawEllipse(r); break;
    // The corner radius is a fifth of the size: 4.8 px for a 24-pixel glyph.
    case Shape::RoundRect: p.drawRoundedRect(r, size / 5.0, size / 5.0); break;
    case Shape::Square: p.drawRect(r); break;
    }
    if (!text.isEmpty()) {
        QFont f(QStringLiteral("宋体"));
        // A single character fills 62% of the size and longer text fills 45%. A one-character
        // 24-pixel icon gets int(14.88) = 14 px, and a 48-pixel key face gets int(29.76) = 29 px.
        f.setPixelSize(int(size * (text.size() > 1 ? 0.45 : 0.62)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, text);
    }
    return pm;
}

QPixmap playGlyph(int size, const QColor& fill, bool stop)
{
    // The empty text gives a plain circle to paint the mark on.
    QPixmap pm = glyph(size, fill, QString());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    const double s = size;
    if (stop) {
        // The stop square spans 32% to 68% of the size; at 16 px that is 5.12 to 10.88.
        p.drawRect(QRectF(s * 0.32, s * 0.32, s * 0.36, s * 0.36));
    } else {
        QPainterPath tri;
        // The triangle points right, from x = 38% to its tip at 74%, centred vertically at 50%.
        tri.moveTo(s * 0.38, s * 0.28);
        tri.lineTo(s * 0.74, s * 0.5);
        tri.lineTo(s * 0.38, s * 0.72);
        tri.closeSubpath();
        p.drawPath(tri);
    }
    return pm;
}

}

QList<QIcon> MakeImageList16()
{
    QList<QIcon> list;
    // Every index gets exactly one icon, so the list has 17 entries. Indices 4 to 14 fall to the
    // default placeholder.
    for (int i = 0; i < Img16::Count; ++i) {
        switch (i) {
        case Img16::Unprocessed: list << QIcon(glyph(16, QColor(150, 150, 150), QString())); break;
        case Img16::OnHold: list << QIcon(glyph(16, QColor(230, 160, 20), QString())); break;
        case Img16::Booked: list << QIcon(glyph(16, QColor(40, 160, 60), QStringLiteral("✓"))); break;
        case Img16::Recording: list << QIcon(glyph(16, QColor(200, 40, 40), QString())); break;
        case Img16::Stop: list << QIcon(playGlyph(16, QColor(200, 60, 40), true)); break;
        case Img16::Play: list << QIcon(playGlyph(16, QColor(40, 120, 200), false)); break;
        default: list << QIcon(glyph(16, QColor(120, 140, 170), QString(), Shape::RoundRect)); break;
        }
    }
    return list;
}

// Builds 28 entries. Indices 10 to 21, 24 and 25 get the placeholder.
QList<QIcon> MakeImageList24()
{
    QList<QIcon> list;
    for (int i = 0; i < Img24::Count; ++i) {
        switch (i) {
        case Img24::Groups:
            list << QIcon(glyph(24, QColor(50, 110, 190), QStringLiteral("组"), Shape::RoundRect));
            break;
        case Img24::Import:
            list << QIcon(glyph(24, QColor(40, 150, 110), QStringLiteral("入"), Shape::RoundRect));
            break;
        case Img24::Search: list << QIcon(glyph(24, QColor(70, 110, 160), QStringLiteral("搜"))); break;
        case Img24::Dial: list << QIcon(glyph(24, QColor(40, 150, 70), QStringLiteral("拨"))); break;
        case Img24::ManualInput:
            list << QIcon(glyph(24, QColor(90, 100, 170), QStringLiteral("输"), Shape::RoundRect));
            break;
        case Img24::Clear:
            list << QIcon(glyph(24, QColor(150, 150, 150), QStringLiteral("清"), Shape::RoundRect));
            break;
        case Img24::CallLine: list << QIcon(glyph(24, QColor(30, 130, 200), QStringLiteral("☎"))); break;
        case Img24::Batch:
            list << QIcon(glyph(24, QColor(200, 120, 30), QStringLiteral("批"), Shape::RoundRect));
            break;
        case Img24::Confirm: list << QIcon(glyph(24, QColor(40, 160, 60), QStringLiteral("✓"))); break;
        case Img24::Status: list << QIcon(glyph(24, QColor(110, 110, 140), QStringLiteral("?"))); break;
        // Connect is grey and Disconnect is green, so the handset shows the voice box's current
        // state.
        case Img24::Connect: list << QIcon(glyph(24, QColor(150, 150, 150), QStringLiteral("☎"))); break;
        case Img24::Disconnect: list << QIcon(glyph(24, QColor(40, 160, 60), QStringLiteral("☎"))); break;
        // Recording shows the stop mark, and Record a plain red circle.
        case Img24::Recording: list << QIcon(playGlyph(24, QColor(200, 40, 40), true)); break;
        case Img24::Record: list << QIcon(glyph(24, QColor(200, 40, 40), QString())); break;
        default: list << QIcon(glyph(24, QColor(120, 140, 170), QString(), Shape::RoundRect)); break;
        }
    }
    return list;
}

QList<QPixmap> MakeBusyFrames()
{
    QList<QPixmap> frames;
    constexpr int count = 8;
    for (int f = 0; f < count; ++f) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(16, 16);
        // Eight dots sit on a circle of radius 11 around the centre, and each one is rotated 45°
        // from the last. In frame f, dot f has age 0 and full opacity, and each dot behind it is
        // 28 alpha fainter, down to 59 at age 7. As f grows, the bright head steps clockwise.
        for (int i = 0; i < count; ++i) {
            const int age = (f - i + count) % count;
            p.setBrush(QColor(40, 90, 180, 255 - age * 28));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(0, -11), 3.2, 3.2);
            p.rotate(360.0 / count);
        }
        frames << pm;
    }
    return frames;
}

QPixmap MakeSplashPicture()
{
    // The pixmap is left unfilled because the gradient that follows covers all of it.
    QPixmap pm(467, 307);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 307);
    sky.setColorAt(0, QColor(30, 70, 140));
    sky.setColorAt(1, QColor(110, 160, 220));
    p.fillRect(pm.rect(), sky);
    // Rails running into the distance.
    p.setPen(QPen(QColor(230, 230, 240), 3));
    // The two rails converge from the bottom edge toward y = 200.
    p.drawLine(QPointF(120, 307), QPointF(300, 200));
    p.drawLine(QPointF(260, 307), QPointF(330, 200));
    p.setPen(QPen(QColor(200, 200, 215), 2));
    for (int i = 0; i < 6; ++i) {
        const double t = i / 6.0;
        const double y = 307 - t * 107;
        // The six ties run from y = 307 up to about 217.8, with their ends moved along each rail.
        // At t = 0.5 the tie lies at y = 253.5, from x = 210 to x = 295.
        p.drawLine(QPointF(120 + t * 180, y), QPointF(260 + t * 70, y));
    }
    QFont title(QStringLiteral("宋体"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 40, 467, 70), Qt::AlignCenter, QStringLiteral("Velmora"));
    QFont sub(QStringLiteral("宋体"));
    sub.setPixelSize(18);
    p.setFont(sub);
    p.drawText(QRect(0, 110, 467, 30), Qt::AlignCenter, QStringLiteral("电话订票助手"));
    return pm;
}

QPixmap MakeDialKeyFace(const QString& key, bool hover)
{
    const QColor base = hover ? QColor(110, 150, 210) : QColor(70, 100, 150);
    return glyph(48, base, key, Shape::RoundRect);
}
