/*
 * Records the input values into a text file. SetValue only pairs each value with a tick and queues
 * it. While a session runs, Refresh drains the queue through WriteQueued, which turns each row
 * into a line with AppendLine. Connected resets the session's counters and opens the file,
 * truncating it unless FileStarted says an earlier session wrote it. Disconnected writes what is
 * left, adds the session's length to Accumulated and closes the file. Failures and losses reach
 * the box through Notify and the main window through ReportStatus.
 */
#include "uFileRecModel.h"

#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "protocol/uConvert.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

std::function<void(const QString&, const QString&)> TFileRecModel::ReportStatus;

namespace {

int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void AppendInt(std::string& out, int64_t n)
{
    // Any int64_t fits in 24 characters (at most 19 digits and a sign), so to_chars cannot run out
    // of room.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, res.ptr);
}

} // namespace

TFileRecModel::TFileRecModel()
{
    TypeCode = tcFileRec;
    ClassTag = "PXFileRec";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    WantsConnectEvents = true;
    HideInRun = true;
    Ticks = SteadyMilliseconds;
    Now = [] {
        return QDateTime::currentDateTime();
    };
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
    SetFrameWidth(DefaultFrameWidth);
    SetFrameColor(BoxColor);
    SetBackColor(BoxColor);
    SetName(PXModelText("upxfilerec.srecdefname", "Rekorder", "Recorder"));
}

TFileRecModel::~TFileRecModel() = default;

void TFileRecModel::SetValue(double x)
{
    TPXModel::SetValue(x);
    const double row[2] = {static_cast<double>(Ticks()), x};
    Queue.Append(row);
}

void TFileRecModel::Refresh()
{
    TPXModel::Refresh();
    if (InSession)
        WriteQueued();
}

void TFileRecModel::Reset()
{
    // Only the flag changes; the line counter and Accumulated return to 0 when the next OpenFile
    // truncates.
    FileStarted = false;
}

void TFileRecModel::Connected()
{
    InSession = true;
    OpenedThisSession = false;
    LossTold = false;
    FLost = 0;
    // A snapshot of the queue's lifetime drop count, so that Dropped and LostValues count only
    // this session's drops.
    DroppedBefore = Queue.Dropped();
    FFileError.clear();
    OpenFile();
    Notify(TPXAspect::Value);
}

void TFileRecModel::Disconnected()
{
    // A connection attempt that failed ends without having started: the
    // recording time must not grow by the span since the last session.
    if (!InSession)
        return;
    WriteQueued();
    if (OpenedThisSession)
        Accumulated += std::max<int64_t>(Ticks() - OpenTick, 0);
    File.Close();
    InSession = false;
    Notify(TPXAspect::Value);
}

void TFileRecModel::OpenFile()
{
    // FileStarted is set only by a successful truncating open, so after a failed first open the
    // next connection truncates again.
    const bool append = FileStarted;
    if (!File.Open(FilePath(),
                   append ? TRecordFile::TMode::Append : TRecordFile::TMode::Truncate)) {
        // OpenedThisSession stays false, so the session adds no recording time, and every batch
        // written later counts as lost because the file is not open.
        Failed();
        return;
    }
    OpenTick = Ticks();
    OpenedThisSession = true;
    Out.clear();
    if (!append) {
        FileStarted = true;
        FLineCounter = 0;
        Accumulated = 0;
        if (FCsvFile)
            Out += "sep=;\n";
    }
    const QDateTime now = Now();
    Out += "--- ";
    Out += now.toString(QStringLiteral("d-M-yy hh:mm.ss")).toStdString();
    Out += " ---\n";
    if (!File.Write(Out))
        Failed();
}

void TFileRecModel::WriteQueued()
{
    int width = 0;
    // Row i is Batch[i*width] (the tick) and Batch[i*width+1] (the value).
    const size_t rows = Queue.Take(Batch, width);
    if (rows > 0 && !File.IsOpen()) {
        FLost += rows;
    } else if (rows > 0) {
        Out.clear();
        int64_t line = FLineCounter;
        for (size_t i = 0; i < rows; ++i) {
            const double tick = Batch[i * size_t(width)];
            // A value that arrived before the file opened belongs to the
            // session's start, never to an earlier one.
            const int64_t stamp = Accumulated + std::max<int64_t>(int64_t(tick) - OpenTick, 0);
            // With Accumulated 5000, OpenTick 100000 and a tick of 101234, the stamp is 6234 ms,
            // written as 6.23.
            AppendLine(Out, FNumbering, FTimeStamp, FCsvFile, ++line, stamp,
                       Batch[i * size_t(width) + 1], Scratch);
        }
        if (File.Write(Out)) {
            // The counter advances only when the write succeeds. After a failed batch, numbering
            // goes on from the last line that reached the file, and the batch counts as lost.
            FLineCounter = line;
        } else {
            FLost += rows;
            Failed();
        }
    }
    if (LostValues() > 0)
        TellLoss();
}

