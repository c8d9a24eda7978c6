#pragma once

// The one way pictures named in a project are read: the picture
// instrument's and the sheet backgrounds'. The file is opened only when it
// is a regular file, its header must say PNG, BMP or JPEG and a size within
// the bound (models/uPictureFile.h) before the decoder sees a byte, and only
// the decoder of that format runs. A picture is decoded straight to the size
// it is drawn at, so that no full-size copy of a large photo is kept.
//
// A picture that cannot be read is told once per file name in the status
// field (SetPictureReport); nothing waits for the user.
//
// User-interface thread.

#include "models/uPictureFile.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

struct TPictureDecode
{
    QImage Image; // null on a fault
    TPictureFault Fault = TPictureFault::Missing;
    QSize Natural; // the size the header gives
};

// Decodes `path` scaled to `size` (the picture's own size when empty).
TPictureDecode DecodePicture(const QString& path, QSize size = {});

// Where pictures that cannot be read are told: the main window's status
// field. Nothing is told without one.
void SetPictureReport(std::function<void(const QString& message)> report);

// One place a picture is shown at (a background, a picture instrument's
// picture): tells a failure once for each file name in a row, however often
// the place is painted or scaled again; a picture read after it, or another
// file name, starts afresh.
class TPictureFailureNote
{
public:
    // Tells `message` unless the last failure told here was `name`'s.
    void Failed(const QString& name, const QString& message);
    void Succeeded() { FTold.clear(); }

private:
    QString FTold;
};
