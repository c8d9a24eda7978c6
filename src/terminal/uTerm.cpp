/*
 * Runs the terminal page: raw bytes of the chosen port in a TTermBox, and a table of filtered
 * frames on the right. Receive threads call PushByte and AddFrame, which append to double buffers
 * and set Changed. On the user-interface thread, Refresh swaps the buffers, turns bytes into
 * symbols or characters, and numbers the frames into rows for TFrameListModel, which keeps at most
 * MaxRows by dropping the oldest. TFrameRowPainter paints the cells from texts the model lays out
 * once per font and width, and list repaints are paced to TTermBox::PaintPaceMs. Toggling the
 * active box or choosing a port pauses intake, and the new port is switched in when SettleTimer
 * fires.
 */
#include "uTerm.h"

#include "uStateMark.h"
#include "uTermBox.h"
#include "uikit/uLangStrings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <array>

// ---------------------------------------------------------------------------
// Frame list

int TFrameListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so no index has children.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TFrameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TFrameListModel::data(const QModelIndex& index, int role) const
{
    // The row check guards against an index beyond the current rows.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const TRow& row = Rows[static_cast<size_t>(index.row())];
    if (index.column() == 0)
        return row.Text;
    // The mark column reads "x" for a forwarded frame and is empty otherwise.
    return row.Forwarded ? QStringLiteral("x") : QString();
}

int TFrameListModel::AddRows(std::vector<TRow>&& rows)
{
    if (rows.empty())
        return 0;
    const int before = rowCount();
    int dropped = 0;
    // Example: with the list full and 3 new rows, after equals before, so no insertion is
    // announced, 3 rows leave the front and dataChanged covers every row.
    const int after = std::min<int>(MaxRows, before + static_cast<int>(rows.size()));
    if (after > before)
        beginInsertRows({}, before, after - 1);
    for (TRow& row : rows) {
        if (Rows.size() >= MaxRows) {
            Rows.pop_front();
            ++dropped;
        }
        Rows.push_back(std::move(row));
    }
    if (after > before)
        endInsertRows();
    // Rows that were there before now hold other frames.
    if (before > 0 && dropped > 0)
        emit dataChanged(index(0, 0), index(before - 1, 1));
    // The caller scrolls back by the number of dropped rows.
    return dropped;
}

const QStaticText& TFrameListModel::ShownText(int row, const QFont& font, int width) const
{
    // Layout is a generation count: a new font or width starts a new generation, and a row is laid
    // out again only when its ShownLayout differs, so the cost falls on the rows that are painted.
    if (Layout == 0 || width != LayoutWidth || font != LayoutFont) {
        LayoutFont = font;
        LayoutWidth = width;
        ++Layout;
    }
    const TRow& r = Rows[static_cast<size_t>(row)];
    if (r.ShownLayout == Layout)
        return r.Shown;
    r.ShownLayout = Layout;
    r.Shown.setTextFormat(Qt::PlainText);
    r.Shown.setText(r.Text);
    r.Shown.prepare(QTransform(), font);
    // A row wider than the cell is prepared a second time, with the text cut at the right and
    // ending in an ellipsis.
    if (r.Shown.size().width() > width) {
        r.Shown.setText(QFontMetrics(font).elidedText(r.Text, Qt::ElideRight, width));
        r.Shown.prepare(QTransform(), font);
    }
    return r.Shown;
}

void TFrameListModel::Clear()
{
    beginResetModel();
    Rows.clear();
    endResetModel();
}

// The frame list's cells: the frame text from the row's laid-out text, the
// mark as a plain "x". The standard cell painter lays a text out twice per
// cell and paint, which at a fast stream was most of the terminal's cost.
class TFrameRowPainter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const TFrameListModel*>(index.model());
        // Another model, or a row that no longer exists, falls back to the standard painter.
        if (!model || index.row() >= model->rowCount()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect area = option.rect.adjusted(TextMargin, 0, -TextMargin, 0);
        // A cell narrower than both margins paints nothing.
        if (area.width() <= 0)
            return;
        const QStaticText* text = nullptr;
        if (index.column() == 0)
            text = &model->ShownText(index.row(), option.font, area.width());
        else if (index.data().toString() == QLatin1String("x"))
            text = &MarkText(option.font);
        if (!text)
            return;
        // Example: a cell 20 pixels high with a font 16 pixels high starts the text 2 pixels below
        // the top.
        const int top = area.top() + (area.height() - option.fontMetrics.height()) / 2;
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
            QPalette::Text));
        painter->drawStaticText(area.left(), top, *text);
        painter->restore();
    }

