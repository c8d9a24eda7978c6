// Opening a project with 50 picture instruments, each showing a photo of
// 4000 × 3000 pixels at 212 × 162, up to the painted sheet: the project read
// (headers only), every instrument's widget made, and the sheet drawn, which
// reads each picture at the size it is drawn at. Beside it in the same run,
// the baseline of reading the same 50 files whole and scaling them, as a
// loader that keeps the full picture would.
//
// The pictures are made once into a temporary folder: one JPEG and one PNG,
// copied to 50 files each, by a child process. The counter "peak_rss_MB" is
// the process's peak resident size after the benchmark (getrusage); it only
// grows, so run one benchmark per process (--benchmark_filter) to read it
// for that one alone. Further baselines: the decoding alone, and what
// keeping every picture whole would hold.

#include "instruments/uPXControls.h"
#include "instruments/uPXKindViews.h"
#include "models/uProjectModel.h"
#include "sheets/uSheet.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int PictureCount = 50;
constexpr int PictureWidth = 4000;
constexpr int PictureHeight = 3000;

double PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// A photo-like picture: smooth gradients with some detail, so that neither
// format compresses it to nothing.
QImage Photo()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_RGB32);
    for (int y = 0; y < PictureHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PictureWidth; ++x)
            line[x] = qRgb((x * 255) / PictureWidth, (y * 255) / PictureHeight,
                           ((x ^ y) & 0x3F) + ((x / 50 + y / 50) % 2) * 128);
    }
    return image;
}

// The 50 files of one format, made on first use and kept for the run.
struct TPictureFolder
{
    QTemporaryDir Dir;
    std::vector<QString> Files;

    explicit TPictureFolder(const char* format)
    {
        const QString first = Dir.filePath(QStringLiteral("photo0.%1").arg(format));
        // Made by a child process, so that the full picture it draws does
        // not count in this process's peak resident size.
        const pid_t child = fork();
        if (child == 0)
            _exit(Photo().save(first, format, 90) ? 0 : 1);
        int status = 0;
        waitpid(child, &status, 0);
        Files.push_back(first);
        for (int i = 1; i < PictureCount; ++i) {
            Files.push_back(Dir.filePath(QStringLiteral("photo%1.%2").arg(i).arg(format)));
            QFile::copy(first, Files.back());
        }
    }
};

TPictureFolder& Folder(const char* format)
{
    static TPictureFolder jpeg("jpg");
    static TPictureFolder png("png");
    return QByteArray(format) == "jpg" ? jpeg : png;
}

QByteArray ProjectText(const TPictureFolder& folder)
{
    QByteArray text;
    for (int i = 0; i < PictureCount; ++i)
        text += "PXPICTURE\ndenom \"Bild " + QByteArray::number(i) + "\"\nviewMode fixWidth\n" +
                "position x=" + QByteArray::number(4 + (i % 10) * 220) +
                " y=" + QByteArray::number(4 + (i / 10) * 170) + "\nsize x=212 y=50\n" +
                "picQty 1\npicFile1 \"" + folder.Files[size_t(i)].toUtf8() + "\"\n";
    return text;
}

// The main project with a sheet widget on which loaded instruments get
// their widgets, as in the program.
struct TStage
{
    std::unique_ptr<TSheet> Sheet;

    TStage()
    {
        RegisterPXWidgetKinds();
        TProjectModel& project = MainProject();
        project.ClearSheets();
        project.Hooks.InstrumentAdded = [](TPXModel& model) {
            if (!model.View())
                MakeInstrumentView(SheetView(model.Sheet()), model);
        };
        Sheet = std::make_unique<TSheet>(nullptr, *project.Sheets().front());
        Sheet->resize(2250, 880);
        SetCurrentSheet(Sheet.get());
    }
    ~TStage()
    {
        TProjectModel& project = MainProject();
        project.ClearSheets();
        project.Hooks.InstrumentAdded = nullptr;
        Sheet.reset();
    }
};

void BM_OpenAndPaint(benchmark::State& state, const char* format)
{
    const QByteArray text = ProjectText(Folder(format));
    TStage stage;
    QImage canvas(stage.Sheet->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QByteArray copy = text;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        MainProject().LoadFromDevice(device);
        QPainter p(&canvas);
        stage.Sheet->render(&p);
        p.end();
        benchmark::DoNotOptimize(canvas.bits());
        state.PauseTiming();
        stage.Sheet->ClearInstruments();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = PeakRssMB();
}

// The project read and every widget made, nothing drawn yet (a sheet not on
// show): the headers alone are read.
void BM_OpenOnly(benchmark::State& state, const char* format)
{
    const QByteArray text = ProjectText(Folder(format));
    TStage stage;
    for (auto _ : state) {
        QByteArray copy = text;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        MainProject().LoadFromDevice(device);
        state.PauseTiming();
        stage.Sheet->ClearInstruments();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = PeakRssMB();
}

// The baseline: each file read whole and scaled to the size drawn.
void BM_BareDecodeAndScale(benchmark::State& state, const char* format)
{
    const TPictureFolder& folder = Folder(format);
    for (auto _ : state) {
        for (const QString& file : folder.Files) {
            QImageReader reader(file);
            QImage full = reader.read();
            QImage scaled = full.scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            benchmark::DoNotOptimize(scaled.bits());
        }
    }
    state.counters["peak_rss_MB"] = PeakRssMB();
}

// The floor of the formats that cannot be read at a smaller size: the
// decoding alone, whole, one file after the other.
void BM_BareDecode(benchmark::State& state, const char* format)
{
    const TPictureFolder& folder = Folder(format);
    for (auto _ : state)
        for (const QString& file : folder.Files) {
            QImage full = QImageReader(file).read();
            benchmark::DoNotOptimize(full.bits());
        }
    state.counters["peak_rss_MB"] = PeakRssMB();
}

// What keeping every picture whole would hold.
void BM_BareDecodeKeepAll(benchmark::State& state, const char* format)
{
    const TPictureFolder& folder = Folder(format);
    for (auto _ : state) {
        std::vector<QImage> kept;
        for (const QString& file : folder.Files)
            kept.push_back(QImageReader(file).read());
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["peak_rss_MB"] = PeakRssMB();
}

} // namespace

BENCHMARK_CAPTURE(BM_OpenAndPaint, jpeg, "jpg")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenAndPaint, png, "png")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenOnly, png, "png")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_BareDecodeAndScale, jpeg, "jpg")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareDecodeAndScale, png, "png")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareDecode, png, "png")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_BareDecodeKeepAll, jpeg, "jpg")->Unit(benchmark::kMillisecond)->Iterations(1);
