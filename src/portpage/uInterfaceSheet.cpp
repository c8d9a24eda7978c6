/*
 * The port page widget: a scroll area of port boxes on the left, and beside it a stacked settings
 * area with a serial page (with the device list) and a UDP page, each with its own channel filter
 * rows. The constructor registers the page as CurrentSheet and hooks it into TComPort, TUDPPort
 * and TPXPort, so that ports add and remove their boxes through AddBox and RemoveBox; the
 * destructor undoes this. Mark and selection live in TPortBox's static state. A box click marks
 * the box, and while the ports are not locked it also selects the box and fills the matching page
 * from its port. Edits write back through EditablePort, which is null while locked. Before a mark
 * or a port goes away, the settings area is hidden first, so an edit that loses its focus still
 * writes to a port that exists.
 */
#include "uInterfaceSheet.h"

#include "ports/uBlockSerial.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uConvert.h"
#include "uikit/uFramePanel.h"
#include "uikit/uLangStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>
#include <climits>

namespace {

// Set by InstallPortHooks. RemovePortHooks clears it only while it still names that page, so
// destroying an older page never erases a newer page's registration.
TInterfaceSheet* CurrentSheet = nullptr;

// The outline drawn around the stacked boxes.
class TBoxOutline : public QWidget
{
public:
    explicit TBoxOutline(QWidget* owner) : QWidget(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(0x9F, 0x9F, 0x9F));
        // The width()-1 and height()-1 keep the right and bottom lines on the widget's last pixel
        // column and row instead of just outside them.
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
};

// Caption texts of the page, by their number in the text catalogue.
struct TCaption
{
    const char* German;
    const char* English;
};

// Entry i holds caption number i+1. SetTexts builds the key "tinterfacesheet.label<i+1>.caption"
// from it, and Labels is indexed by number-1, so the order must follow the trailing numbers.
// Entries 1–11 belong to the serial page and 12–20 to the UDP page.
constexpr TCaption Captions[] = {
    {"Schnittstelle", "Port"},                   // 1
    {"Baudrate", "Baud rate"},                   // 2
    {"Datenbits", "Data bits"},                  // 3
    {"Parität", "Parity"},                       // 4
    {"Stoppbits", "Stop bits"},                  // 5
    {"Kanalfilter", "Channel filter"},           // 6
    {"Bereich 1", "Range 1"},                    // 7
    {"bis", "to"},                               // 8
    {"Bereich 2", "Range 2"},                    // 9
    {"bis", "to"},                               // 10
    {"Gefundene Schnittstellen", "Ports found"}, // 11
    {"Eigene Adresse", "Local Address"},         // 12
    {"Port", "Port"},                            // 13
    {"Gegenstelle", "Remote"},                   // 14
    {"Port", "Port"},                            // 15
    {"Kanalfilter", "Channel filter"},           // 16
    {"Bereich 1", "Range 1"},                    // 17
    {"bis", "to"},                               // 18
    {"Bereich 2", "Range 2"},                    // 19
    {"bis", "to"},                               // 20
};
// This is also the size of Labels (20 here).
constexpr int CaptionCount = int(sizeof(Captions) / sizeof(Captions[0]));

constexpr int RowHeight = 24;
// Serial fields start at x 100 and are 140 wide, so they end at 240, inside SettingsWidth (250).
constexpr int FieldLeft = 100;
constexpr int FieldWidth = 140;

// These are only the offered choices. The combo is editable, and ComboBoxEditingDone accepts any
// other integer typed in.
const char* const BaudRates[] = {"300",   "600",    "1200",   "2400",   "4800",
                                 "7200",  "9600",   "14400",  "19200",  "38400",
                                 "57600", "115200", "230400", "460800", "921600"};
// Index i must match item i that FillParityItems puts into ComboBoxParity (none, even, odd, mark,
// space). The write-back and IndexOfParity both rely on this shared order.
constexpr char ParityCodes[] = {'N', 'E', 'O', 'M', 'S'};

QComboBox* MakeCombo(QWidget* owner, bool editable, int x, int y, int width)
{
    auto* combo = new QComboBox(owner);
    combo->setEditable(editable);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setGeometry(x, y, width, RowHeight);
    return combo;
}

QLineEdit* MakeEdit(QWidget* owner, int x, int y, int width)
{
    auto* edit = new QLineEdit(owner);
    edit->setGeometry(x, y, width, RowHeight);
    return edit;
}

std::string ToStd(const QString& text)
{
    return text.toStdString();
}

// Maps a parity character to its combo index, e.g. 'O' gives 2. An unknown character gives -1,
// which setCurrentIndex shows as no selection.
int IndexOfParity(char parity)
{
    const char* end = ParityCodes + sizeof(ParityCodes);
    const char* at = std::find(ParityCodes, end, parity);
    return at == end ? -1 : int(at - ParityCodes);
}

} // namespace

