// plexato-cli project: reads a project file into a project model, as the
// desktop program does, without a display, and tells what it made of it or
// writes it back as the program's Save would.
#include "uCliCommands.h"

#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uProjectFile.h"
#include "ports/uPorts.h"

#include <QBuffer>

#include <cstdio>

int RunProject(const CliArgs& args)
{
    if (args.size() != 2 || (args[0] != "check" && args[0] != "roundtrip"))
        return CliError(2, "usage: project check FILE | project roundtrip FILE (see --help)");
    QByteArray bytes;
    const TProjectReadFailure failure = ReadProjectBytes(QString::fromStdString(args[1]), bytes);
    if (failure != TProjectReadFailure::None)
        return CliError(1, "cannot open '" + args[1] + "': " + ProjectReadFailureText(failure));

    // A project of its own, as New leaves one: no port, one empty sheet.
    TPXPort::RemoveAllPorts();
    TFileLoad files;
    // Picture names relative to the project are found as the program finds
    // them: their sizes decide the instruments' sizes in some view modes.
    files.ProjectDir = ExtractDir(QString::fromStdString(args[1])).toStdString();
    TProjectModel project(files);
    if (args[0] == "check") {
        files.OnSetRead = [](const TFLSet& set, int applied) {
            std::printf("%s\t%d\n", set.Name.c_str(), applied);
        };
    }
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    project.LoadFromDevice(device);
    files.OnSetRead = nullptr;

    int status = 0;
    if (args[0] == "roundtrip") {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        project.SaveToDevice(out);
        const QByteArray& text = out.data();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        if (!FlushOutput())
            status = 1;
    }
    project.Reset();
    return status;
}
