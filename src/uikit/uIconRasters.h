#pragma once

// The icons drawn ahead of time: the build draws every icon of
// resources/icons at the sizes the windows use (tools/iconraster), so that
// opening a ribbon page copies pixels instead of reading and drawing vector
// data. An icon at any other size is drawn when it is asked for.

#include <QImage>
#include <QString>

struct TIconRaster
{
    const char* Name;            // the icon's file name without ".svg"
    int Size;                    // width and height in pixels
    const unsigned char* Pixels; // Size × Size pixels, ARGB32 in memory order
};

// Made by the build (uIconRasters.gen.cpp); ordered by name, then size.
extern const TIconRaster IconRasters[];
extern const int IconRasterCount;

// The ready raster of the icon at size × size; a null image when the build
// drew none. The image shares the table's pixels.
QImage ReadyIconRaster(const QString& name, int size);
