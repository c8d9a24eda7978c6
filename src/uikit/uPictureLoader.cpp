#include "uPictureLoader.h"

#include <QFile>
#include <QImageReader>

namespace {

std::function<void(const QString&)>& Report()
{
    static std::function<void(const QString&)> report;
    return report;
}

} // namespace

TPictureDecode DecodePicture(const QString& path, QSize size)
{
    TPictureDecode result;
    QFile file;
    result.Fault = OpenPictureFile(path, file);
    if (result.Fault != TPictureFault::None)
        return result;
    const TPictureHeader header = ReadPictureHeader(file);
    result.Fault = header.Fault;
    if (!header.Ok())
        return result;
    result.Natural = QSize(header.Width, header.Height);
    if (!file.seek(0)) {
        result.Fault = TPictureFault::Unreadable;
        return result;
    }
    // The format is the one the header showed, never guessed again, so no
    // other decoder gets to read the file.
    QImageReader reader(&file, header.Format);
    reader.setDecideFormatFromContent(false);
    // The decoder reads the header again; it must agree.
    if (reader.size() != result.Natural) {
        result.Fault = TPictureFault::Damaged;
        return result;
    }
    const QSize target = size.isEmpty() ? result.Natural : size;
    if (target != result.Natural)
        reader.setScaledSize(target);
    if (!reader.read(&result.Image) || result.Image.isNull()) {
        result.Image = QImage();
        result.Fault = TPictureFault::Damaged;
        return result;
    }
    // A decoder that ignores the scaled size is scaled after it.
    if (result.Image.size() != target)
        result.Image = result.Image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.Fault = TPictureFault::None;
    return result;
}

void SetPictureReport(std::function<void(const QString&)> report)
{
    Report() = std::move(report);
}

void TPictureFailureNote::Failed(const QString& name, const QString& message)
{
    if (FTold == name && !FTold.isNull())
        return;
    FTold = name;
    if (Report())
        Report()(message);
}
