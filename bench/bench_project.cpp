// Saving and loading a project of 1000 instruments with 20 keys each, against
// reading the same file's lines alone (QFile::readLine, and one read split at
// line feeds) and writing the same
// bytes alone, plainly and through QSaveFile, in the same run.
#include "models/uNumericDispModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"

#include <QBuffer>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The constructor saves this many instruments, and BM_LoadProject expects exactly this many back
// after a load.
constexpr int InstrumentCount = 1000;

// Each field is bound to a key by a member pointer in TBenchProject. The defaults are what a
// freshly created instance holds until loading overwrites the bound fields.
struct TInstrument
{
    std::string Denom = "Level";
    std::string Source = "#5+1";
    std::string Unit = "cm";
    int32_t Left = 40, Top = 16, Width = 120, Height = 60;
    bool ShowName = true, ShowSource = false, ShowUnit = true;
    int32_t Decimal = 1;
    bool FixedDecimal = true;
    TFontSpec Font{"DejaVu Sans", 14, 0, true, false, false, false};
    TColor BckGndColor = 0x00FFFFFF, FrameColor = 0x00808080;
    int32_t FrameWidth = 1;
    double InitValue = 0.1, Minimum = -12.25, Maximum = 1500;
    int32_t Mode = 1;
    TColor Warning = 0x8000000F;
};

// The project file is written once, in the constructor, into the temporary directory. That
// directory and its files are removed when the object is destroyed.
struct TBenchProject
{
    TFileLoad Files;
    std::vector<std::unique_ptr<TInstrument>> Instruments;
    QTemporaryDir Dir;

    TBenchProject()
    {
        // Every object the loader creates for this set is appended to Instruments, which keeps
        // ownership, and the loader gets the raw pointer. Loading into a non-empty vector
        // therefore adds to it rather than replacing it.
        auto& s = Files.CreateSet<TInstrument>("PXNUMERICDISP", [this] {
            Instruments.push_back(std::make_unique<TInstrument>());
            return Instruments.back().get();
        });
        s.String("denom", &TInstrument::Denom);
        s.String("source", &TInstrument::Source);
        s.String("unit", &TInstrument::Unit);
        // One key binds two fields, so this set has 19 distinct fields but 20 keys.
        s.IntXY("position", &TInstrument::Left, &TInstrument::Top);
        s.IntXY("size", &TInstrument::Width, &TInstrument::Height);
        s.Bool("showName", &TInstrument::ShowName);
        s.Bool("showSource", &TInstrument::ShowSource);
        s.Bool("showUnit", &TInstrument::ShowUnit);
        s.Integer("decimal", &TInstrument::Decimal);
        s.Bool("fixedDecimal", &TInstrument::FixedDecimal);
        s.Font("font", &TInstrument::Font);
        s.Color("bckGndColor", &TInstrument::BckGndColor);
        s.Color("frameColor", &TInstrument::FrameColor);
        s.Integer("framewidth", &TInstrument::FrameWidth);
        s.Real("initValue", &TInstrument::InitValue);
        s.Real("minimum", &TInstrument::Minimum);
        s.Real("maximum", &TInstrument::Maximum);
        s.Enum("mode", {"off", "horz", "vert"}, &TInstrument::Mode);
        s.Color("warnColor", &TInstrument::Warning);
        // FrameWidth is bound a second time under its own key, which brings the record to 20 keys.
        s.Integer("frameWidth2", &TInstrument::FrameWidth);

        // Instruments are written in vector order. The lambda holds a reference to the set inside
        // Files, so it stays usable only as long as Files keeps that set.
        Files.OnWriteProject = [this, &s](TFLWriter& w) {
            for (const auto& i : Instruments)
                w.Write(&s, *i);
        };
        // Left and Minimum vary so the records differ; instrument 3, for example, gets Left 3 and
        // Minimum -1.5.
        for (int i = 0; i < InstrumentCount; ++i) {
            Instruments.push_back(std::make_unique<TInstrument>());
            Instruments.back()->Left = i;
            Instruments.back()->Minimum = -i * 0.5;
        }
        Files.ProjectFileName = Dir.filePath("bench.plex").toStdString();
        // Every benchmark below reads this file, so nothing can run if saving fails.
        if (!Files.SaveToFile())
            std::abort();
    }
};

// The project is built once, on the first call, and shared by every benchmark. Each benchmark
// calls this before its timed loop, so construction is never timed.
TBenchProject& Project()
{
    static TBenchProject p;
    return p;
}