TInterfaceSheet::TInterfaceSheet(QWidget* owner) : QWidget(owner)
{
    DeviceLister = [] {
        return TBlockSerial::GetDeviceLines();
    };
    BuildBoxArea();
    // Notebook1 must exist before the two page builders, which add their pages to it.
    Notebook1 = new QStackedWidget(this);
    BuildSerialPage();
    BuildUDPPage();
    Notebook1->hide();
    // SetTexts needs every label created by the two builders; captions with no widget stay null
    // and are skipped.
    SetTexts();
    FillParityItems();
    // Both check boxes start unticked, so these two calls shrink each panel to FilterClosedHeight
    // and hide its range rows.
    CheckBoxFilterChange(CheckBoxComFilter);
    CheckBoxFilterChange(CheckBoxUDPFilter);
    resize(900, 520);
    InstallPortHooks();
    // Ports that exist already (the page came after them) get their boxes.
    RebuildPortBoxes();
}

TInterfaceSheet::~TInterfaceSheet()
{
    // Unhooked first, so no port calls back into a page that is going away.
    RemovePortHooks();
    // The boxes go with the page; their ports stay and must not call them.
    const QList<TPortBox*> boxes = TPortBox::Boxes();
    // The loop iterates a copy, because each Withdraw takes its box out of TPortBox::Boxes().
    for (TPortBox* box : boxes)
        box->Withdraw();
}

TInterfaceSheet* TInterfaceSheet::Instance()
{
    return CurrentSheet;
}

void TInterfaceSheet::InstallPortHooks()
{
    CurrentSheet = this;
    // Both port kinds share one add/remove pair. AddBox ignores a port that already has a box, so
    // a repeated notice makes no second box.
    TPortBoxHooks boxHooks{[this](TPXPort& port) { AddBox(port); },
                           [this](TPXPort& port) {
                               RemoveBox(port);
                           }};
    TComPort::SetBoxHooks(boxHooks);
    TUDPPort::SetBoxHooks(boxHooks);
    // The hooks are three handlers. The first lets pending events run. The second hides the
    // settings and drops mark and selection; the hide comes first, as its comment explains. The
    // third lays the boxes out again.
    TPXPort::SetHooks({[] { QCoreApplication::processEvents(); },
                       [this] {
                           // Hidden first: leaving an edit still applies it to a
                           // port that exists.
                           Notebook1->hide();
                           ForgetMarks();
                       },
                       [this] {
                           LayoutBoxes();
                       }});
}

void TInterfaceSheet::RemovePortHooks()
{
    // Only the registered page clears the hooks. An older page destroyed after a newer one
    // registered leaves the newer hooks in place.
    if (CurrentSheet != this)
        return;
    CurrentSheet = nullptr;
    TComPort::SetBoxHooks({});
    TUDPPort::SetBoxHooks({});
    TPXPort::SetHooks({});
}

void TInterfaceSheet::SetConnectedQuery(std::function<bool()> query)
{
    ConnectedQuery = std::move(query);
}

bool TInterfaceSheet::PortsLocked() const
{
    // A missing query counts as disconnected. A running connection test locks the ports even when
    // the query says otherwise.
    return (ConnectedQuery && ConnectedQuery()) || TPXPort::TestRunning();
}

// Every edit handler writes through this. While locked, or with nothing selected, the controls
// still change but no port does.
TPXPort* TInterfaceSheet::EditablePort() const
{
    TPortBox* box = TPortBox::Selected();
    if (!box || PortsLocked())
        return nullptr;
    return box->Port();
}

// ---------------------------------------------------------------------------
// Building the page

void TInterfaceSheet::BuildBoxArea()
{
    ScrollBoxPB = new QScrollArea(this);
    ScrollBoxPB->setFrameShape(QFrame::NoFrame);
    // The scroll area is given a fixed width in resizeEvent. Because widgetResizable is false,
    // BoxArea's size comes only from LayoutBoxes.
    ScrollBoxPB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxPB->setWidgetResizable(false);
    BoxArea = new QWidget;
    Frame = new TBoxOutline(BoxArea);
    // The outline covers BoxArea's background, so it lets presses through to BoxArea, whose filter
    // reports them as background clicks.
    Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    ScrollBoxPB->setWidget(BoxArea);
    // Both the content and the viewport are watched. A press on either clears the mark, and a
    // viewport resize re-lays the boxes to its new width.
    BoxArea->installEventFilter(this);
    ScrollBoxPB->viewport()->installEventFilter(this);
}

