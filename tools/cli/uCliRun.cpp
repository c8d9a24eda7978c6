// plexato-cli run PROJECT [--duration S] [--status S] [--reconnect]: the project as the
// desktop program runs it while connected, without a display. The project
// model loads it, the channel table connects its ports and decodes, the
// instruments compute, recorders write and in/out channels forward; the
// table's own refresh tick hands the recorders their rows, on this event loop.
#include "uCliCommands.h"
#include "uCliSignals.h"

#include "models/uConsoleLog.h"
#include "models/uFileRecModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uProjectFile.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uBuffer.h"
#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

struct TRunArgs
{
    std::string Project;
    double Duration = 0; // 0: until Ctrl+C, SIGTERM or a failure
    double Status = 0;   // 0: no status lines
    bool Reconnect = false;
};

int ParseArgs(const CliArgs& args, TRunArgs& out)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--reconnect") {
            out.Reconnect = true;
        } else if (a == "--duration" || a == "--status") {
            if (i + 1 >= args.size())
                return CliError(2, "run: " + a + " needs a value");
            double& value = a == "--duration" ? out.Duration : out.Status;
            if (!ParseFloatText(args[++i], value) || !(value > 0) || value > 1e6)
                return CliError(2, "run: unreadable " + a.substr(2) + " " + args[i]);
        } else if (a.starts_with("--")) {
            return CliError(2, "run: unknown argument " + a);
        } else if (out.Project.empty()) {
            out.Project = a;
        } else {
            return CliError(2, "run: one project only, not also " + a);
        }
    }
    if (out.Project.empty())
        return CliError(
            2, "usage: run PROJECT [--duration S] [--status S] [--reconnect] (see --help)");
    return 0;
}

// Counts what every port's receive thread stores. Each port has one receive
// thread, so each counter has one writer.
class TPortCounter : public TFrameObserver
{
public:
    struct TCount
    {
        const TPXPort* Port = nullptr;
        std::atomic<uint64_t> Frames{0};
        std::atomic<uint64_t> Bytes{0};
        uint64_t FramesBefore = 0; // status line thread only
    };

    // Before the ports connect; the list stays as it is while they run.
    void Take(const TPXPort::TPortVector& ports)
    {
        Counts = std::vector<TCount>(ports.size());
        for (size_t i = 0; i < ports.size(); ++i)
            Counts[i].Port = ports[i].get();
    }
    void FrameDecoded(const TPXPort& port, std::string_view frame, bool, bool) override
    {
        for (TCount& c : Counts) {
            if (c.Port == &port) {
                c.Frames.fetch_add(1, std::memory_order_relaxed);
                c.Bytes.fetch_add(frame.size(), std::memory_order_relaxed);
                return;
            }
        }
    }
    std::vector<TCount> Counts;
};

// The console's record file without the console window, as the project's
// general settings ask for it: channel 0 texts go into a buffer on the
// decoding thread; every pass of the connection loop writes them through the
// console's log, which opens on connect and closes on disconnect.
class TConsoleRecorder
{
public:
    TConsoleRecorder(const TGeneralSettings& general, const QString& projectDir)
        : Recording(general.ConsoleRecActive),
          Path(general.ConsoleRecFile.empty()
                   ? projectDir + QStringLiteral("record.dat")
                   : AbsoluteName(QString::fromStdString(general.ConsoleRecFile), projectDir))
    {
    }
    void InstallHooks(TTerminalHooks& hooks)
    {
        if (!Recording)
            return;
        hooks.ConsoleText = [this](std::string_view text) {
            Texts.Append(text);
            return true;
        };
        hooks.ServiceConsole = [this] {
            Drain();
        };
        hooks.UpdateTerminalMarks = [this](bool connected) {
            if (connected) {
                Log.Open(Path, QDateTime::currentDateTime());
            } else {
                Drain();
                Log.Close();
            }
        };
    }
    const bool Recording;
    const QString Path;
    TConsoleLog Log;

private:
    void Drain()
    {
        std::string text;
        if (Texts.Swap())
            while (Texts.ReadNext(text))
                TConsoleLog::Split(
                    text, [this](std::string_view piece) { Log.Write(piece); },
                    [this] { Log.Write("\n"); });
        Log.Flush();
    }
    TStringBuffer Texts{100};
};

