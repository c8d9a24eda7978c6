#pragma once

// The console: channel 0 text shown in a scrolling text window and, when
// recording, written to a log file. Receive threads hand the texts over
// through a double buffer; the connection loop shows and writes them.
//
// The log's text is collected during a pass of the connection loop and handed
// to the system at its end and when the log is closed, so a crash loses at
// most one pass of text. It is opened like a recorder's file: without
// blocking, only as a regular file, and never while a recorder writes the
// same file. A log that cannot be opened or written turns the recording mark
// red with the reason as its tool tip.

#include "models/uConsoleLog.h"
#include "protocol/uBuffer.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

class QAbstractButton;
class TStateMark;

// The console window: a read-only text window filling a grey frame.
class TConsoleSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxLines = 201;

    explicit TConsoleSheet(QWidget* owner = nullptr);

    QPlainTextEdit* Memo1;

    QColor TextColor() const;
    QColor BackColor() const;
    void SetTextColor(const QColor& color);
    void SetBackColor(const QColor& color);

    // Appends to the last line.
    void ShowText(const QString& piece);
    // Starts a new line, dropping the first beyond MaxLines. A view at the
    // end follows to the new end; one the user scrolled up keeps showing the
    // same lines.
    void LineBreak();
    // Texts and line breaks between these two are laid out, trimmed to
    // MaxLines and scrolled once, at the end: a connection-loop pass with
    // many lines costs one layout instead of one per line. Scrolling follows
    // the rule of LineBreak.
    void BeginBatch();
    void EndBatch();
    // One line holding a single blank.
    void ClearDisplay();
    void ScrollToEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Returns the number of lines removed at the front.
    int TrimLines();
    bool AtEnd() const;
    // After lines were added: to the end when `follow`, else up by the
    // `removed` lines so that the same text stays in view.
    void Rescroll(bool follow, int top, int removed);

    QTextCursor BatchCursor;
    bool InBatch = false;
    bool BatchFollow = true;
    int BatchTop = 0;
};

class TCons : public QObject
{
    Q_OBJECT

public:
    static constexpr int TextBufferSize = 100;

    explicit TCons(TConsoleSheet& sheet);
    ~TCons() override;

    // The ribbon controls of the console page; once, at start-up.
    void AttachControls(QAbstractButton* activeBox, QAbstractButton* recordBox,
                        TStateMark* consoleMark, TStateMark* recordMark);

    // Decoding thread (channel 0): the text from its type letter on. True
    // when the console took it.
    bool AcceptText(std::string_view text);

    // User-interface thread.
    bool Active() const { return FActive.load(std::memory_order_relaxed); }
    bool Recording() const { return FRecording.load(std::memory_order_relaxed); }
    void SetActive(bool on);
    void SetRecording(bool on);
    // Connection loop: shows and writes the buffered texts, then flushes the
    // log.
    void Drain();
    void ClearDisplay();
    void OnConnect();
    void OnDisconnect();
    void UpdateMarks();

    // The log file as the user chose it; relative names are resolved against
    // the project directory. Setting it makes the next recording start a new
    // file.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    // The name as a project file stores it, taken unchanged.
    void SetStoredFileName(const QString& name) { FFileName = name; }
    bool FileOpen() const { return Log.IsOpen(); }
    // Why the log last failed; empty when it did not.
    QString LogError() const { return Log.Error(); }
    // The full path the log is written to.
    QString LogPath() const;
    // The project directory the file name is resolved against, and the
    // clock of the header lines; the program's by default.
    std::function<QString()> ProjectDir;
    std::function<QDateTime()> Now;

private:
    void ProcessText(std::string_view text);
    void ShowPiece(std::string_view piece);
    void LineBreak();
    void OpenLog();
    void CloseLog();
    void FlushLog();

    TConsoleSheet& Sheet;
    QAbstractButton* ActiveBox = nullptr;
    QAbstractButton* RecordBox = nullptr;
    TStateMark* ConsoleMark = nullptr;
    TStateMark* RecordMark = nullptr;
    std::atomic<bool> FActive{false};
    std::atomic<bool> FRecording{false};
    bool Connected = false;
    QString FFileName = QStringLiteral("ConsoleLog.txt");
    TStringBuffer Texts{TextBufferSize};
    TConsoleLog Log;
};