void TFileRecModel::Failed()
{
    // The file's error text is kept for the box, and ReportStatus is called on every failure, not
    // once per session.
    FFileError = File.ErrorText();
    Notify(TPXAspect::Value);
    if (ReportStatus)
        ReportStatus(QStringLiteral("\u26A0 ") +
                         PXModelText("upxfilerec.srecfileerror", "Dateifehler", "File error"),
                     Name() + QStringLiteral(": ") + FFileError);
    // The failure itself is the message; the values it costs are counted
    // on the box.
    LossTold = true;
}

void TFileRecModel::TellLoss()
{
    // The notification comes before the check, so the box's count moves with each loss while the
    // status text goes out once per session; Connected clears LossTold.
    Notify(TPXAspect::Value);
    if (LossTold)
        return;
    LossTold = true;
    if (ReportStatus)
        ReportStatus(QStringLiteral("\u26A0 ") +
                         PXModelText("upxfilerec.sreclost", "Verluste", "Values lost"),
                     Name() + QStringLiteral(": ") +
                         PXModelText("upxfilerec.sreclostcount", "%1 Werte nicht aufgezeichnet",
                                     "%1 values not recorded")
                             .arg(LostValues()));
}

void TFileRecModel::AppendLine(std::string& out, bool numbering, bool timeStamp, bool csv,
                               int64_t line, int64_t stampMs, double value, std::string& scratch)
{
    const char sep = csv ? ';' : ' ';
    if (numbering) {
        AppendInt(out, line);
        out += sep;
    }
    if (timeStamp) {
        // Seconds with two decimals, rounded to the nearest hundredth.
        const int64_t hundredths = (stampMs + 5) / 10;
        AppendInt(out, hundredths / 100);
        const auto frac = static_cast<char>(hundredths % 100);
        out += '.';
        out += char('0' + frac / 10);
        out += char('0' + frac % 10);
        out += sep;
    }
    TryFloatToText(value, scratch);
    out += scratch;
    if (csv)
        out += ';';
    out += '\n';
}

void TFileRecModel::NameChanged()
{
    Notify(TPXAspect::Caption);
}

void TFileRecModel::SourceChanged()
{
    Notify(TPXAspect::Caption);
}

void TFileRecModel::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
}

void TFileRecModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TFileRecModel::SetFileName(const QString& name)
{
    FFileName = name;
    Notify(TPXAspect::Kind);
}

void TFileRecModel::SetNumbering(bool on)
{
    // The format switches notify nothing. WriteQueued reads them on each batch, so a change
    // applies from the next line written; the "sep=;" line is written only on truncation.
    FNumbering = on;
}

void TFileRecModel::SetTimeStamp(bool on)
{
    FTimeStamp = on;
}

void TFileRecModel::SetCsvFile(bool on)
{
    FCsvFile = on;
}

QString TFileRecModel::Caption() const
{
    // An empty name or formula counts as not shown: no "=" dangles.
    return PXJoinCaption(Name(), FShowName && !Name().isEmpty(), Source(),
                         FShowSource && !Source().isEmpty(), QStringLiteral("="),
                         QStringLiteral("="));
}

QString TFileRecModel::FilePath() const
{
    // Without a sheet, the directory of TFileLoad::Main is used.
    const QString projectDir = QString::fromStdString(
        Sheet() ? Sheet()->Project().Files().ProjectDir : TFileLoad::Main().ProjectDir);
    if (FFileName.isEmpty())
        return projectDir + QStringLiteral("record.dat");
    return AbsoluteName(FFileName, projectDir);
}

void TFileRecModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using R = TFileRecModel;
    PXEntries::Name(set);
    PXEntries::Source(set);
    set.Bool("showDenom", PXAs<R>(&R::ShowName), PXAs<R>(&R::SetShowName));
    set.Bool("showSource", PXAs<R>(&R::ShowSource), PXAs<R>(&R::SetShowSource));
    PXEntries::Position(set);
    PXEntries::Size(set);
    PXTextEntry<R>(set, "file", &R::FileName, &R::SetFileName);
    set.Bool("ordinal", PXAs<R>(&R::Numbering), PXAs<R>(&R::SetNumbering));
    set.Bool("timestamp", PXAs<R>(&R::TimeStamp), PXAs<R>(&R::SetTimeStamp));
    set.Bool("csvfile", PXAs<R>(&R::CsvFile), PXAs<R>(&R::SetCsvFile));
}