// firstLabel is the caption number of the check box row; the next four numbers are the two range
// rows. For the serial panel, 6 gives captions 6–10; for UDP, 16 gives 16–20.
void TInterfaceSheet::BuildFilterRows(QWidget* panel, QCheckBox*& check, QLineEdit*& fixedLow,
                                      QLineEdit*& fixedHigh, QLineEdit*& low, QLineEdit*& high,
                                      int firstLabel, QList<QWidget*>& rangeRows)
{
    auto label = [&](int number, int x, int y) {
        auto* l = new QLabel(panel);
        l->move(x, y + 4);
        // Labels must already be sized to CaptionCount (BuildSerialPage does this), or this index
        // is out of range.
        Labels[number - 1] = l;
    };
    // The range rows lie below the closed height of the panel.
    label(firstLabel, 10, 200);
    check = new QCheckBox(panel);
    check->setGeometry(FieldLeft, 200, FieldWidth, RowHeight);
    connect(check, &QCheckBox::toggled, this, [this, check] { CheckBoxFilterChange(check); });
    // Every child created after this point (the labels and edits of both range rows) becomes a
    // range row. The check box and its caption were made before it and stay visible.
    const int firstRangeChild = int(panel->children().size());

    label(firstLabel + 1, 10, 276);
    fixedLow = MakeEdit(panel, FieldLeft, 276, 50);
    label(firstLabel + 2, FieldLeft + 58, 276);
    fixedHigh = MakeEdit(panel, FieldLeft + 90, 276, 50);
    // The first range row only shows the fixed texts "#0" and "#49". It is read-only and takes no
    // focus, so it never receives input.
    for (QLineEdit* fixed : {fixedLow, fixedHigh}) {
        fixed->setReadOnly(true);
        fixed->setFocusPolicy(Qt::NoFocus);
    }
    fixedLow->setText("#0");
    fixedHigh->setText("#49");

    label(firstLabel + 3, 10, 310);
    low = MakeEdit(panel, FieldLeft, 310, 50);
    label(firstLabel + 4, FieldLeft + 58, 310);
    high = MakeEdit(panel, FieldLeft + 90, 310, 50);
    for (QLineEdit* bound : {low, high}) {
        // Only typed digits reach the bounds; no drops or pasting.
        bound->setAcceptDrops(false);
        bound->setContextMenuPolicy(Qt::NoContextMenu);
        // Through the filter, focus in, focus out and key presses reach EditEnter, EditExit and
        // EditKeyPress.
        bound->installEventFilter(this);
        // Return applies the value without leaving the edit, so the text stays without its "#"
        // until the focus leaves.
        connect(bound, &QLineEdit::returnPressed, this, [this, bound] { EditEditingDone(bound); });
    }
    const QObjectList& children = panel->children();
    for (int i = firstRangeChild; i < int(children.size()); ++i)
        if (children[i]->isWidgetType())
            rangeRows.append(static_cast<QWidget*>(children[i]));
}