// The bytes are used for the bytes-processed figure and as the payload of the write baselines.
QByteArray FileBytes()
{
    QFile f(QString::fromStdString(Project().Files.ProjectFileName));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void BM_ReadLinesBaseline(benchmark::State& state)
{
    const QString name = QString::fromStdString(Project().Files.ProjectFileName);
    for (auto _ : state) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        size_t lines = 0;
        // readLine keeps the line feed, so every line read has a size of at least 1 and is
        // counted.
        while (!f.atEnd())
            lines += f.readLine().size() > 0;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadLinesBaseline)->Unit(benchmark::kMillisecond);

// The least a reader must do: the whole file in one read, split at LF.
void BM_SplitLinesBaseline(benchmark::State& state)
{
    const QString name = QString::fromStdString(Project().Files.ProjectFileName);
    for (auto _ : state) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        const QByteArray all = f.readAll();
        size_t lines = 0;
        size_t chars = 0;
        const char* p = all.constData();
        const char* end = p + all.size();
        while (p < end) {
            const char* eol = std::find(p, end, '\n');
            const std::string_view line(p, size_t(eol - p));
            chars += line.size();
            ++lines;
            // The pointer steps past the line feed only when one was found. A last line without a
            // line feed leaves p at end, which stops the loop; "a\nb" therefore counts 2 lines.
            p = eol + (eol < end);
        }
        benchmark::DoNotOptimize(lines + chars);
    }
}
BENCHMARK(BM_SplitLinesBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    TBenchProject& p = Project();
    for (auto _ : state) {
        // Untimed: destroying the previous 1000 instruments is excluded from the timing. The clear
        // is required because the factory appends to the vector.
        state.PauseTiming();
        p.Instruments.clear();
        p.Instruments.reserve(InstrumentCount);
        state.ResumeTiming();
        if (!p.Files.LoadFromFile())
            state.SkipWithError("cannot load");
    }
    // Only the count left by the last load is checked.
    if (p.Instruments.size() != size_t(InstrumentCount))
        state.SkipWithError("wrong instrument count");
    state.SetBytesProcessed(state.iterations() * FileBytes().size());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

void BM_WriteBytesBaseline(benchmark::State& state)
{
    const QByteArray bytes = FileBytes();
    // A separate file is used, so bench.plex, which the load benchmarks read, stays unchanged.
    const QString name = Project().Dir.filePath("plain.plex");
    for (auto _ : state) {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_WriteBytesBaseline)->Unit(benchmark::kMillisecond);

// Saving goes through QSaveFile (new file, then rename), so that a failed
// save leaves the old project intact; this is the same with bytes alone.
void BM_SaveFileBytesBaseline(benchmark::State& state)
{
    const QByteArray bytes = FileBytes();
    const QString name = Project().Dir.filePath("plain.plex");
    for (auto _ : state) {
        // commit writes the data into a new file and then renames it onto name. Without commit the
        // target file is not replaced.
        QSaveFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_SaveFileBytesBaseline)->Unit(benchmark::kMillisecond);

void BM_SaveProject(benchmark::State& state)
{
    TBenchProject& p = Project();
    // Each iteration overwrites bench.plex with the same content, so later loads still read 1000
    // instruments.
    for (auto _ : state)
        if (!p.Files.SaveToFile())
            state.SkipWithError("cannot save");
    state.SetBytesProcessed(state.iterations() * FileBytes().size());
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// A project of 2000 numeric displays through the real kind, as plexato-cli
// and the program load it (models, no widgets), against reading its lines.
constexpr int ModelCount = 2000;

QByteArray ModelProjectBytes()
{
    // The bytes are built once, on the first call, and every model benchmark reuses them.
    static const QByteArray bytes = [] {
        TPXPort::RemoveAllPorts();
        TFileLoad files;
        TProjectModel project(files);
        for (int i = 0; i < ModelCount; ++i) {
            auto* d = static_cast<TNumericDispModel*>(project.NewInstrument("PXNumericDisp"));
            d->SetName(QStringLiteral("Level %1").arg(i));
            // Sources cycle through channels 1 to 900; i = 900 gives "#1+1".
            d->SetSource(QStringLiteral("#%1+1").arg(i % 900 + 1));
            // Displays fill rows of 800, each 60 below the previous; i = 1650 gives Left 50 and
            // Top 120.
            d->SetLeft(i % 800);
            d->SetTop(i / 800 * 60);
            d->SetShowName(true);
            d->SetDecimals(1);
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        project.SaveToDevice(out);
        // Only the saved bytes are kept; the models built here are cleared before returning.
        project.Reset();
        return out.data();
    }();
    return bytes;
}

void BM_ModelLinesBaseline(benchmark::State& state)
{
    // The copy is not const because QBuffer takes a non-const QByteArray pointer.
    QByteArray bytes = ModelProjectBytes();
    for (auto _ : state) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        size_t lines = 0;
        while (!device.atEnd())
            lines += device.readLine().size() > 0;
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ModelLinesBaseline)->Unit(benchmark::kMillisecond);

// The least a reader must do with the same bytes: split them at line feeds.
void BM_ModelSplitBaseline(benchmark::State& state)
{
    const QByteArray bytes = ModelProjectBytes();
    for (auto _ : state) {
        size_t lines = 0;
        const char* p = bytes.constData();
        const char* end = p + bytes.size();
        while (p < end) {
            const char* eol = std::find(p, end, '\n');
            // Unlike BM_SplitLinesBaseline, empty lines are not counted here.
            lines += eol > p;
            p = eol + (eol < end);
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ModelSplitBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadModelProject(benchmark::State& state)
{
    QByteArray bytes = ModelProjectBytes();
    TPXPort::RemoveAllPorts();
    TFileLoad files;
    TProjectModel project(files);
    size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The reset is untimed, so each load starts from an empty project and only the loading
        // itself is measured.
        project.Reset();
        state.ResumeTiming();
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        project.LoadFromDevice(device);
        // Only the instruments on the current sheet are counted; 2000 are expected.
        loaded = project.CurrentSheet()->Instruments().size();
    }
    if (loaded != size_t(ModelCount))
        state.SkipWithError("wrong instrument count");
    // Each iteration reads the whole buffer once.
    state.SetBytesProcessed(state.iterations() * bytes.size());
    project.Reset();
}
BENCHMARK(BM_LoadModelProject)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
