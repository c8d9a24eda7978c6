// Start-up of the desktop program against a bare Qt program that shows one
// QMainWindow with the same libraries linked: wall time from starting the
// process until its main window's first idle moment, and the resident memory
// at that moment with the empty project. Both programs run on the offscreen
// platform, so no display is needed.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace {

// The programs sit in src/app of the same build tree as this benchmark.
QString ProgramPath(const char* name)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/../src/app/") + QLatin1String(name);
}

// One start of `program` up to its first idle moment; false when it failed.
bool StartOnce(const QString& program, double& seconds, long& rssKiB)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PLEXATO_STARTUP_PROBE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);

    const auto start = std::chrono::steady_clock::now();
    process.start(program, {});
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
    const int at = out.indexOf("rss_kib=");
    if (at < 0)
        return false;
    seconds = std::chrono::duration<double>(idle - start).count();
    rssKiB = out.mid(at + 8).trimmed().toLong();
    return true;
}

void RunStartup(benchmark::State& state, const char* name)
{
    const QString program = ProgramPath(name);
    long rss = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!StartOnce(program, seconds, rss)) {
            state.SkipWithError("the program did not report its first idle moment");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["rss_kib"] = benchmark::Counter(double(rss));
}

void BM_StartupBareWindow(benchmark::State& state)
{
    RunStartup(state, "plexato-bare-window");
}

void BM_StartupPlexato(benchmark::State& state)
{
    RunStartup(state, "plexato");
}

} // namespace

BENCHMARK(BM_StartupBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupPlexato)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
