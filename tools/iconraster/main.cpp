// plexato-iconraster: draws Plexato's icons ahead of time for the build.
//
//   plexato-iconraster OUT.cpp SIZES ICON.svg...
//
// SIZES is a comma-separated list of pixel sizes. Every icon is drawn at
// every size with the program's own drawing code, and OUT.cpp receives the
// table that uikit/uIconRasters.h declares: the pixels of each raster,
// ordered by icon name, then size. The file is written only when its text
// changes, so an unchanged icon set compiles nothing again.

#include "uikit/uSvgDraw.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

int Fail(const QString& message)
{
    std::fprintf(stderr, "plexato-iconraster: %s\n", qPrintable(message));
    return 1;
}

void AppendPixels(QByteArray& out, const QImage& image)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = image.constBits();
    const qsizetype count = image.sizeInBytes();
    for (qsizetype i = 0; i < count; ++i) {
        out += i % 24 == 0 ? "\n    " : " ";
        out += "0x";
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += ',';
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 4)
        return Fail(QStringLiteral("usage: plexato-iconraster OUT.cpp SIZES ICON.svg..."));
    std::vector<int> sizes;
    for (const QString& part : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','))) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size <= 0 || size > 256)
            return Fail(QStringLiteral("not a size: %1").arg(part));
        sizes.push_back(size);
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    // Name → file, so that the table comes out ordered by name.
    std::map<QByteArray, QString> icons;
    for (int i = 3; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        icons[QFileInfo(path).completeBaseName().toUtf8()] = path;
    }

    QByteArray text = "// Made by plexato-iconraster from resources/icons; do not edit.\n"
                      "#include \"uikit/uIconRasters.h\"\n\nnamespace {\n";
    QByteArray table;
    int count = 0;
    for (const auto& [name, path] : icons) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        const QByteArray svg = file.readAll();
        for (const int size : sizes) {
            const QImage image = DrawSvgIcon(svg, size);
            if (image.isNull())
                return Fail(QStringLiteral("%1 is no drawing").arg(path));
            const QByteArray array = "px" + QByteArray::number(count);
            text += "\nconst unsigned char " + array + "[] = {";
            AppendPixels(text, image);
            text += "\n};\n";
            table += "    {\"" + name + "\", " + QByteArray::number(size) + ", " + array + "},\n";
            ++count;
        }
    }
    text += "\n} // namespace\n\nconst TIconRaster IconRasters[] = {\n" + table + "};\n" +
            "const int IconRasterCount = " + QByteArray::number(count) + ";\n";

    const QString out = QString::fromLocal8Bit(argv[1]);
    QFile old(out);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == text)
        return 0;
    old.close();
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(out, file.errorString()));
    return 0;
}