void TInterfaceSheet::BuildSerialPage()
{
    // Resized here because the serial page is built before the UDP page, and both fill Labels.
    Labels.resize(CaptionCount);
    PageComPort = new QWidget;
    PanelCOM = new TFramePanel(PageComPort);
    PanelCOM->setGeometry(0, 0, SettingsWidth, FilterOpenHeight);
    // Watched so that PanelCOMResize keeps the device list panel as tall as PanelCOM whenever the
    // filter opens or closes it.
    PanelCOM->installEventFilter(this);

    auto label = [&](int number, int y) {
        auto* l = new QLabel(PanelCOM);
        l->move(10, y + 4);
        Labels[number - 1] = l;
    };
    label(1, 14);
    ComboBoxPort = MakeCombo(PanelCOM, true, FieldLeft, 14, FieldWidth);
    // These are preset names only; the combo is editable, so any other device name can be typed.
    for (int i = 0; i <= 4; ++i)
        ComboBoxPort->addItem("/dev/ttyUSB" + QString::number(i));
    for (int i = 0; i <= 4; ++i)
        ComboBoxPort->addItem("/dev/ttyS" + QString::number(i));
    label(2, 48);
    ComboBoxBaudrate = MakeCombo(PanelCOM, true, FieldLeft, 48, FieldWidth);
    for (const char* rate : BaudRates)
        ComboBoxBaudrate->addItem(rate);
    label(3, 82);
    ComboBoxDatenbit = MakeCombo(PanelCOM, false, FieldLeft, 82, FieldWidth);
    // Index 0 means 7 data bits and 1 means 8; ComboBoxEditingDone and ComPortSettingUpdate rely
    // on this order, as they do for the stop bits.
    ComboBoxDatenbit->addItems({"7", "8"});
    label(4, 116);
    // Left empty here; FillParityItems fills it after SetTexts in the constructor.
    ComboBoxParity = MakeCombo(PanelCOM, false, FieldLeft, 116, FieldWidth);
    label(5, 150);
    ComboBoxStoppbit = MakeCombo(PanelCOM, false, FieldLeft, 150, FieldWidth);
    ComboBoxStoppbit->addItems({"1", "2"});

    // Typed text takes effect when editing finishes; a choice from the list takes effect on
    // activated.
    for (QComboBox* editable : {ComboBoxPort, ComboBoxBaudrate})
        connect(editable->lineEdit(), &QLineEdit::editingFinished, this,
                &TInterfaceSheet::ComboBoxEditingDone);
    for (QComboBox* combo :
         {ComboBoxPort, ComboBoxBaudrate, ComboBoxDatenbit, ComboBoxParity, ComboBoxStoppbit})
        connect(combo, &QComboBox::activated, this, &TInterfaceSheet::ComboBoxEditingDone);

    // Edit1 and Edit2 become the fixed row, EditComA and EditComB the editable bounds.
    BuildFilterRows(PanelCOM, CheckBoxComFilter, Edit1, Edit2, EditComA, EditComB, 6, ComRangeRows);

    PanelCOMList = new TFramePanel(PageComPort);
    PanelCOMList->setGeometry(SettingsWidth + 8, 0, DeviceListWidth, FilterOpenHeight);
    auto* heading = new QLabel(PanelCOMList);
    heading->move(10, 18);
    Labels[11 - 1] = heading;
    Memo1 = new QPlainTextEdit(PanelCOMList);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    ButtonRefresh = new QPushButton(PanelCOMList);
    connect(ButtonRefresh, &QPushButton::clicked, this, &TInterfaceSheet::ButtonRefreshClick);
    PanelCOMResize();

    Notebook1->addWidget(PageComPort);
}

void TInterfaceSheet::BuildUDPPage()
{
    PageUDPPort = new QWidget;
    PanelUDP = new TFramePanel(PageUDPPort);
    PanelUDP->setGeometry(0, 0, SettingsWidth, FilterOpenHeight);

    auto label = [&](int number, int x, int y) {
        auto* l = new QLabel(PanelUDP);
        l->move(x, y);
        Labels[number - 1] = l;
    };
    label(12, 10, 14);
    label(13, 168, 14);
    // The address fields are 150 wide at x 10 and the port edits 72 wide at x 168, so the port
    // edits end at 240, like the serial fields.
    ComboBoxUDPLocalIP = MakeCombo(PanelUDP, true, 10, 36, 150);
    EditUDPLocalPort = MakeEdit(PanelUDP, 168, 36, 72);
    label(14, 10, 82);
    label(15, 168, 82);
    ComboBoxUDPClientIP = MakeCombo(PanelUDP, true, 10, 104, 150);
    EditUDPClientPort = MakeEdit(PanelUDP, 168, 104, 72);

    // The addresses of this machine are the likely local addresses.
    QStringList local;
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            local.append(address.toString());
    local.sort();
    ComboBoxUDPLocalIP->addItems(local);

    for (QComboBox* combo : {ComboBoxUDPLocalIP, ComboBoxUDPClientIP}) {
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                &TInterfaceSheet::ParamsUDPPortEditingDone);
        connect(combo, &QComboBox::activated, this, &TInterfaceSheet::ParamsUDPPortEditingDone);
    }
    // Port numbers are kept as plain text; they are stored as typed, with no check here.
    for (QLineEdit* edit : {EditUDPLocalPort, EditUDPClientPort})
        connect(edit, &QLineEdit::editingFinished, this,
                &TInterfaceSheet::ParamsUDPPortEditingDone);

    BuildFilterRows(PanelUDP, CheckBoxUDPFilter, Edit7, Edit8, EditUDPA, EditUDPB, 16,
                    UDPRangeRows);
    Notebook1->addWidget(PageUDPPort);
}

