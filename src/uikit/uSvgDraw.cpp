/*
 * Draws SVG data into transparent raster images: DrawSvgIcon rejects a non-positive size or
 * invalid data, renders through DrawSvg onto a premultiplied image, then converts it to plain
 * ARGB32.
 */
#include "uSvgDraw.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

QImage DrawSvg(QSvgRenderer& renderer, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage DrawSvgIcon(const QByteArray& svg, int size)
{
    if (size <= 0)
        return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    return DrawSvg(renderer, QSize(size, size)).convertToFormat(QImage::Format_ARGB32);
}
