// Arbitrary bytes as a project file, read by the real project model with
// every instrument kind, as plexato-cli and the program read it. What was
// read must save to a file that reads back into a project that saves the
// same text: a loaded project survives saving unchanged.
#include "models/uProjectModel.h"
#include "ports/uPorts.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray LoadAndSave(const QByteArray& bytes)
{
    TPXPort::RemoveAllPorts();
    TFileLoad files;
    TProjectModel project(files);
    QByteArray in = bytes;
    QBuffer device(&in);
    device.open(QIODevice::ReadOnly);
    project.LoadFromDevice(device);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    project.SaveToDevice(out);
    project.Reset();
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large inputs only make the run slower; the reader's limits have tests.
    if (size > 64 * 1024)
        return 0;
    const QByteArray first =
        LoadAndSave(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray second = LoadAndSave(first);
    if (first != second)
        std::abort();
    return 0;
}
