/*
 * Moves instruments through the system clipboard as TElementStream bytes under the Format MIME
 * type. Copy hands a fresh QMimeData to the clipboard, and Paste parses only data carrying that
 * format.
 */
#include "uCopyPaste.h"

#include "models/uElementStream.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

void TCopyPaste::Copy(const TProjectModel& project, TPXModel& e)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QByteArray bytes = TElementStream::Write(project, e);
    if (!clipboard || bytes.isEmpty())
        return;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(Format), bytes);
    clipboard->setMimeData(data.release()); // the clipboard owns it now
}

TPXModel* TCopyPaste::Paste(TProjectModel& project)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString format = QString::fromLatin1(Format);
    // Clipboard content in any other format returns null before any parsing.
    if (!data || !data->hasFormat(format))
        return nullptr;
    return TElementStream::Paste(project, data->data(format));
}