void TInterfaceSheet::SetTexts()
{
    for (int i = 0; i < CaptionCount; ++i) {
        if (!Labels[i])
            continue;
        // For i = 0 the key is "tinterfacesheet.label1.caption".
        const QByteArray id = "tinterfacesheet.label" + QByteArray::number(i + 1) + ".caption";
        Labels[i]->setText(PXText(id.constData(), Captions[i].German, Captions[i].English));
        // Labels are only moved, never sized, so each one must grow to fit its new text.
        Labels[i]->adjustSize();
    }
    const QString active = PXText("tinterfacesheet.checkboxcomfilter.caption", "aktiv", "active");
    CheckBoxComFilter->setText(active);
    CheckBoxUDPFilter->setText(
        PXText("tinterfacesheet.checkboxudpfilter.caption", "aktiv", "active"));
    ButtonRefresh->setText(
        PXText("tinterfacesheet.buttonrefresh.caption", "Aktualisieren", "Refresh"));
}

void TInterfaceSheet::FillParityItems()
{
    const int index = ComboBoxParity->currentIndex();
    ComboBoxParity->clear();
    ComboBoxParity->addItems({
        PXText("uinterfacesheet.sintfparnone", "Keine", "None"),
        PXText("uinterfacesheet.sintfpareven", "Gerade", "Even"),
        PXText("uinterfacesheet.sintfparodd", "Ungerade", "Odd"),
        PXText("uinterfacesheet.sintfparmark", "Markierung", "Marking"),
        PXText("uinterfacesheet.sintfparspace", "Leerzeichen", "Space"),
    });
    ComboBoxParity->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// Layout

void TInterfaceSheet::resizeEvent(QResizeEvent*)
{
    const int margin = 8;
    // The scroll area is 372 wide, and its height never goes below zero; a page 520 high gives a
    // height of 504.
    ScrollBoxPB->setGeometry(margin, margin, 372, std::max(0, height() - 2 * margin));
    LayoutBoxes();
    LayoutNotebook();
}

// Boxes are stacked from y 1 with a one-pixel row between them, and are 2 narrower than the
// viewport so the outline shows. Boxes 40 and 60 high land at 1 and 42, and the outline is 103
// high.
void TInterfaceSheet::LayoutBoxes()
{
    const int width = ScrollBoxPB->viewport()->width();
    int top = 1;
    int bottom = 1; // outline height without boxes
    for (TPortBox* box : TPortBox::Boxes()) {
        box->setGeometry(1, top, std::max(0, width - 2), box->height());
        bottom = top + box->height() + 1;
        top = bottom;
    }
    Frame->setGeometry(0, 0, width, bottom);
    // The area fills the view so that clicks beside the boxes reach it.
    BoxArea->resize(width, std::max(bottom, ScrollBoxPB->viewport()->height()));
}

void TInterfaceSheet::LayoutNotebook()
{
    // Serial settings are 458 wide (250 + 8 + 200) because they include the device list; UDP
    // settings are 250 wide. The height follows the panel, which the filter check box opens or
    // closes.
    const bool serial = Notebook1->currentWidget() == PageComPort;
    TFramePanel* panel = serial ? PanelCOM : PanelUDP;
    const int width = serial ? SettingsWidth + 8 + DeviceListWidth : SettingsWidth;
    Notebook1->setGeometry(ScrollBoxPB->geometry().right() + 12, ScrollBoxPB->y(), width,
                           panel->height());
}

void TInterfaceSheet::PanelCOMResize()
{
    PanelCOMList->resize(PanelCOMList->width(), PanelCOM->height());
    const int h = PanelCOMList->height();
    const int w = PanelCOMList->width();
    // The button is 26 high and ends 10 above the bottom. The memo runs from y 40 to 44 above the
    // bottom; a height of 344 puts the button at 308 and gives the memo 260.
    ButtonRefresh->setGeometry(10, h - 36, w - 20, 26);
    Memo1->setGeometry(10, 40, w - 20, std::max(0, h - 40 - 44));
}

void TInterfaceSheet::RefreshAll()
{
    for (TPortBox* box : TPortBox::Boxes())
        box->Refresh();
}

// ---------------------------------------------------------------------------
// Boxes

void TInterfaceSheet::AddBox(TPXPort& port)
{
    // A port that already has a box is skipped, so RebuildPortBoxes may call this for every port.
    if (TPortBox::BoxOf(&port))
        return;
    TPortBox* box = TPortBox::CreateFor(port, BoxArea);
    // CreateFor may return null; then nothing is connected or laid out.
    if (!box)
        return;
    connect(box, &TPortBox::clicked, this, &TInterfaceSheet::BoxClick);
    // DeleteMarked acts on the marked box, which a click on a box has made the current one.
    connect(box, &TPortBox::deleteRequested, this, [this] { DeleteMarked(); });
    LayoutBoxes();
}

void TInterfaceSheet::RemoveBox(TPXPort& port)
{
    TPortBox* box = TPortBox::BoxOf(&port);
    if (!box)
        return;
    // The settings may be showing this port, so they are hidden before the selection is dropped.
    if (box == TPortBox::Selected()) {
        Notebook1->hide();
        TPortBox::SetSelected(nullptr);
    }
    // Read before Withdraw, while the box still counts as marked.
    const bool wasMarked = box == TPortBox::Marked();
    // The box may be handling the very event that removes its port, so it
    // goes later; from now on it shows nothing and belongs to no list.
    box->Withdraw();
    box->hide();
    box->deleteLater();
    LayoutBoxes();
    if (wasMarked)
        emit MarkChanged(false);
}

void TInterfaceSheet::ForgetMarks()
{
    // Unlike BackgroundClick, this also drops the selection and leaves hiding the settings to its
    // callers.
    const bool wasMarked = TPortBox::Marked() != nullptr;
    if (TPortBox* marked = TPortBox::Marked())
        marked->SetMarkedLook(false);
    TPortBox::SetMarked(nullptr);
    TPortBox::SetSelected(nullptr);
    if (wasMarked)
        emit MarkChanged(false);
}

void TInterfaceSheet::RebuildPortBoxes()
{
    const TPXPort::TPortVector& ports = TPXPort::PortList();
    // A copy, because RemoveBox withdraws boxes from the list. Boxes whose port is null are left
    // alone.
    const QList<TPortBox*> boxes = TPortBox::Boxes();
    for (TPortBox* box : boxes) {
        TPXPort* port = box->Port();
        const bool listed = std::any_of(ports.begin(), ports.end(),
                                        [port](const auto& p) { return p.get() == port; });
        if (!listed && port)
            RemoveBox(*port);
    }
    for (const auto& port : ports)
        AddBox(*port);
    // After adding, boxes stand in creation order; this puts them in port-list order before the
    // layout.
    TPortBox::SortByPortList();
    LayoutBoxes();
    RefreshAll();
}

void TInterfaceSheet::PageShown()
{
    // This clears the mark and hides the settings, the selection is then dropped, and the device
    // list is read again.
    BackgroundClick();
    TPortBox::SetSelected(nullptr);
    RebuildPortBoxes();
    UpdatePorts();
}

bool TInterfaceSheet::DeleteMarked()
{
    TPortBox* marked = TPortBox::Marked();
    if (!marked || PortsLocked())
        return false;
    // Hidden first: an edit that loses its focus now still applies to a
    // living port.
    Notebook1->hide();
    // Taken before ForgetMarks clears the mark.
    TPXPort* port = marked->Port();
    ForgetMarks();
    // When DeletePort returns false, the page removes the box itself.
    if (port && !TPXPort::DeletePort(port))
        RemoveBox(*port); // a port outside the list: at least its box goes
    LayoutBoxes();
    emit PortsChanged();
    return true;
}

// ---------------------------------------------------------------------------
// Handlers

bool TInterfaceSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BoxArea || watched == ScrollBoxPB->viewport()) {
        // Returning false lets every watched event continue normally.
        if (event->type() == QEvent::MouseButtonPress)
            BackgroundClick();
        else if (event->type() == QEvent::Resize && watched != BoxArea)
            LayoutBoxes();
        return false;
    }
    if (watched == PanelCOM) {
        if (event->type() == QEvent::Resize)
            PanelCOMResize();
        return false;
    }
    if (IsBoundEdit(watched)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            EditEnter(edit);
            break;
        case QEvent::FocusOut:
            EditExit(edit);
            break;
        case QEvent::KeyPress:
            // Returning true swallows the key, so keys that EditKeyPress rejects never reach the
            // edit.
            return !EditKeyPress(static_cast<QKeyEvent*>(event));
        default:
            break;
        }
    }
    return false;
}

