#pragma once

// The file recorder's model: writes every number its input formula yields
// into a text file, one line per value, optionally with a running number and
// a time stamp in seconds. The file is opened when a connection starts and
// closed when it ends; the first connection after the recorder was made (or
// after "Werte löschen") replaces the file, later ones append to it under a
// header line of their own. On a sheet it is a small grey box shown in edit
// mode only.
//
// Nothing that arrives is lost without trace: values go through a queue
// that grows with what arrives between two refreshes, and every refresh
// writes all of it and hands it to the system. Only beyond MaxQueuedRows
// waiting values, or while no file could be opened or written, are values
// lost; they are counted, and the box and the status field say so.
//
// Threads: SetValue runs on the decoding thread under the channel table's
// lock and only queues (tick, value). Everything else runs on the
// user-interface thread, which stamps the values against the session's
// start and writes them.

#include "models/uPXModel.h"
#include "models/uRecordFile.h"
#include "protocol/uRowQueue.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TFileRecModel : public TPXModel
{
public:
    static constexpr int32_t DefaultWidth = 120;
    static constexpr int32_t DefaultHeight = 40;
    static constexpr int32_t DefaultFrameWidth = 4;
    static constexpr TColor BoxColor = 0x00C0C0C0; // RGB 192, 192, 192
    // Values waiting for the next refresh beyond which further ones are
    // dropped (and counted): at 20,000 values a second, a refresh held up
    // for 50 seconds.
    static constexpr size_t MaxQueuedRows = 1000000;

    TFileRecModel();
    ~TFileRecModel() override;

    // Stores the value and queues it with the monotonic tick of its arrival.
    void SetValue(double x) override;
    // Writes what was queued (only while connected; a value queued before
    // the file opened waits for it).
    void Refresh() override;
    // "Werte löschen": the next connection replaces the file and starts the
    // numbering and the time stamps at 0. The value is not reset.
    void Reset() override;
    void Connected() override;
    void Disconnected() override;
    void NameChanged() override;
    void SourceChanged() override;

    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    // The file as the user set it: a bare name lies in the project's folder.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    bool Numbering() const { return FNumbering; }
    void SetNumbering(bool on);
    bool TimeStamp() const { return FTimeStamp; }
    void SetTimeStamp(bool on);
    bool CsvFile() const { return FCsvFile; }
    void SetCsvFile(bool on);

    // The name and the formula joined by "=", as shown and switched.
    QString Caption() const;
    // The file the next connection writes: FileName in the project's
    // folder, "record.dat" there when no name is set.
    QString FilePath() const;

    // This session's state, for the box.
    bool FileOpen() const { return File.IsOpen(); }
    // Why the file could not be opened or written this session; empty when
    // it could.
    QString FileError() const { return FFileError; }
    // Values this session that never reached the file: dropped beyond
    // MaxQueuedRows, or arrived while there was no file to write them to.
    uint64_t LostValues() const { return FLost + Dropped(); }
    // Lines written in this file so far (the running number).
    int64_t LineCounter() const { return FLineCounter; }

    // Clock of the time stamps (monotonic milliseconds; called on the
    // decoding thread too) and of the header lines; the system's by default.
    // Tests set them before connecting.
    std::function<int64_t()> Ticks;
    std::function<QDateTime()> Now;

    // Where a failure or a loss is told once per session: a short text for
    // the main window's status field and the whole story (which recorder,
    // which file, why) for its tool tip; set once at start-up.
    // User-interface thread.
    static std::function<void(const QString& text, const QString& detail)> ReportStatus;

    // "PXFILEREC".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

    // One line as it is written, for the given options (with its line end).
    static void AppendLine(std::string& out, bool numbering, bool timeStamp, bool csv, int64_t line,
                           int64_t stampMs, double value, std::string& scratch);

private:
    void OpenFile();
    void WriteQueued();
    void Failed();
    void TellLoss();
    uint64_t Dropped() const { return Queue.Dropped() - DroppedBefore; }

    QString FFileName = QStringLiteral("record.dat");
    bool FShowName = true;
    bool FShowSource = true;
    bool FNumbering = true;
    bool FTimeStamp = false;
    bool FCsvFile = false;

    // (tick in milliseconds, value) rows, growing with what arrives.
    TRowQueue Queue{2, MaxQueuedRows};
    std::vector<double> Batch;
    std::string Out;
    std::string Scratch;

    TRecordFile File;
    bool FileStarted = false;
    bool InSession = false;
    bool OpenedThisSession = false;
    bool LossTold = false;
    int64_t FLineCounter = 0;
    // Recording time of the earlier connections, and the tick at which this
    // connection's file was opened.
    int64_t Accumulated = 0;
    int64_t OpenTick = 0;
    uint64_t FLost = 0;
    uint64_t DroppedBefore = 0;
    QString FFileError;
};
