/*
 * Draws the program icon at any size, with every coordinate given as a fraction of the side: a
 * rounded background, a handset arc with its two pieces, and rails, plus ties from 24 px up.
 */
#include "widgets/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

QImage DrawProgramIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const auto at = [s](double x, double y) { return QPointF(x * s, y * s); };

    QLinearGradient sky(0, 0, 0, s);
    sky.setColorAt(0, QColor(30, 70, 140));
    sky.setColorAt(1, QColor(90, 145, 215));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(at(0.03, 0.03), at(0.97, 0.97)), s * 0.18, s * 0.18);

    // The handset: a thick arc with the ear and mouth pieces at its ends.
    p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree, so this draws the upper arc from 25° to 155°.
    p.drawArc(QRectF(at(0.24, 0.16), at(0.76, 0.62)), 25 * 16, 130 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(at(0.13, 0.30), at(0.39, 0.45)), s * 0.05, s * 0.05);
    p.drawRoundedRect(QRectF(at(0.61, 0.30), at(0.87, 0.45)), s * 0.05, s * 0.05);

    // Rails running into the distance.
    p.setPen(QPen(QColor(230, 235, 245), std::max(1.0, s * 0.06), Qt::SolidLine, Qt::RoundCap));
    // The pen is kept at least one pixel wide so the rails still show at small sizes.
    p.drawLine(at(0.28, 0.90), at(0.44, 0.56));
    p.drawLine(at(0.72, 0.90), at(0.56, 0.56));
    // Below 24 px the ties are left out.
    if (size >= 24) {
        p.setPen(QPen(QColor(200, 210, 230), std::max(1.0, s * 0.04)));
        p.drawLine(at(0.33, 0.80), at(0.67, 0.80));
        p.drawLine(at(0.39, 0.68), at(0.61, 0.68));
    }
    return image;
}
