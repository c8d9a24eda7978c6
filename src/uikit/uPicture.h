#pragma once

// A picture for the ribbon widgets: either a raster image or a vector drawing.
// Vector pictures are rendered afresh for every target size, so the icons stay
// sharp whatever size a button gives them.

#include "uColors.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class TPicture
{
public:
    TPicture() = default;
    explicit TPicture(const QImage& image);

    // SVG data drawn at `size`; an empty size takes the drawing's own size.
    static TPicture FromSvg(const QByteArray& data, QSize size = {});
    // Loads an SVG file (by its suffix) or any raster format Qt reads. A file
    // that cannot be read gives an empty picture.
    static TPicture FromFile(const QString& fileName, QSize size = {});

    bool IsEmpty() const { return Natural.isEmpty(); }
    QSize Size() const { return Natural; }
    int Width() const { return Natural.width(); }
    int Height() const { return Natural.height(); }

    // The picture stretched to `size`. In a raster picture every pixel of the
    // colour `alpha` becomes transparent (clNone keeps all pixels).
    QImage Render(QSize size, TColor alpha = clNone) const;

private:
    QImage Raster;
    QByteArray Svg;
    QSize Natural;
};

// One of Plexato's own icons from the resources (":/icons/NAME.svg") at the
// given size; empty when there is no such icon.
TPicture IconPicture(const QString& name, int size);
// The same icon drawn once into a raster of size × size (one reading of the
// vector form, where IconPicture and Render read it twice).
TPicture IconRaster(const QString& name, int size);
QString IconPath(const QString& name);
