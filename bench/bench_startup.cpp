// Start-up of the desktop program against a bare Qt program that shows one
// QMainWindow with the same libraries linked, without and with one line of
// text: wall time from starting the process until its main window's first
// idle moment, the processor time the program spent until then and its
// resident memory at that moment, with the empty project. All run on the
// offscreen platform, so no display is needed.
//
// The same probe opens projects given on the command line: 250 and 2000
// numeric displays (loading must grow linearly: compare the two times less
// the empty start), and eight instruments of the largest size, whose
// resident memory must not grow with their area.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// The programs sit in src/app of the same build tree as this benchmark.
QString ProgramPath(const char* name)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/../src/app/") + QLatin1String(name);
}

struct TIdleReport
{
    double Seconds = 0; // wall time from the start
    long CpuMs = 0;     // the program's own processor time
    long RssKiB = 0;
};

long ReportedNumber(const QByteArray& out, const char* key)
{
    const int at = out.indexOf(key);
    if (at < 0)
        return -1;
    const int from = at + int(qstrlen(key));
    int to = from;
    while (to < out.size() && out[to] >= '0' && out[to] <= '9')
        ++to;
    return out.mid(from, to - from).toLong();
}

// One start of `program` up to its first idle moment; false when it failed.
bool StartOnce(const QString& program, TIdleReport& report, const QStringList& arguments = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PLEXATO_STARTUP_PROBE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    const auto start = std::chrono::steady_clock::now();
    process.start(program, arguments);
    QByteArray out;
    // Bounded: a program that never reaches idle ends the benchmark.
    for (int i = 0; i < 200 && !out.contains('\n'); ++i) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        out += process.readAllStandardOutput();
    }
    const auto idle = std::chrono::steady_clock::now();
    process.waitForFinished(5000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    report.RssKiB = ReportedNumber(out, "rss_kib=");
    report.CpuMs = ReportedNumber(out, "cpu_ms=");
    if (report.RssKiB < 0 || report.CpuMs < 0)
        return false;
    report.Seconds = std::chrono::duration<double>(idle - start).count();
    return true;
}

void RunStartup(benchmark::State& state, const char* name, const QStringList& arguments = {})
{
    const QString program = ProgramPath(name);
    TIdleReport report;
    double cpuMs = 0;
    for (auto _ : state) {
        if (!StartOnce(program, report, arguments)) {
            state.SkipWithError("the program did not report its first idle moment");
            return;
        }
        state.SetIterationTime(report.Seconds);
        cpuMs += double(report.CpuMs);
    }
    state.counters["rss_kib"] = benchmark::Counter(double(report.RssKiB));
    state.counters["child_cpu_ms"] = benchmark::Counter(cpuMs / double(state.iterations()));
}

void BM_StartupBareWindow(benchmark::State& state)
{
    RunStartup(state, "plexato-bare-window");
}

// The same window with one line of text: the floor for any window that shows
// text, since the font system's set-up and the first font come with it.
void BM_StartupBareWindowWithText(benchmark::State& state)
{
    RunStartup(state, "plexato-bare-window", {QStringLiteral("--text")});
}

void BM_StartupPlexato(benchmark::State& state)
{
    RunStartup(state, "plexato");
}

// The three programs started in turn, round after round, so that a change of
// the machine's speed during the run meets all three alike: the medians of
// the rounds and Plexato's ratios to both bare windows.
void BM_StartupSideBySide(benchmark::State& state)
{
    struct TCandidate
    {
        const char* Name;
        QStringList Arguments;
        std::vector<double> Seconds;
    };
    std::vector<TCandidate> candidates = {{"plexato-bare-window", {}, {}},
                                          {"plexato-bare-window", {QStringLiteral("--text")}, {}},
                                          {"plexato", {}, {}}};
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    int round = 0;
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < candidates.size(); ++i) {
            // The order turns each round, so none always runs first.
            TCandidate& c = candidates[(i + size_t(round)) % candidates.size()];
            TIdleReport report;
            if (!StartOnce(ProgramPath(c.Name), report, c.Arguments)) {
                state.SkipWithError("a program did not report its first idle moment");
                return;
            }
            c.Seconds.push_back(report.Seconds);
            total += report.Seconds;
        }
        state.SetIterationTime(total);
        ++round;
    }
    const double bare = median(candidates[0].Seconds);
    const double text = median(candidates[1].Seconds);
    const double plexato = median(candidates[2].Seconds);
    state.counters["bare_ms"] = bare * 1000;
    state.counters["text_ms"] = text * 1000;
    state.counters["plexato_ms"] = plexato * 1000;
    state.counters["to_bare"] = plexato / bare;
    state.counters["to_text"] = plexato / text;
}

// A project of `count` numeric displays of `width` × `height` on one sheet.
QByteArray DisplayProject(int count, int width, int height)
{
    QByteArray text = "PXGENERAL\nshowCompileState true\nPXSHEET\nname \"Load\"\n";
    for (int i = 0; i < count; ++i) {
        text += "PXNUMERICDISP\ndenom \"D" + QByteArray::number(i) + "\"\n";
        text += "source \"#" + QByteArray::number(i % 1000) + "\"\n";
        text += "position x=" + QByteArray::number(i % 40 * 20) +
                " y=" + QByteArray::number(i / 40 * 20) + "\n";
        text += "size x=" + QByteArray::number(width) + " y=" + QByteArray::number(height) + "\n";
        text += "showName true\ndecimal 1\nfixedDecimal true\n";
    }
    return text;
}

void RunWithProject(benchmark::State& state, const QByteArray& project)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/load.plex");
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(project) != project.size()) {
        state.SkipWithError("cannot write the project file");
        return;
    }
    out.close();
    RunStartup(state, "plexato", {file});
}

void BM_OpenDisplays(benchmark::State& state)
{
    RunWithProject(state, DisplayProject(int(state.range(0)), 120, 40));
}

void BM_OpenLargestInstruments(benchmark::State& state)
{
    RunWithProject(state, DisplayProject(8, 9000, 9000));
}

} // namespace

BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupBareWindowWithText)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartupPlexato)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_OpenDisplays)
    ->Arg(250)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_OpenLargestInstruments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
