// Arbitrary bytes as the clipboard content of a copied instrument, pasted
// into a real project with every instrument kind. Whatever the bytes, the
// paste makes at most one instrument, at 0,0, of a kind the project knows;
// and what it made copies to bytes that paste the same instrument again.
#include "models/uElementStream.h"
#include "models/uProjectModel.h"
#include "ports/uPorts.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPXPort::RemoveAllPorts();
    TFileLoad files;
    TProjectModel project(files);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TSheetModel& sheet = *project.CurrentSheet();
    TPXModel* pasted = TElementStream::Paste(project, bytes);
    if (!pasted) {
        if (!sheet.Instruments().empty())
            std::abort();
        return 0;
    }
    if (pasted->Left() != 0 || pasted->Top() != 0 || !project.KindSet(pasted->ClassTag))
        std::abort();
    const QByteArray copied = TElementStream::Write(project, *pasted);
    TPXModel* again = TElementStream::Paste(project, copied);
    if (!again || again->ClassTag != pasted->ClassTag || again->Width() != pasted->Width() ||
        again->Height() != pasted->Height() || TElementStream::Write(project, *again) != copied)
        std::abort();
    project.Reset();
    return 0;
}