private:
    // Where the standard cell painter starts its text.
    static constexpr int TextMargin = 3;

    const QStaticText& MarkText(const QFont& font) const
    {
        // The mark is prepared on first use and again whenever the font changes.
        if (Mark.text().isEmpty() || MarkFont != font) {
            MarkFont = font;
            Mark.setTextFormat(Qt::PlainText);
            Mark.setText(QStringLiteral("x"));
            Mark.prepare(QTransform(), font);
        }
        return Mark;
    }

    mutable QStaticText Mark;
    mutable QFont MarkFont;
};

// ---------------------------------------------------------------------------
// Window

TTerminalSheet::TTerminalSheet(QWidget* owner) : QWidget(owner)
{
    Box = new TTermBox(this);
    // This is a start geometry; resizeEvent sets the real one.
    Box->setGeometry(16, 16, 278, 265);
    List = new QTableView(this);
    List->setModel(&Model);
    // The painter is a child of the list, which deletes it.
    List->setItemDelegate(new TFrameRowPainter(List));
    List->horizontalHeader()->hide();
    List->verticalHeader()->hide();
    List->verticalHeader()->setDefaultSectionSize(List->fontMetrics().height() + 4);
    List->setColumnWidth(0, TextColumnWidth);
    List->setColumnWidth(1, MarkColumnWidth);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    List->setSelectionMode(QAbstractItemView::NoSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setWordWrap(false);
    HeaderText = new QLabel(this);
    HeaderMark = new QLabel(this);
    ListPaintTimer.setSingleShot(true);
    connect(&ListPaintTimer, &QTimer::timeout, this, &TTerminalSheet::ReleaseListPaint);
    // LangUpdate sets the header texts and lays the page out.
    LangUpdate();
}

void TTerminalSheet::AddFrameRows(std::vector<TFrameListModel::TRow>&& rows)
{
    if (rows.empty())
        return;
    QScrollBar* bar = List->verticalScrollBar();
    // Whether the list was at the end is read before the new rows change its maximum.
    const bool follow = bar->value() >= bar->maximum();
    const int top = bar->value();
    // Pacing comes before the model change, so a held repaint also covers these rows.
    PaceListPaint();
    // Example: a view at row 40 when 3 rows are dropped moves to 37, so the same frames stay in
    // view.
    const int dropped = Model.AddRows(std::move(rows));
    // The list scrolls by rows.
    if (follow)
        List->scrollToBottom();
    else
        bar->setValue(top - dropped);
}

void TTerminalSheet::PaceListPaint()
{
    // While the timer runs, repaints are already held.
    if (ListPaintTimer.isActive())
        return;
    // A list never painted counts as painted long ago. Example: if the list was painted 10 ms ago,
    // the timer waits PaintPaceMs minus 10 ms.
    const qint64 since = ListPainted.isValid() ? ListPainted.elapsed() : TTermBox::PaintPaceMs;
    if (since >= TTermBox::PaintPaceMs) {
        ListPainted.start();
        return;
    }
    // Changes until the next frame are painted together then.
    List->viewport()->setUpdatesEnabled(false);
    ListPaintTimer.start(static_cast<int>(TTermBox::PaintPaceMs - since));
}

void TTerminalSheet::ReleaseListPaint()
{
    // The pacing clock restarts when the held repaint is released.
    ListPainted.start();
    List->viewport()->setUpdatesEnabled(true);
}

void TTerminalSheet::LangUpdate()
{
    HeaderText->setText(
        PXText("tterminalsheet.label1.caption", "Gefilterte Befehle", "Filtered commands"));
    HeaderMark->setText(PXText("tterminalsheet.label2.caption", "verarbeitet", "processed"));
    HeaderText->adjustSize();
    HeaderMark->adjustSize();
    // A null event only redoes the layout below.
    resizeEvent(nullptr);
}

int TTerminalSheet::ListWidth() const
{
    // The width covers both columns, the vertical scroll bar and the list's frame on both sides.
    return TextColumnWidth + MarkColumnWidth + List->verticalScrollBar()->sizeHint().width() +
           2 * List->frameWidth();
}

void TTerminalSheet::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    const int listWidth = ListWidth();
    const int listLeft = width() - listWidth;
    const int headerHeight = std::max(HeaderText->height(), 18) + 4;
    // The term box takes the width left of the list, less the margins, and is clamped at zero.
    Box->setGeometry(16, 16, std::max(0, width() - listWidth - 48), std::max(0, height() - 32));
    HeaderText->move(listLeft + 2, 2);
    // "processed" ends over the right edge of the mark column.
    HeaderMark->move(std::max(listLeft + 2, listLeft + TextColumnWidth + MarkColumnWidth + 2 -
                                                HeaderMark->width()),
                     2);
    List->setGeometry(listLeft, headerHeight, listWidth, std::max(0, height() - headerHeight));
}

