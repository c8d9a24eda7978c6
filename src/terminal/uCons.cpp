/*
 * Moves channel 0 text from the decoding thread to the console window and the log file. AcceptText
 * appends to a double buffer. On the user-interface thread, Drain swaps the buffer, splits the
 * texts into pieces and line breaks with TConsoleLog::Split, and passes them to the sheet while
 * active and to the log while recording, wrapping the sheet's part in one batch. The log opens and
 * closes with the connection and the record box, and UpdateMarks recolours both state marks from
 * Active, Recording, Connected and the log's error.
 */
#include "uCons.h"

#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "uStateMark.h"
#include "uikit/uLangStrings.h"

#include <QAbstractButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

constexpr QRgb ConsoleTextColor = 0xFFFFFFEC;
constexpr QRgb ConsoleBackColor = 0xFF474747;
constexpr QRgb ConsoleFrameColor = 0xFF808080;
constexpr int ConsoleFrame = 4;

// A raw line end that stays inside a piece (one before a later "\n") is
// shown as its control picture: the text window would otherwise start a line
// of its own that the line limit does not count.
QString PieceText(std::string_view piece)
{
    QString text = QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
    // Example: the piece "a\rb" shows as a, the carriage-return picture, then b; the log still
    // receives the raw bytes.
    text.replace(QLatin1Char('\r'), QChar(0x240D));
    text.replace(QLatin1Char('\n'), QChar(0x240A));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Window

TConsoleSheet::TConsoleSheet(QWidget* owner) : QWidget(owner)
{
    // The frame colour shows in the border that resizeEvent leaves around Memo1.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(ConsoleFrameColor));
    setPalette(pal);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    // Without wrapping, one scroll step is one line, which Rescroll relies on.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(17);
    Memo1->setFont(font);
    SetTextColor(QColor::fromRgb(ConsoleTextColor));
    SetBackColor(QColor::fromRgb(ConsoleBackColor));
    ClearDisplay();
}

QColor TConsoleSheet::TextColor() const
{
    return Memo1->palette().color(QPalette::Text);
}

QColor TConsoleSheet::BackColor() const
{
    return Memo1->palette().color(QPalette::Base);
}

void TConsoleSheet::SetTextColor(const QColor& color)
{
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Text, color);
    Memo1->setPalette(pal);
}

void TConsoleSheet::SetBackColor(const QColor& color)
{
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, color);
    Memo1->setPalette(pal);
}

void TConsoleSheet::ShowText(const QString& piece)
{
    // Inside a batch the text goes in at the batch cursor with no scroll bookkeeping; EndBatch
    // trims and scrolls once.
    if (InBatch) {
        BatchCursor.insertText(piece);
        return;
    }
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(piece);
}

void TConsoleSheet::LineBreak()
{
    if (InBatch) {
        BatchCursor.insertBlock();
        return;
    }
    // Both are taken before the insertion, which changes the scroll bar's maximum.
    const bool follow = AtEnd();
    const int top = Memo1->verticalScrollBar()->value();
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    // Example: at 202 lines one is trimmed, and a view scrolled to 50 moves to 49, so the same
    // lines stay in view.
    Rescroll(follow, top, TrimLines());
}

void TConsoleSheet::BeginBatch()
{
    // A nested call is ignored, so the scroll state saved by the first call is kept.
    if (InBatch)
        return;
    BatchFollow = AtEnd();
    BatchTop = Memo1->verticalScrollBar()->value();
    QTextDocument* doc = Memo1->document();
    BatchCursor = QTextCursor(doc);
    // Placed rather than moved: a move lays out the block it starts from,
    // and inside the edit block placing the cursor lays out nothing.
    BatchCursor.beginEditBlock();
    // characterCount includes the final paragraph separator, so this position is the end of the
    // text.
    BatchCursor.setPosition(doc->characterCount() - 1);
    InBatch = true;
}

void TConsoleSheet::EndBatch()
{
    if (!InBatch)
        return;
    InBatch = false;
    // Trimming happens before endEditBlock, so the removal is laid out together with the inserted
    // lines.
    const int removed = TrimLines();
    BatchCursor.endEditBlock();
    BatchCursor = QTextCursor();
    Rescroll(BatchFollow, BatchTop, removed);
}

