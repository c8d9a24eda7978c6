#pragma once

// Drawing a vector picture into a raster. The program draws its pictures with
// these, and so does the build's icon tool that draws the icons ahead of time,
// so that a raster made by either is the same to the pixel.

#include <QImage>
#include <QSize>

class QByteArray;
class QSvgRenderer;

// The drawing at `size` on a transparent image.
QImage DrawSvg(QSvgRenderer& renderer, QSize size);
// An icon's SVG data drawn at size × size, in the format pictures keep
// (ARGB32, not premultiplied); a null image when the data is no drawing or the
// size is not positive.
QImage DrawSvgIcon(const QByteArray& svg, int size);