// ---------------------------------------------------------------------------
// Terminal

TTerm::TTerm(TTerminalSheet& sheet) : Sheet(sheet)
{
    SettleTimer.setSingleShot(true);
    SettleTimer.setInterval(SettleMs);
    connect(&SettleTimer, &QTimer::timeout, this, &TTerm::Settled);
}

TTerm::~TTerm()
{
    // Port 0 means no port, as in ApplySelection.
    TPXPort::SetTerminalPort(0);
}

void TTerm::AttachControls(QAbstractButton* activeBox, QComboBox* portChoice, TStateMark* mark)
{
    ActiveBox = activeBox;
    PortChoice = portChoice;
    Mark = mark;
    if (ActiveBox) {
        ActiveBox->setChecked(FActive);
        // The lambda ignores the checked value because ApplySelection reads the box itself.
        connect(ActiveBox, &QAbstractButton::toggled, this, [this] { ApplySelection(); });
    }
    if (PortChoice)
        connect(PortChoice, &QComboBox::activated, this, &TTerm::PortChosen);
    UpdateStatusMark(Connected);
}

void TTerm::PushByte(char c)
{
    // While paused, bytes are dropped rather than buffered.
    if (FPaused.load(std::memory_order_relaxed))
        return;
    Bytes.Append(c);
    // The release store makes the appended byte visible to the thread that exchanges Changed in
    // Refresh.
    Changed.store(true, std::memory_order_release);
}

void TTerm::AddFrame(std::string_view quotedFrame, bool handled)
{
    if (FPaused.load(std::memory_order_relaxed))
        return;
    FrameTexts.Append(quotedFrame, handled);
    Changed.store(true, std::memory_order_release);
}

void TTerm::Refresh()
{
    // Changed is cleared before moving, so data arriving meanwhile marks the next tick.
    if (FPaused.load(std::memory_order_relaxed) || !Changed.exchange(false))
        return;
    MoveBytes();
    MoveFrames();
}

void TTerm::MoveBytes()
{
    if (!Bytes.Swap())
        return;
    TTermBox& box = *Sheet.Display();
    char c = 0;
    while (Bytes.ReadNext(c)) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Control bytes 0 to 31 show as Unicode control pictures at U+2400 plus the byte, and 127
        // shows as U+2421; other bytes go in as characters.
        if (byte < 32)
            box.AddSymbol(byte, char16_t(0x2400 + byte));
        else if (byte == 127)
            box.AddSymbol(byte, u'\u2421');
        else
            box.AddChar(byte);
    }
}

