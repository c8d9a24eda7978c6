// Processor time of the user-interface thread while a 115,200-baud or a
// 921,600-baud stream (11,520 or 92,160 bytes per second: number frames mixed
// with console text on channel 0) arrives, with the terminal and console pages on, beside the same
// stream with both pages off.
//
// A producer thread plays the receive thread of the terminal port: every
// byte goes to the terminal's byte buffer, every frame through the channel
// table's DecodeFrame (which hands channel 0 text to the console) and then to
// the terminal's frame list, exactly as a port's receive thread does. It
// sends in 1 ms slices at the line's rate. The user-interface thread runs
// the 10 ms connection loop and paints the visible page (offscreen).
//
// Beside them, a bare hex view as a plain Qt terminal program shows the same
// stream: a QPlainTextEdit that appends each pass's bytes as hex digits, 16 a
// line, keeps 200 lines and follows the end. It is the baseline the terminal
// page's cost is read against.
//
// Counters: "ui_cpu_pct" is the user-interface thread's processor time in
// percent of the stream's duration (so of one core); "listed_pct" the share of
// the streamed frames that reached the frame list (the rest overflowed a
// hand-over buffer between two loop passes); "cells", "term_lines" and
// "console_lines" the sizes at the end, which the line limits bound.

#include "protocol/uTerminal.h"
#include "terminal/uCons.h"
#include "terminal/uTerm.h"
#include "terminal/uTermBox.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double StreamSeconds = 3.0;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Four number frames and one console line, about 70 bytes, repeated.
std::vector<std::string> StreamFrames()
{
    std::vector<std::string> frames;
    for (int i = 0; i < 200; ++i) {
        frames.push_back("#" + std::to_string(1 + i % 9) + "F" + std::to_string(i * 7 % 1000) +
                         "," + std::to_string(i % 10) + ";");
        if (i % 4 == 3)
            frames.push_back("#0SMessung " + std::to_string(i) + " ok\\n;");
    }
    return frames;
}

enum TPages
{
    BothOff,
    TerminalShown,
    ConsoleShown,
    BareHexView
};

// The baseline: received bytes as hex lines in a plain text window.
class TBareHexView
{
public:
    TBareHexView()
    {
        Edit.resize(954, 389);
        Edit.setReadOnly(true);
        Edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        Edit.setMaximumBlockCount(200);
        Edit.show();
    }
    // Receive thread.
    void Push(const std::string& bytes)
    {
        const std::lock_guard lock(Mutex);
        Waiting += bytes;
    }
    // Connection loop.
    void Refresh()
    {
        std::string bytes;
        {
            const std::lock_guard lock(Mutex);
            bytes.swap(Waiting);
        }
        if (bytes.empty())
            return;
        static const char digits[] = "0123456789ABCDEF";
        QString text;
        text.reserve(qsizetype(bytes.size() * 3 + bytes.size() / 16 + 1));
        for (char c : bytes) {
            if (Column == 16) {
                text += QLatin1Char('\n');
                Column = 0;
            }
            const auto byte = static_cast<unsigned char>(c);
            text += QLatin1Char(digits[byte >> 4]);
            text += QLatin1Char(digits[byte & 15]);
            text += QLatin1Char(' ');
            ++Column;
        }
        QTextCursor cursor(Edit.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        Edit.verticalScrollBar()->setValue(Edit.verticalScrollBar()->maximum());
    }
    int Lines() const { return Edit.document()->blockCount(); }

private:
    QPlainTextEdit Edit;
    std::mutex Mutex;
    std::string Waiting;
    int Column = 0;
};

void BM_TerminalAndConsole(benchmark::State& state)
{
    const auto pages = static_cast<TPages>(state.range(0));
    const auto bytesPerSecond = state.range(1);
    const bool on = pages == TerminalShown || pages == ConsoleShown;
    const bool bare = pages == BareHexView;
    std::unique_ptr<TBareHexView> hexView;
    if (bare)
        hexView = std::make_unique<TBareHexView>();
    TTerminalSheet termSheet;
    TConsoleSheet consSheet;
    termSheet.resize(954, 389);
    consSheet.resize(954, 389);
    TTerm term(termSheet);
    TCons cons(consSheet);
    if (pages == TerminalShown)
        termSheet.show();
    if (pages == ConsoleShown)
        consSheet.show();
    cons.SetActive(on);
    TTerminal table;
    TTerminalHooks hooks;
    hooks.ConsoleText = [&cons](std::string_view text) {
        return cons.AcceptText(text);
    };
    table.SetHooks(hooks);

    const std::vector<std::string> frames = StreamFrames();
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::atomic<long> streamed{0};
        std::atomic<long> streamedFrames{0};
        std::thread receiver([&] {
            using Clock = std::chrono::steady_clock;
            const auto start = Clock::now();
            long sent = 0;
            size_t next = 0;
            std::string quoted;
            while (true) {
                const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
                if (elapsed >= StreamSeconds)
                    break;
                // Catch up with the line rate, then wait a slice.
                while (sent < long(elapsed * double(bytesPerSecond))) {
                    const std::string& frame = frames[next++ % frames.size()];
                    if (bare)
                        hexView->Push(frame);
                    if (on)
                        for (char c : frame)
                            term.PushByte(c);
                    const bool handled = table.DecodeFrame(frame, nullptr, true);
                    if (on) {
                        quoted = '\'' + frame + '\'';
                        term.AddFrame(quoted, handled);
                    }
                    sent += long(frame.size());
                    streamedFrames.fetch_add(1, std::memory_order_relaxed);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            streamed = sent;
            done = true;
        });

        QTimer loop;
        loop.setInterval(ConnectionLoopIntervalMs);
        QObject::connect(&loop, &QTimer::timeout, [&] {
            if (on) {
                term.Refresh();
                cons.Drain();
            }
            if (bare)
                hexView->Refresh();
        });
        const double cpuStart = ThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        loop.start();
        // The event loop sleeps between timer events, as the program's does.
        QEventLoop events;
        QTimer finished;
        finished.setInterval(20);
        QObject::connect(&finished, &QTimer::timeout, [&] {
            if (done.load())
                events.quit();
        });
        finished.start();
        events.exec();
        loop.stop();
        receiver.join();
        const double cpu = ThreadCpuSeconds() - cpuStart;
        const double seconds = double(wall.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(seconds);
        state.counters["ui_cpu_pct"] = 100.0 * cpu / seconds;
        state.counters["stream_kB_s"] = double(streamed.load()) / seconds / 1000.0;
        if (on)
            state.counters["listed_pct"] =
                100.0 * term.FrameCounter() / double(std::max(1L, streamedFrames.load()));
        state.counters["cells"] = termSheet.Display()->CharCount();
        state.counters["term_lines"] = termSheet.Display()->LineCount();
        state.counters["console_lines"] = consSheet.Memo1->document()->blockCount();
        if (bare)
            state.counters["hex_lines"] = hexView->Lines();
    }
}

} // namespace

BENCHMARK(BM_TerminalAndConsole)
    ->ArgNames({"pages", "bytes_s"})
    ->ArgsProduct({{BothOff, TerminalShown, ConsoleShown, BareHexView}, {11520, 92160}})
    ->Iterations(1)
    ->Repetitions(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
