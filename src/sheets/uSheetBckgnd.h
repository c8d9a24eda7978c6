#pragma once

// The background of a sheet: the run and edit colours and the picture of its
// model, loaded and scaled here and drawn at the sheet's top left corner,
// never scrolling with the contents. The picture is read by the shared
// loader (uikit/uPictureLoader.h) and decoded at the size it is drawn at; one
// that cannot be read leaves the colours alone and is told once per file
// name in the status field. User-interface thread.

#include "uikit/uPictureLoader.h"

#include <QImage>
#include <QPainter>
#include <QString>

class TSheetModel;

class TSheetBckgnd
{
public:
    explicit TSheetBckgnd(const TSheetModel& model) : FModel(model) {}

    // Follows the model: loads a new picture file, scales again after a
    // change of mode or size. Cheap when nothing changed.
    void Update();

    // The picture as drawn; null without a picture.
    const QImage& Scaled() const { return FScaled; }
    bool HasPicture() const { return !FNatural.isEmpty(); }
    int32_t ScaledWidth() const { return FScaledWidth; }
    int32_t ScaledHeight() const { return FScaledHeight; }

    // Fills `client` with `color` and draws the picture's top-left part.
    void Paint(QPainter& p, const QRect& client, uint32_t color);
    // Only the picture (the edit layer fills its own colour).
    void PaintPicture(QPainter& p, const QRect& client);

    // The display size of a picture of `picture` size under the model's
    // mode and requested size.
    static QSize ScaledSize(QSize picture, int32_t mode, int32_t width, int32_t height);

private:
    void Load();
    void Rescale();
    void ReportFailure();

    const TSheetModel& FModel;
    QSize FNatural; // the picture's own size; empty without a readable picture
    QImage FScaled;
    QString FLoadedFile;
    TPictureFailureNote FNote;
    int32_t FScaledMode = -1;
    int32_t FScaledForWidth = -1;
    int32_t FScaledForHeight = -1;
    int32_t FScaledWidth = 0;
    int32_t FScaledHeight = 0;
};

class TPropertyEditor;

// The background listing of the current sheet ("Hintergrund" on the Edit
// page): colours, picture mode, size and file of that sheet. Built on the
// panel the first time it is asked for.
void ShowSheetBackground(TPropertyEditor& editor);