int TConsoleSheet::TrimLines()
{
    QTextDocument* doc = Memo1->document();
    // Example: 205 blocks give an excess of 4; the selection from position 0 to the start of block
    // 4 removes blocks 0 to 3.
    const int excess = doc->blockCount() - MaxLines;
    if (excess <= 0)
        return 0;
    QTextCursor first(doc);
    first.setPosition(doc->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
    first.removeSelectedText();
    return excess;
}

bool TConsoleSheet::AtEnd() const
{
    const QScrollBar* bar = Memo1->verticalScrollBar();
    // This is also true when everything fits and the maximum is 0.
    return bar->value() >= bar->maximum();
}

void TConsoleSheet::Rescroll(bool follow, int top, int removed)
{
    if (follow)
        ScrollToEnd();
    else
        // Without line wrapping the scroll position counts lines.
        Memo1->verticalScrollBar()->setValue(top - removed);
}

void TConsoleSheet::ClearDisplay()
{
    Memo1->setPlainText(QStringLiteral(" "));
}

void TConsoleSheet::ScrollToEnd()
{
    // The scroll bar limits the position to its last line.
    Memo1->verticalScrollBar()->setValue(10000);
    // The second call reaches the end even when the maximum exceeds 10000.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TConsoleSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Memo1->setGeometry(rect().adjusted(ConsoleFrame, ConsoleFrame, -ConsoleFrame, -ConsoleFrame));
}

// ---------------------------------------------------------------------------
// Console

TCons::TCons(TConsoleSheet& sheet) : Sheet(sheet)
{
    ProjectDir = [] {
        // ProjectDir and Now are public members, so these defaults can be replaced, for instance
        // by a fixed directory or clock.
        return QString::fromStdString(TFileLoad::Main().ProjectDir);
    };
    Now = [] {
        return QDateTime::currentDateTime();
    };
}

TCons::~TCons()
{
    // CloseLog drains the buffered texts into the file before closing it.
    CloseLog();
}

void TCons::AttachControls(QAbstractButton* activeBox, QAbstractButton* recordBox,
                           TStateMark* consoleMark, TStateMark* recordMark)
{
    ActiveBox = activeBox;
    RecordBox = recordBox;
    ConsoleMark = consoleMark;
    RecordMark = recordMark;
    if (ActiveBox) {
        // The box is set before it is connected, so setting the start state does not call
        // SetActive.
        ActiveBox->setChecked(Active());
        connect(ActiveBox, &QAbstractButton::toggled, this, &TCons::SetActive);
    }
    if (RecordBox) {
        RecordBox->setChecked(Recording());
        connect(RecordBox, &QAbstractButton::toggled, this, &TCons::SetRecording);
    }
    UpdateMarks();
}

bool TCons::AcceptText(std::string_view text)
{
    // Runs on the decoding thread and reads the atomic flags; with both flags off nothing is
    // buffered, and the caller learns that the text was not taken.
    if (!Active() && !Recording())
        return false;
    Texts.Append(text);
    return true;
}

void TCons::SetActive(bool on)
{
    FActive.store(on);
    UpdateMarks();
}

void TCons::SetRecording(bool on)
{
    // Texts taken while recording was on still go to the file.
    if (!on && FileOpen())
        CloseLog();
    FRecording.store(on);
    // While disconnected, the file is opened later by OnConnect.
    if (on && Connected)
        OpenLog();
    // Turning recording off forgets the last error, so the next recording starts with a normal
    // mark.
    if (!on)
        Log.ClearError();
    UpdateMarks();
}

void TCons::SetFileName(const QString& name)
{
    // The name cannot change while a file is open, and the call is then ignored.
    if (FileOpen())
        return;
    FFileName = RelativeName(name, ProjectDir());
    Log.StartNewFile();
}

QString TCons::LogPath() const
{
    // The file name is appended to the project directory without an added separator.
    if (FFileName.isEmpty())
        return ProjectDir() + QStringLiteral("record.dat");
    return AbsoluteName(FFileName, ProjectDir());
}

void TCons::Drain()
{
    // Swap reports whether anything was buffered; the log is flushed either way.
    if (Texts.Swap()) {
        if (Active())
            Sheet.BeginBatch();
        std::string text;
        while (Texts.ReadNext(text))
            ProcessText(text);
        // EndBatch returns at once when BeginBatch was skipped because the console is inactive.
        Sheet.EndBatch();
    }
    FlushLog();
}

void TCons::ProcessText(std::string_view text)
{
    // Split reports text pieces and line breaks through the two callbacks.
    TConsoleLog::Split(
        text, [this](std::string_view piece) { ShowPiece(piece); }, [this] { LineBreak(); });
}

void TCons::ShowPiece(std::string_view piece)
{
    if (piece.empty())
        return;
    // The log gets the raw bytes; only the window gets the control pictures.
    if (Recording())
        Log.Write(piece);
    if (Active())
        Sheet.ShowText(PieceText(piece));
}

void TCons::LineBreak()
{
    if (Recording())
        Log.Write("\n");
    if (Active())
        Sheet.LineBreak();
}

void TCons::ClearDisplay()
{
    Sheet.ClearDisplay();
}

void TCons::OnConnect()
{
    // Once Connected is set, SetRecording opens the file directly.
    Connected = true;
    if (Recording())
        OpenLog();
    UpdateMarks();
}

void TCons::OnDisconnect()
{
    Connected = false;
    // What arrived up to the disconnect is still shown and written.
    if (Active() || Recording())
        Drain();
    CloseLog();
    UpdateMarks();
}

void TCons::OpenLog()
{
    // If the open fails, the marks are refreshed at once, so the red mark and its reason appear.
    if (!FileOpen() && !Log.Open(LogPath(), Now()))
        UpdateMarks();
}

void TCons::CloseLog()
{
    if (!FileOpen())
        return;
    // Texts still buffered belong to this recording.
    Drain();
    Log.Close();
}

void TCons::FlushLog()
{
    // A log that cannot be written turns the recording mark red.
    if (!Log.Flush())
        UpdateMarks();
}

void TCons::UpdateMarks()
{
    if (ConsoleMark)
        ConsoleMark->SetOutline(MarkColorFor(Active(), Connected));
    if (!RecordMark)
        return;
    // The failure shows only while recording, and the error text becomes the tool tip.
    if (Recording() && !LogError().isEmpty()) {
        RecordMark->SetOutline(MarkFailedColor);
        RecordMark->setToolTip(
            PXText("ucons.slogfailed", "Aufzeichnung fehlgeschlagen: ", "Recording failed: ") +
            LogError());
        return;
    }
    RecordMark->SetOutline(MarkColorFor(Recording(), Connected));
    // While recording, the tool tip gives the full log path.
    RecordMark->setToolTip(Recording() ? LogPath() : QString());
}
