#include "uTerm.h"

#include "uStateMark.h"
#include "uTermBox.h"
#include "uikit/uLangStrings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <algorithm>

// ---------------------------------------------------------------------------
// Frame list

int TFrameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
}

int TFrameListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TFrameListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const TRow& row = Rows[static_cast<size_t>(index.row())];
    if (index.column() == 0)
        return row.Text;
    return row.Forwarded ? QStringLiteral("x") : QString();
}

void TFrameListModel::AddRows(std::vector<TRow>&& rows)
{
    if (rows.empty())
        return;
    const int before = rowCount();
    const int after = std::min<int>(MaxRows, before + static_cast<int>(rows.size()));
    if (after > before)
        beginInsertRows({}, before, after - 1);
    for (TRow& row : rows) {
        if (Rows.size() >= MaxRows)
            Rows.pop_front();
        Rows.push_back(std::move(row));
    }
    if (after > before)
        endInsertRows();
    // Rows that were there before now hold other frames.
    if (before > 0)
        emit dataChanged(index(0, 0), index(before - 1, 1));
}

void TFrameListModel::Clear()
{
    beginResetModel();
    Rows.clear();
    endResetModel();
}

// ---------------------------------------------------------------------------
// Window

TTerminalSheet::TTerminalSheet(QWidget* owner) : QWidget(owner)
{
    Box = new TTermBox(this);
    Box->setGeometry(16, 16, 278, 265);
    List = new QTableView(this);
    List->setModel(&Model);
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
    LangUpdate();
}

void TTerminalSheet::PaceListPaint()
{
    if (ListPaintTimer.isActive())
        return;
    const qint64 since = ListPainted.isValid() ? ListPainted.elapsed() : FrameMs;
    if (since >= FrameMs) {
        ListPainted.start();
        return;
    }
    // Changes until the next frame are painted together then.
    List->viewport()->setUpdatesEnabled(false);
    ListPaintTimer.start(static_cast<int>(FrameMs - since));
}

void TTerminalSheet::ReleaseListPaint()
{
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
    resizeEvent(nullptr);
}

int TTerminalSheet::ListWidth() const
{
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
    TPXPort::SetTerminalPort(0);
}

void TTerm::AttachControls(QAbstractButton* activeBox, QComboBox* portChoice, TStateMark* mark)
{
    ActiveBox = activeBox;
    PortChoice = portChoice;
    Mark = mark;
    if (ActiveBox) {
        ActiveBox->setChecked(FActive);
        connect(ActiveBox, &QAbstractButton::toggled, this, [this] { ApplySelection(); });
    }
    if (PortChoice)
        connect(PortChoice, &QComboBox::activated, this, &TTerm::PortChosen);
    UpdateStatusMark(Connected);
}

void TTerm::PushByte(char c)
{
    if (FPaused.load(std::memory_order_relaxed))
        return;
    Bytes.Append(c);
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
    std::vector<TFrameListModel::TRow> rows;
    bool forwarded = false;
    std::string text;
    while (FrameTexts.ReadNext(forwarded, text)) {
        if (text.empty())
            continue;
        ++FFrameCounter;
        rows.push_back({QString::number(FFrameCounter) + QStringLiteral(" | ") +
                            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())),
                        forwarded});
        // Only the newest rows stay in the list.
        if (rows.size() > 2 * TFrameListModel::MaxRows)
            rows.erase(rows.begin(), rows.end() - TFrameListModel::MaxRows);
    }
    if (!rows.empty())
        Sheet.PaceListPaint();
    Sheet.Frames().AddRows(std::move(rows));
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
    if (ActiveBox)
        FActive = ActiveBox->isChecked();
    UpdateStatusMark(Connected);
    // No port feeds the terminal while a thread that was still handing over
    // a byte of the old port finishes; intake pauses meanwhile, and the new
    // port is switched in by the timer instead of a wait that would block
    // the user interface.
    TPXPort::SetTerminalPort(0);
    FPaused.store(true);
    SettleTimer.start();
}

void TTerm::Settled()
{
    if (ClearWhenSettled)
        ClearNow();
    FPaused.store(false);
    if (FActive)
        TPXPort::SetTerminalPort(FSelectedPort + 1);
}

void TTerm::RefreshPortList()
{
    if (!PortChoice)
        return;
    PortChoice->hide();
    PortChoice->clear();
    int position = 1;
    for (const auto& port : TPXPort::PortList())
        PortChoice->addItem(QString::number(position++) + QStringLiteral(": ") +
                            QString::fromStdString(port->Describe()));
    if (FSelectedPort >= PortChoice->count())
        FSelectedPort = 0;
    PortChoice->setCurrentIndex(FSelectedPort);
    PortChoice->show();
    ApplySelection();
}

void TTerm::PortChosen(int index)
{
    if (index < 0 || index == FSelectedPort)
        return;
    FSelectedPort = index;
    ApplySelection();
    Clear();
}

void TTerm::UpdateStatusMark(bool connected)
{
    Connected = connected;
    if (Mark)
        Mark->SetOutline(MarkColorFor(FActive, Connected));
}