std::string PortName(const TPXPort& port)
{
    if (const auto* udp = dynamic_cast<const TUDPPort*>(&port))
        return "UDP " + Endpoint(udp->LocalAddress, udp->LocalPort);
    if (const auto* com = dynamic_cast<const TComPort*>(&port))
        return com->PortName;
    return port.Describe();
}

// Why the port did not connect, in the words of listen.
std::string PortOpenError(const TPXPort& port)
{
    if (const auto* udp = dynamic_cast<const TUDPPort*>(&port))
        return UdpOpenError(*udp);
    if (const auto* com = dynamic_cast<const TComPort*>(&port))
        return SerialOpenError(com->PortName);
    return "cannot open " + port.Describe();
}

// "12.0s; port 1 UDP 127.0.0.1:15005: 100.0 frames/s, 0 rejected, 1200
// bytes; recorder 1 Sinus: 120 rows, 0 lost"
std::string StatusLine(double elapsed, double interval, TPortCounter& counter,
                       const std::vector<TFileRecModel*>& recorders)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.1fs", elapsed);
    std::string line = buf;
    for (size_t i = 0; i < counter.Counts.size(); ++i) {
        TPortCounter::TCount& c = counter.Counts[i];
        const uint64_t frames = c.Frames.load(std::memory_order_relaxed);
        std::snprintf(buf, sizeof buf,
                      "; port %zu %s: %.1f frames/s, %" PRIu64 " rejected, %" PRIu64 " bytes",
                      i + 1, PortName(*c.Port).c_str(), double(frames - c.FramesBefore) / interval,
                      c.Port->RejectedFrames(), c.Bytes.load(std::memory_order_relaxed));
        line += buf;
        if (c.Port->WaitingForDevice())
            line += ", waiting for device";
        c.FramesBefore = frames;
    }
    for (size_t i = 0; i < recorders.size(); ++i) {
        std::snprintf(buf, sizeof buf, "; recorder %zu %s: %" PRId64 " rows, %" PRIu64 " lost",
                      i + 1, recorders[i]->Name().toStdString().c_str(),
                      recorders[i]->LineCounter(), recorders[i]->LostValues());
        line += buf;
    }
    return line + '\n';
}

} // namespace

