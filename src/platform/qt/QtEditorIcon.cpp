// Drawing the editor's icon on a 32-unit grid scaled to the asked size.
#include "platform/qt/QtEditorIcon.h"

#include <QPainter>

namespace platform {

// Paints the icon from back to front on a black square: two offset outlines joined at their
// corners make the wireframe box, then the thick V goes over them. Coordinates and pen widths are
// multiples of one grid unit, so the proportions hold at any size.
QImage DrawEditorIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Floating-point division keeps sizes that are not multiples of 32 in proportion: side 48
    // gives 1.5 pixels per unit.
    const qreal unit = side / 32.0;
    painter.setPen(QPen(QColor(200, 200, 200), 1.5 * unit));
    painter.drawRect(QRectF(4 * unit, 9 * unit, 18 * unit, 18 * unit));
    painter.drawRect(QRectF(10 * unit, 4 * unit, 18 * unit, 18 * unit));
    painter.drawLine(QPointF(4 * unit, 9 * unit), QPointF(10 * unit, 4 * unit));
    painter.drawLine(QPointF(22 * unit, 9 * unit), QPointF(28 * unit, 4 * unit));
    painter.drawLine(QPointF(4 * unit, 27 * unit), QPointF(10 * unit, 22 * unit));
    painter.drawLine(QPointF(22 * unit, 27 * unit), QPointF(28 * unit, 22 * unit));
    painter.setPen(QPen(QColor(255, 140, 0), 4 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF v[] = {{8 * unit, 8 * unit}, {16 * unit, 26 * unit}, {24 * unit, 8 * unit}};
    painter.drawPolyline(v, 3);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

}  // namespace platform