bool TInterfaceSheet::IsBoundEdit(const QObject* object) const
{
    return object == EditComA || object == EditComB || object == EditUDPA || object == EditUDPB;
}

// The selection is kept and only the mark goes. MarkChanged fires only when a mark existed, so
// repeated clicks send nothing.
void TInterfaceSheet::BackgroundClick()
{
    const bool wasMarked = TPortBox::Marked() != nullptr;
    if (TPortBox* marked = TPortBox::Marked())
        marked->SetMarkedLook(false);
    TPortBox::SetMarked(nullptr);
    Notebook1->hide();
    if (wasMarked)
        emit MarkChanged(false);
}

void TInterfaceSheet::BoxClick(TPortBox* box)
{
    // The mark is set even while locked, so the remove command can be enabled; DeleteMarked still
    // refuses while locked.
    if (TPortBox* previous = TPortBox::Marked(); previous && previous != box)
        previous->SetMarkedLook(false);
    TPortBox::SetMarked(box);
    box->SetMarkedLook(true);
    // Focus first: an edit that loses it applies its text to the port that
    // is still selected.
    box->setFocus(Qt::MouseFocusReason);
    // Sent on every click, even on the box that was already marked.
    emit MarkChanged(true);
    if (PortsLocked() || !box->Port())
        return;
    TPortBox::SetSelected(box);
    ShowSettingsPage(box->Kind());
    if (box->Kind() == TPortBox::KindCom)
        ComPortSettingUpdate();
    else
        UDPSettingUpdate();
    Notebook1->show();
}

