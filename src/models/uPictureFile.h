#pragma once

// Picture files named in a project (the picture instrument's, a sheet
// background's): what the file's header says, before anything is decoded.
//
// Only a regular file is opened. A pipe or a device named in a project must
// not stop the project from loading, so the name is checked before the open
// (opening a pipe waits for a writer, opening a serial device may reset the
// board behind it) and the opened file is checked again. Only PNG, BMP and
// JPEG are recognised, by their first bytes rather than by the name. The
// size comes from the header and is checked against a bound, so a damaged
// or hostile file cannot make a decoder take gigabytes.
//
// The user interface decodes with these checks (uikit/uPictureLoader.h);
// the models use the header alone, so the size rules work the same without
// a display. Any thread.

#include <QFile>
#include <QString>

#include <cstdint>

enum class TPictureFault
{
    None,
    Missing,    // no file name, no such file, or no right to open it
    NotRegular, // a directory, a pipe, a device …
    Unreadable, // opened, but reading failed
    Format,     // not PNG, BMP or JPEG
    TooLarge,   // the header names a size beyond the bound
    Damaged,    // the header or the picture data cannot be read
};

// The largest picture read: each side at most this many pixels …
inline constexpr int32_t MaxPictureSide = 16384;
// … and at most this many pixels in all (256 MB at four bytes a pixel).
inline constexpr int64_t MaxPicturePixels = int64_t(64) * 1024 * 1024;

struct TPictureHeader
{
    TPictureFault Fault = TPictureFault::Missing;
    // "png", "bmp" or "jpeg", as the image readers name them; empty on a fault.
    const char* Format = "";
    int32_t Width = 0;
    int32_t Height = 0;

    bool Ok() const { return Fault == TPictureFault::None; }
};

// Opens `path` for reading, provided it names a regular file. On a fault the
// file stays closed.
TPictureFault OpenPictureFile(const QString& path, QFile& file);

// Reads the header from the start of an open file; the format and the size
// are set only without a fault. Leaves the position anywhere.
TPictureHeader ReadPictureHeader(QIODevice& device);

// Opens `path` and reads its header.
TPictureHeader ProbePicture(const QString& path);

// The fault in English, for the headless tool and for logs.
const char* PictureFaultText(TPictureFault fault);