void TTerm::MoveFrames()
{
    if (!FrameTexts.Swap())
        return;
    // Every frame is counted; only the newest that the list keeps become
    // rows. The texts are read into a ring of that many slots first.
    constexpr size_t Kept = TFrameListModel::MaxRows;
    struct TSlot
    {
        std::string Text;
        bool Forwarded = false;
    };
    std::array<TSlot, Kept> ring;
    size_t read = 0;
    // An empty text is read but not counted, so the next frame overwrites its slot; empty frames
    // are neither numbered nor shown.
    while (FrameTexts.ReadNext(ring[read % Kept].Forwarded, ring[read % Kept].Text))
        if (!ring[read % Kept].Text.empty())
            ++read;
    FFrameCounter += static_cast<int>(read);
    // Example: if read equals Kept plus 5, first is 5, so the 5 oldest frames are numbered but not
    // shown.
    const size_t first = read > Kept ? read - Kept : 0;
    std::vector<TFrameListModel::TRow> rows(read - first);
    for (size_t i = first; i < read; ++i) {
        const TSlot& slot = ring[i % Kept];
        TFrameListModel::TRow& row = rows[i - first];
        // Frames are numbered back from the new counter: with FFrameCounter at 100 and read at 3,
        // the rows read 98, 99 and 100.
        row.Text = QString::number(FFrameCounter - static_cast<int>(read - 1 - i)) +
                   QStringLiteral(" | ") +
                   QString::fromLatin1(slot.Text.data(), static_cast<qsizetype>(slot.Text.size()));
        row.Forwarded = slot.Forwarded;
    }
    Sheet.AddFrameRows(std::move(rows));
}

void TTerm::Clear()
{
    // While another port is being switched in, the clearing waits for it.
    if (SettleTimer.isActive())
        ClearWhenSettled = true;
    else
        ClearNow();
}

void TTerm::ClearNow()
{
    // The flag is reset here, so a deferred clear runs once.
    ClearWhenSettled = false;
    Bytes.Clear();
    FrameTexts.Clear();
    Changed.store(false);
    Sheet.Display()->Clear();
    Sheet.Frames().Clear();
    FFrameCounter = 0;
}

void TTerm::ApplySelection()
{
    // Without a box, the active state stays as it was.
    if (ActiveBox)
        FActive = ActiveBox->isChecked();
    UpdateStatusMark(Connected);
    // No port feeds the terminal while a thread that was still handing over
    // a byte of the old port finishes; intake pauses meanwhile, and the new
    // port is switched in by the timer instead of a wait that would block
    // the user interface.
    TPXPort::SetTerminalPort(0);
    // PushByte and AddFrame drop their input until Settled runs.
    FPaused.store(true);
    SettleTimer.start();
}

void TTerm::Settled()
{
    // A Clear requested during the settle time runs before intake resumes.
    if (ClearWhenSettled)
        ClearNow();
    FPaused.store(false);
    // Combo box index 0 is port 1; an inactive terminal stays without a port.
    if (FActive)
        TPXPort::SetTerminalPort(FSelectedPort + 1);
}

void TTerm::RefreshPortList()
{
    if (!PortChoice)
        return;
    PortChoice->hide();
    // Rebuilding the items does not emit activated, which only user choices emit, so PortChosen is
    // not called.
    PortChoice->clear();
    int position = 1;
    for (const auto& port : TPXPort::PortList())
        PortChoice->addItem(QString::number(position++) + QStringLiteral(": ") +
                            QString::fromStdString(port->Describe()));
    // A selection beyond the new list falls back to the first port.
    if (FSelectedPort >= PortChoice->count())
        FSelectedPort = 0;
    PortChoice->setCurrentIndex(FSelectedPort);
    PortChoice->show();
    ApplySelection();
}

void TTerm::PortChosen(int index)
{
    // A negative index, or the port already chosen, changes nothing.
    if (index < 0 || index == FSelectedPort)
        return;
    FSelectedPort = index;
    ApplySelection();
    // The settle timer is now running, so this clear is deferred to Settled.
    Clear();
}

void TTerm::UpdateStatusMark(bool connected)
{
    Connected = connected;
    // Connected is kept so that ApplySelection can recolour the mark without being told the state.
    if (Mark)
        Mark->SetOutline(MarkColorFor(FActive, Connected));
}