int RunRun(const CliArgs& args)
{
    TRunArgs a;
    if (const int status = ParseArgs(args, a))
        return status;
    QByteArray bytes;
    const QString path = QFileInfo(QString::fromStdString(a.Project)).absoluteFilePath();
    const TProjectReadFailure failure = ReadProjectBytes(path, bytes);
    if (failure != TProjectReadFailure::None)
        return CliError(1,
                        "run: cannot open '" + a.Project + "': " + ProjectReadFailureText(failure));

    int argc = 1;
    char name[] = "plexato-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    // The table outlives the project: instruments leave its lists as they go.
    TTerminal table;
    TPXPort::RemoveAllPorts();
    TFileLoad files;
    files.ProjectDir = ExtractDir(path).toStdString();
    TProjectModel project(files);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    project.LoadFromDevice(device);
    // On the command line as in the project's general settings: an unplugged
    // serial device is waited for instead of ending the run.
    if (a.Reconnect)
        project.General.Reconnect = true;

    std::vector<TFileRecModel*> recorders;
    for (TPXModel* e : project.AllInstruments())
        if (auto* rec = dynamic_cast<TFileRecModel*>(e))
            recorders.push_back(rec);
    // A recorder's failure is told as it happens, in English as everything
    // plexato-cli prints (the project is loaded: names read from it stay),
    // and decides the exit status.
    SetPXTextLookup(
        [](const char*, const char*, const char* english) { return QString::fromUtf8(english); });
    TFileRecModel::ReportStatus = [](const QString& text, const QString& detail) {
        // The status field's text without its warning sign.
        const QString what = text.startsWith(QChar(0x26A0)) ? text.mid(2) : text;
        std::fprintf(stderr, "plexato-cli: run: %s: %s\n", what.toStdString().c_str(),
                     detail.toStdString().c_str());
    };

    TConsoleRecorder console(project.General, QString::fromStdString(files.ProjectDir));
    TTerminalHooks hooks;
    project.InstallInstrumentHooks(hooks);
    console.InstallHooks(hooks);
    table.SetHooks(std::move(hooks));
    project.SetTerminal(&table);
    LinkPortsTo(table);
    TPortCounter counter;
    counter.Take(TPXPort::PortList());
    SetPortDelivery({&table, nullptr, &counter});
    project.BindAll();

    auto finish = [&](int status) {
        table.Disconnect();
        SetPortDelivery({});
        project.Reset();
        TFileRecModel::ReportStatus = nullptr;
        SetPXTextLookup(nullptr);
        return status;
    };

    TStopSignals stop([&app] { app.quit(); });
    table.Connect();
    if (!table.IsConnected()) {
        // Every port was tried; each one that failed says why.
        for (const auto& port : TPXPort::PortList())
            if (port->Mark() == TPortMark::Failed)
                CliError(1, "run: " + PortOpenError(*port));
        return finish(CliError(1, "run: not connected"));
    }

    std::string failed;
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (!table.IsConnected()) {
            // Only the connection loop ends a connection by itself: a port failed.
            for (const auto& port : TPXPort::PortList())
                if (port->Mark() == TPortMark::Failed)
                    failed = "run: " + PortName(*port) + " failed";
            if (failed.empty())
                failed = "run: a port failed";
            app.quit();
        } else if (stop.Requested() || (a.Duration > 0 && elapsed() >= a.Duration)) {
            app.quit();
        }
    });
    watch.start();
    QTimer ending;
    ending.setSingleShot(true);
    QObject::connect(&ending, &QTimer::timeout, &app, [&app] { app.quit(); });
    if (a.Duration > 0)
        ending.start(int(std::min(a.Duration * 1000.0, 2e9)));
    QTimer status;
    QObject::connect(&status, &QTimer::timeout, &app, [&] {
        const std::string line = StatusLine(elapsed(), a.Status, counter, recorders);
        std::fwrite(line.data(), 1, line.size(), stdout);
        FlushOutput();
    });
    if (a.Status > 0)
        status.start(int(std::min(a.Status * 1000.0, 2e9)));
    app.exec();
    watch.stop();
    status.stop();

    // Recorders write what is queued and close their files here.
    table.Disconnect();
    int result = 0;
    if (!failed.empty())
        result = CliError(1, failed);
    for (TFileRecModel* rec : recorders) {
        // The file error names the file already.
        const std::string who = "recorder " + rec->Name().toStdString();
        if (!rec->FileError().isEmpty())
            result = CliError(1, "run: " + who + ": " + rec->FileError().toStdString());
        else if (rec->LostValues() > 0)
            result = CliError(1, "run: " + who + " (" + rec->FilePath().toStdString() +
                                     "): " + std::to_string(rec->LostValues()) + " rows lost");
    }
    if (console.Recording && !console.Log.Error().isEmpty())
        result = CliError(1, "run: console record file " + console.Path.toStdString() + ": " +
                                 console.Log.Error().toStdString());
    for (size_t i = 0; i < counter.Counts.size(); ++i)
        std::fprintf(stderr, "port %zu %s: %" PRIu64 " frames, %" PRIu64 " rejected\n", i + 1,
                     PortName(*counter.Counts[i].Port).c_str(), counter.Counts[i].Frames.load(),
                     counter.Counts[i].Port->RejectedFrames());
    for (size_t i = 0; i < recorders.size(); ++i)
        std::fprintf(stderr, "recorder %zu %s: %" PRId64 " rows, %" PRIu64 " lost\n", i + 1,
                     recorders[i]->Name().toStdString().c_str(), recorders[i]->LineCounter(),
                     recorders[i]->LostValues());
    return finish(result);
}
