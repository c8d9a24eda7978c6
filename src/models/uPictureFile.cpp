#include "uPictureFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How far into a JPEG file its frame header is looked for: past the
// metadata segments (Exif with its thumbnail, colour profiles), which
// cameras keep well below this.
constexpr qint64 MaxJpegScan = 4 * 1024 * 1024;

uint32_t Be16(const uint8_t* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}

uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t Le16(const uint8_t* p)
{
    return uint32_t(p[1]) << 8 | p[0];
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Exactly n bytes, or false.
bool ReadExactly(QIODevice& device, uint8_t* into, qint64 n)
{
    return device.read(reinterpret_cast<char*>(into), n) == n;
}

TPictureHeader Sized(const char* format, int64_t width, int64_t height)
{
    TPictureHeader header;
    if (width <= 0 || height <= 0) {
        header.Fault = TPictureFault::Damaged;
        return header;
    }
    if (width > MaxPictureSide || height > MaxPictureSide || width * height > MaxPicturePixels) {
        header.Fault = TPictureFault::TooLarge;
        return header;
    }
    header.Fault = TPictureFault::None;
    header.Format = format;
    header.Width = int32_t(width);
    header.Height = int32_t(height);
    return header;
}

TPictureHeader Fault(TPictureFault fault)
{
    TPictureHeader header;
    header.Fault = fault;
    return header;
}

// The IHDR chunk follows the signature directly.
TPictureHeader PngHeader(const uint8_t* head, qint64 got)
{
    if (got < 24 || Be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return Fault(TPictureFault::Damaged);
    return Sized("png", Be32(head + 16), Be32(head + 20));
}

// The file header of 14 bytes, then the bitmap header, whose own size tells
// its layout: 12 bytes with 16-bit sides, the later ones with 32-bit sides
// and a negative height for rows stored top down.
TPictureHeader BmpHeader(const uint8_t* head, qint64 got)
{
    if (got < 26)
        return Fault(TPictureFault::Damaged);
    const uint32_t infoSize = Le32(head + 14);
    if (infoSize == 12)
        return Sized("bmp", Le16(head + 18), Le16(head + 20));
    if (infoSize < 40 || got < 26)
        return Fault(TPictureFault::Damaged);
    const int64_t width = int32_t(Le32(head + 18));
    const int64_t height = int32_t(Le32(head + 22));
    return Sized("bmp", width, height < 0 ? -height : height);
}

// Markers from the start of the file to the first frame header (SOF0 to
// SOF15 but DHT, JPG and DAC), which holds the sides.
TPictureHeader JpegHeader(QIODevice& device)
{
    if (!device.seek(2))
        return Fault(TPictureFault::Unreadable);
    while (device.pos() < MaxJpegScan) {
        uint8_t byte = 0;
        if (!ReadExactly(device, &byte, 1) || byte != 0xFF)
            return Fault(TPictureFault::Damaged);
        uint8_t marker = 0xFF;
        while (marker == 0xFF) // fill bytes
            if (!ReadExactly(device, &marker, 1))
                return Fault(TPictureFault::Damaged);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // no length follows
        if (marker == 0xD9 || marker == 0xDA)
            return Fault(TPictureFault::Damaged); // image data before any frame header
        uint8_t length[2];
        if (!ReadExactly(device, length, 2) || Be16(length) < 2)
            return Fault(TPictureFault::Damaged);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            uint8_t sof[5];
            if (Be16(length) < 7 || !ReadExactly(device, sof, 5))
                return Fault(TPictureFault::Damaged);
            return Sized("jpeg", Be16(sof + 3), Be16(sof + 1));
        }
        if (!device.seek(device.pos() + Be16(length) - 2))
            return Fault(TPictureFault::Damaged);
    }
    return Fault(TPictureFault::Damaged);
}

} // namespace

TPictureFault OpenPictureFile(const QString& path, QFile& file)
{
    if (path.isEmpty())
        return TPictureFault::Missing;
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0)
        return TPictureFault::Missing;
    if (!S_ISREG(info.st_mode))
        return TPictureFault::NotRegular;
    // Without blocking and checked by what was opened: the name may lead
    // somewhere else by now.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return TPictureFault::Missing;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return TPictureFault::NotRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return TPictureFault::Unreadable;
    }
    return TPictureFault::None;
}

TPictureHeader ReadPictureHeader(QIODevice& device)
{
    if (!device.seek(0))
        return Fault(TPictureFault::Unreadable);
    std::array<uint8_t, 32> head{};
    const qint64 got = device.read(reinterpret_cast<char*>(head.data()), qint64(head.size()));
    if (got < 0)
        return Fault(TPictureFault::Unreadable);
    static constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::memcmp(head.data(), PngSignature, 8) == 0)
        return PngHeader(head.data(), got);
    if (got >= 2 && head[0] == 'B' && head[1] == 'M')
        return BmpHeader(head.data(), got);
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return JpegHeader(device);
    return Fault(TPictureFault::Format);
}

TPictureHeader ProbePicture(const QString& path)
{
    QFile file;
    const TPictureFault opened = OpenPictureFile(path, file);
    if (opened != TPictureFault::None)
        return Fault(opened);
    return ReadPictureHeader(file);
}

const char* PictureFaultText(TPictureFault fault)
{
    switch (fault) {
    case TPictureFault::None:
        return "";
    case TPictureFault::Missing:
        return "the file does not exist or may not be opened";
    case TPictureFault::NotRegular:
        return "not a regular file";
    case TPictureFault::Unreadable:
        return "the file cannot be read";
    case TPictureFault::Format:
        return "not a PNG, BMP or JPEG picture";
    case TPictureFault::TooLarge:
        return "the picture is too large";
    case TPictureFault::Damaged:
        return "the picture is damaged";
    }
    return "";
}
