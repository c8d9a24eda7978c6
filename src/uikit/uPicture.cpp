/*
 * A picture is held either as an ARGB32 raster or as raw SVG bytes, with a natural size, and is
 * rendered at whatever size a widget asks for. Each Render of an SVG builds a fresh renderer from
 * the kept bytes. An icon comes from the build's table when one matches the name and size, and is
 * otherwise drawn from its resource file.
 */
#include "uPicture.h"

#include "uIconRasters.h"
#include "uSvgDraw.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstring>
#include <utility>

TPicture::TPicture(const QImage& image)
    : Raster(image.convertToFormat(QImage::Format_ARGB32)), Natural(image.size())
{
}

TPicture TPicture::FromSvg(const QByteArray& data, QSize size)
{
    QSvgRenderer renderer(data);
    TPicture p;
    // An unreadable drawing leaves Natural empty, which is what IsEmpty tests.
    if (!renderer.isValid())
        return p;
    p.Svg = data;
    p.Natural = size.isEmpty() ? renderer.defaultSize() : size;
    return p;
}

TPicture TPicture::FromFile(const QString& fileName, QSize size)
{
    if (fileName.endsWith(".svg", Qt::CaseInsensitive)) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return FromSvg(file.readAll(), size);
    }
    QImage image(fileName);
    if (image.isNull())
        return {};
    if (!size.isEmpty())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return TPicture(image);
}

QImage TPicture::Render(QSize size, TColor alpha) const
{
    if (IsEmpty() || size.isEmpty())
        return {};
    if (!Svg.isEmpty()) {
        QSvgRenderer renderer(Svg);
        return DrawSvg(renderer, size);
    }
    // Stretch first, then key out, so scaling never blends the key colour into
    // its neighbours as a visible fringe.
    QImage image = size == Raster.size() ? Raster : Raster.scaled(size, Qt::IgnoreAspectRatio);
    // The fast scaling used above copies pixels, so key-coloured pixels keep their exact value for
    // the comparison below.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // System colours (top byte set) skip keying, and so does clNone. For alpha 0x00FF00FF the key
    // is red 255, green 0, blue 255, and every such pixel becomes fully transparent whatever its
    // own alpha.
    if (alpha != clNone && (alpha & 0xFF000000u) == 0) {
        const QRgb key = qRgb(RedOf(alpha), GreenOf(alpha), BlueOf(alpha));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                    line[x] = 0;
            }
        }
    }
    return image;
}

QString IconPath(const QString& name)
{
    return ":/icons/" + name + ".svg";
}

TPicture IconPicture(const QString& name, int size)
{
    return TPicture::FromFile(IconPath(name), QSize(size, size));
}

QImage ReadyIconRaster(const QString& name, int size)
{
    const QByteArray key = name.toLatin1();
    const TIconRaster* end = IconRasters + IconRasterCount;
    // This is a binary search over the table, which is ordered by name and then size. It lands on
    // the first entry not before (name, size).
    const TIconRaster* at =
        std::lower_bound(IconRasters, end, std::pair(key.constData(), size),
                         [](const TIconRaster& entry, const std::pair<const char*, int>& wanted) {
                             const int order = std::strcmp(entry.Name, wanted.first);
                             return order < 0 || (order == 0 && entry.Size < wanted.second);
                         });
    // The entry found may be only a neighbour, so name and size are checked again.
    if (at == end || at->Size != size || key != at->Name)
        return {};
    // No copy is made: the image points into the table, with 4 bytes per pixel and no row padding.
    return QImage(at->Pixels, size, size, qsizetype(size) * 4, QImage::Format_ARGB32);
}

TPicture IconRaster(const QString& name, int size)
{
    if (size <= 0)
        return {};
    if (const QImage ready = ReadyIconRaster(name, size); !ready.isNull())
        return TPicture(ready);
    QFile file(IconPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QImage drawn = DrawSvgIcon(file.readAll(), size);
    return drawn.isNull() ? TPicture() : TPicture(drawn);
}
