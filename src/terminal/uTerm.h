#pragma once

// The terminal: the raw bytes of one chosen port in a character display and,
// beside it, the frames assembled from that port with a mark for those that
// reached an instrument. Receive threads feed it through two double buffers;
// the connection loop moves the buffered data to the window every 10 ms.

#include "ports/uComPort.h"
#include "protocol/uBuffer.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFont>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QTableView;
class TStateMark;
class TTermBox;

// The frame list: at most 51 rows, the newest at the bottom.
class TFrameListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int MaxRows = 51;

    struct TRow
    {
        QString Text; // "counter | 'frame'"
        bool Forwarded = false;
        // The text laid out for the list, made when the row is first painted
        // (and again when the list's font or width changed).
        mutable QStaticText Shown;
        mutable int ShownLayout = 0;
    };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends the rows in order, dropping the oldest beyond MaxRows, and
    // tells the view once. Returns the number of rows dropped.
    int AddRows(std::vector<TRow>&& rows);
    void Clear();
    // The text of a row laid out in `font`, cut with an ellipsis to `width`;
    // laid out once for as long as font and width stay.
    const QStaticText& ShownText(int row, const QFont& font, int width) const;

private:
    std::deque<TRow> Rows;
    // The font and width the rows are laid out for, and a number that
    // changes with them (0: none yet).
    mutable QFont LayoutFont;
    mutable int LayoutWidth = -1;
    mutable int Layout = 0;
};

// The terminal window: the character display and the frame list.
class TTerminalSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int TextColumnWidth = 300;
    static constexpr int MarkColumnWidth = 24;

    explicit TTerminalSheet(QWidget* owner = nullptr);

    TTermBox* Display() const { return Box; }
    QTableView* CommandList() const { return List; }
    TFrameListModel& Frames() { return Model; }
    // Adds rows to the list. A list scrolled to its end (where it starts)
    // follows to the newest row; one the user scrolled up keeps showing the
    // same frames while old ones go.
    void AddFrameRows(std::vector<TFrameListModel::TRow>&& rows);
    void LangUpdate();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Called before the frame list changes: the list is painted at most once
    // per TTermBox::PaintPaceMs, however often the connection loop brings
    // frames.
    void PaceListPaint();
    int ListWidth() const;
    void ReleaseListPaint();

    QElapsedTimer ListPainted;
    QTimer ListPaintTimer;

    TFrameListModel Model;
    TTermBox* Box;
    QTableView* List;
    QLabel* HeaderText;
    QLabel* HeaderMark;
};

class TTerm : public QObject, public TTermFeed
{
    Q_OBJECT

public:
    // At 921,600 baud a 10 ms pass of the connection loop brings about 920
    // bytes and, with short frames, 100 frames: the buffers hold four passes,
    // so one late pass does not drop data.
    static constexpr int ByteBufferSize = 4000;
    static constexpr int FrameBufferSize = 400;
    // Time given to a receive thread that was handing over a byte when its
    // port stopped feeding the terminal, before the display is cleared and
    // the next port feeds it.
    static constexpr int SettleMs = 100;

    explicit TTerm(TTerminalSheet& sheet);
    ~TTerm() override;

    // The ribbon controls of the terminal page; once, at start-up.
    void AttachControls(QAbstractButton* activeBox, QComboBox* portChoice, TStateMark* mark);

    // Receive thread of the terminal port.
    void PushByte(char c) override;
    void AddFrame(std::string_view quotedFrame, bool handled) override;

    // User-interface thread.
    bool Active() const { return FActive; }
    int SelectedPort() const { return FSelectedPort; }
    int FrameCounter() const { return FFrameCounter; }
    bool Paused() const { return FPaused.load(std::memory_order_relaxed); }
    // Connection loop: moves what the receive thread buffered.
    void Refresh();
    // "Anzeige Löschen": empties the display, the list and the buffers.
    void Clear();
    // The active box changed: which port feeds the terminal follows.
    void ApplySelection();
    // The terminal page is shown: the port choice lists the ports again.
    void RefreshPortList();
    // The user chose item `index` of the port choice.
    void PortChosen(int index);
    // After connect and disconnect.
    void UpdateStatusMark(bool connected);

private:
    void Settled();
    void ClearNow();
    void MoveBytes();
    void MoveFrames();

    TTerminalSheet& Sheet;
    QAbstractButton* ActiveBox = nullptr;
    QComboBox* PortChoice = nullptr;
    TStateMark* Mark = nullptr;
    bool FActive = false;
    int FSelectedPort = 0;
    int FFrameCounter = 0;
    bool Connected = false;
    bool ClearWhenSettled = false;
    std::atomic<bool> Changed{false};
    std::atomic<bool> FPaused{false};
    TCharBuffer Bytes{ByteBufferSize};
    TStringBoolBuffer FrameTexts{FrameBufferSize};
    QTimer SettleTimer;
};
