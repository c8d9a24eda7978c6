#include "uSheetBckgnd.h"

#include "models/uSheetModel.h"
#include "persistence/uFileHandling.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

std::function<void(const QString&)> TSheetBckgnd::ReportFailure;

namespace {

// Pictures bigger than this are refused rather than allowed to take the
// memory of a damaged or hostile file.
constexpr int MaxPictureSide = 16384;
constexpr int MaxScaledSide = 9000;

} // namespace

QSize TSheetBckgnd::ScaledSize(QSize picture, int32_t mode, int32_t width, int32_t height)
{
    if (picture.isEmpty())
        return {};
    const double ratio = double(picture.width()) / double(picture.height());
    switch (mode) {
    case 0:
        return {width, height};
    case 1:
        return {width, int(std::lround(width / ratio))};
    case 2:
        return {int(std::lround(height * ratio)), height};
    default:
        return picture;
    }
}

void TSheetBckgnd::Update()
{
    if (FModel.PicFile() != FLoadedFile)
        Load();
    if (FModel.PicMode() != FScaledMode || FModel.PicWidth() != FScaledForWidth ||
        FModel.PicHeight() != FScaledForHeight)
        Rescale();
}

void TSheetBckgnd::Load()
{
    FLoadedFile = FModel.PicFile();
    FPicture = QImage();
    FScaledMode = -1; // scale the new picture
    if (FLoadedFile.isEmpty())
        return;
    const QString path = AbsoluteName(FLoadedFile);
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPictureSide || size.height() > MaxPictureSide))
        reader.setScaledSize(size.scaled(MaxPictureSide, MaxPictureSide, Qt::KeepAspectRatio));
    if (!QFileInfo(path).isFile() || !reader.read(&FPicture) || FPicture.isNull()) {
        FPicture = QImage();
        if (FReportedFile != FLoadedFile && ReportFailure) {
            FReportedFile = FLoadedFile;
            ReportFailure(PXText("tsheetbckgnd.spicfail", "Hintergrundbild nicht lesbar: %1",
                                 "Background picture cannot be read: %1")
                              .arg(FLoadedFile));
        }
        return;
    }
    FReportedFile.clear();
}

void TSheetBckgnd::Rescale()
{
    FScaledMode = FModel.PicMode();
    FScaledForWidth = FModel.PicWidth();
    FScaledForHeight = FModel.PicHeight();
    FScaled = QImage();
    FScaledWidth = 0;
    FScaledHeight = 0;
    if (FPicture.isNull())
        return;
    const QSize size = ScaledSize(FPicture.size(), FScaledMode, FScaledForWidth, FScaledForHeight);
    FScaledWidth = size.width();
    FScaledHeight = size.height();
    if (size.isEmpty() || size.width() > MaxScaledSide || size.height() > MaxScaledSide)
        return;
    FScaled = FPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TSheetBckgnd::Paint(QPainter& p, const QRect& client, uint32_t color)
{
    const QColor c = ToQColor(color);
    p.fillRect(client, c);
    PaintPicture(p, client);
}

void TSheetBckgnd::PaintPicture(QPainter& p, const QRect& client)
{
    Update();
    if (FScaled.isNull())
        return;
    const int w = std::min(FScaled.width(), client.width());
    const int h = std::min(FScaled.height(), client.height());
    p.drawImage(client.topLeft(), FScaled, QRect(0, 0, w, h));
}