void TInterfaceSheet::ShowSettingsPage(int kind)
{
    Notebook1->setCurrentWidget(kind == TPortBox::KindCom ? PageComPort : PageUDPPort);
    LayoutNotebook();
}

void TInterfaceSheet::CheckBoxFilterChange(QCheckBox* box)
{
    const bool serial = box == CheckBoxComFilter;
    TFramePanel* panel = serial ? PanelCOM : PanelUDP;
    panel->resize(panel->width(), box->isChecked() ? FilterOpenHeight : FilterClosedHeight);
    for (QWidget* row : serial ? ComRangeRows : UDPRangeRows)
        row->setVisible(box->isChecked());
    LayoutNotebook();
    // The port changes only when editable. ComPortSettingUpdate and UDPSettingUpdate call this
    // with the port's own value, so writing it back changes nothing.
    if (TPXPort* port = EditablePort()) {
        port->filterActive = box->isChecked();
        TPortBox::Selected()->Refresh();
    }
}

void TInterfaceSheet::EditEnter(QLineEdit* edit)
{
    // Strips the display "#", so "#12" becomes "12" while the bound is edited.
    if (edit->text().startsWith('#'))
        edit->setText(edit->text().mid(1));
}

bool TInterfaceSheet::EditKeyPress(QKeyEvent* event) const
{
    // Pasting is refused; with drops and the context menu also off, only typed digits reach the
    // bounds.
    if (event->matches(QKeySequence::Paste))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return true; // moves the cursor, deletes, switches focus: no character
    // Digits pass, and so do control characters and DEL, which some keys carry as their text. For
    // example "7" is kept and "a" is dropped.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= '0' && c <= '9') || c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
}

// The result is clamped to 1–999: "#12" gives 12, "abc" or "0" gives 1, and "5000" gives 999. The
// A edits set FilterLow and the B edits FilterHigh.
void TInterfaceSheet::EditEditingDone(QLineEdit* edit)
{
    QString text = edit->text();
    // A bound still showing its "#" (filled while the edit had the focus)
    // means its number, not an invalid text.
    if (text.startsWith('#'))
        text.remove(0, 1);
    int32_t value = 0;
    if (!ParseIntText(ToStd(text), value) || value < 1)
        value = 1;
    value = std::min(value, 999);
    edit->setText(QString::number(value));
    if (TPXPort* port = EditablePort()) {
        if (edit == EditComA || edit == EditUDPA)
            port->FilterLow = value;
        else
            port->FilterHigh = value;
        TPortBox::Selected()->Refresh();
    }
}

void TInterfaceSheet::EditExit(QLineEdit* edit)
{
    EditEditingDone(edit);
    // After applying, the "#" display comes back, so the edit shows "#12" until EditEnter strips
    // it on the next focus.
    edit->setText("#" + edit->text());
}

void TInterfaceSheet::ComboBoxEditingDone()
{
    TPXPort* selected = EditablePort();
    auto* port = dynamic_cast<TComPort*>(selected);
    if (!port)
        return;
    TPortBox::Selected()->HideStatus();
    // Stored as typed; only the selected serial port is written, and UDP ports return above.
    port->PortName = ToStd(ComboBoxPort->currentText());

    int32_t baud = 0;
    // The smallest number has no positive counterpart; it is as invalid as
    // any other text that is no baud rate.
    if (ParseIntText(ToStd(ComboBoxBaudrate->currentText()), baud) && baud != INT32_MIN) {
        // A negative number is taken as its magnitude and shown that way: "-9600" becomes 9600.
        // Text that is not a number leaves BaudRate unchanged.
        if (baud < 0) {
            baud = -baud;
            ComboBoxBaudrate->setEditText(QString::number(baud));
        }
        port->BaudRate = baud;
    }
    // An index of -1 (no selection) leaves the matching field unchanged.
    if (const int i = ComboBoxDatenbit->currentIndex(); i >= 0)
        port->DataBits = i == 0 ? 7 : 8;
    if (const int i = ComboBoxParity->currentIndex(); i >= 0 && i < int(sizeof(ParityCodes)))
        port->Parity = ParityCodes[i];
    if (const int i = ComboBoxStoppbit->currentIndex(); i >= 0)
        port->StopBits = i == 0 ? TBlockSerial::OneStopBit : TBlockSerial::TwoStopBits;
    TPortBox::Selected()->Refresh();
}

void TInterfaceSheet::ComPortSettingUpdate()
{
    TPortBox* box = TPortBox::Selected();
    auto* port = box ? dynamic_cast<TComPort*>(box->Port()) : nullptr;
    if (!port)
        return;
    ComboBoxPort->setEditText(QString::fromStdString(port->PortName));
    ComboBoxBaudrate->setEditText(QString::number(port->BaudRate));
    // Values without an item show as no selection; for example, DataBits 6 gives -1.
    ComboBoxDatenbit->setCurrentIndex(port->DataBits == 7 ? 0 : port->DataBits == 8 ? 1 : -1);
    ComboBoxParity->setCurrentIndex(IndexOfParity(port->Parity));
    ComboBoxStoppbit->setCurrentIndex(port->StopBits == TBlockSerial::OneStopBit    ? 0
                                      : port->StopBits == TBlockSerial::TwoStopBits ? 1
                                                                                    : -1);
    {
        // Blocked so the toggled handler does not run mid-fill. The explicit call below then sizes
        // the panel even when the state did not change, since toggled fires only on a change.
        const QSignalBlocker quiet(CheckBoxComFilter);
        CheckBoxComFilter->setChecked(port->filterActive);
    }
    CheckBoxFilterChange(CheckBoxComFilter);
    // Bounds are shown with the "#" they carry while the edit has no focus.
    EditComA->setText("#" + QString::number(port->FilterLow));
    EditComB->setText("#" + QString::number(port->FilterHigh));
}

void TInterfaceSheet::ParamsUDPPortEditingDone()
{
    auto* port = dynamic_cast<TUDPPort*>(EditablePort());
    if (!port)
        return;
    // All four texts are written on any single change, unchecked.
    port->LocalAddress = ToStd(ComboBoxUDPLocalIP->currentText());
    port->LocalPort = ToStd(EditUDPLocalPort->text());
    port->RemoteAddress = ToStd(ComboBoxUDPClientIP->currentText());
    port->RemotePort = ToStd(EditUDPClientPort->text());
    TPortBox::Selected()->HideStatus();
    TPortBox::Selected()->Refresh();
}

void TInterfaceSheet::UDPSettingUpdate()
{
    TPortBox* box = TPortBox::Selected();
    auto* port = box ? dynamic_cast<TUDPPort*>(box->Port()) : nullptr;
    if (!port)
        return;
    ComboBoxUDPLocalIP->setEditText(QString::fromStdString(port->LocalAddress));
    EditUDPLocalPort->setText(QString::fromStdString(port->LocalPort));
    ComboBoxUDPClientIP->setEditText(QString::fromStdString(port->RemoteAddress));
    EditUDPClientPort->setText(QString::fromStdString(port->RemotePort));
    {
        const QSignalBlocker quiet(CheckBoxUDPFilter);
        CheckBoxUDPFilter->setChecked(port->filterActive);
    }
    CheckBoxFilterChange(CheckBoxUDPFilter);
    EditUDPA->setText("#" + QString::number(port->FilterLow));
    EditUDPB->setText("#" + QString::number(port->FilterHigh));
}

void TInterfaceSheet::UpdatePorts()
{
    // A null lister counts as no devices.
    const std::vector<std::string> devices =
        DeviceLister ? DeviceLister() : std::vector<std::string>{};
    Memo1->clear();
    if (devices.empty()) {
        Memo1->appendPlainText(PXText("uinterfacesheet.sintfnoports",
                                      "Keine Schnittstellen verfügbar", "No ports available"));
        return;
    }
    QStringList lines;
    // At most DeviceListLimit (100) lines are shown; further devices are left out.
    const size_t count = std::min(devices.size(), size_t(DeviceListLimit));
    for (size_t i = 0; i < count; ++i)
        lines.append(QString::fromStdString(devices[i]));
    Memo1->setPlainText(lines.join('\n'));
}

void TInterfaceSheet::LangUpdate()
{
    SetTexts();
    FillParityItems();
    // Each box updates its own texts after the page's captions and parity items.
    for (TPortBox* box : TPortBox::Boxes())
        box->LangUpdate();
}
