/*
 * Builds the channel list inside a scroll area. Show collects one entry per distinct input channel
 * and per nonzero output channel from every instrument whose formula is valid, then sorts and
 * stacks the entries under the two headings. It then resets the per-channel samples and calls Tick
 * with -1. Entries report clicks back through Clicked, which keeps the single highlighted entry in
 * FSelected. Tick compares each input channel's frame counter with the previous reading to derive
 * a rate and an age.
 */
#include "uChannelTable.h"

#include "instruments/uPXControls.h"
#include "models/uProjectModel.h"
#include "protocol/uTerminal.h"
#include "sheets/uEditMode.h"
#include "uikit/uLangStrings.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr TColor BoxColor = 0x00F0F0F0;
constexpr TColor StaleTextColor = 0x00A0A0A0;

QString TitleIn()
{
    return PXText("uchanneltable.schtverwein", "Verwendete Eingangskanäle", "Used input channels");
}

QString TitleOut()
{
    return PXText("uchanneltable.schtverwaus", "Verwendete Ausgangskanäle", "Used output channels");
}

QLabel* MakeLabel(QWidget* parent, QRect bounds, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(bounds);
    return label;
}

// The host an attached instrument is a part of.
TPXModel* HostOf(TPXModel* e)
{
    // A null input comes back null from the cast. An attached part resolves to its host because
    // only hosts get pictures in edit mode.
    if (auto* part = dynamic_cast<TAttachedPXModel*>(e))
        return &part->Host();
    return e;
}

} // namespace

// ---------------------------------------------------------------------------

TChPanel::TChPanel(QWidget* parent) : QFrame(parent)
{
    resize(ChannelEntryWidth, ChannelEntryHeight);
}

void TChPanel::SetColor(TColor color)
{
    // Skips the repaint when nothing changes, so repeated hover events cost no painting.
    if (color == FColor)
        return;
    FColor = color;
    update();
}

void TChPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
}

TChTitel::TChTitel(QWidget* parent, const QString& caption) : TChPanel(parent)
{
    LblTitel = MakeLabel(this, QRect(10, 2, 350, 20), caption);
    QFont bold = LblTitel->font();
    bold.setBold(true);
    LblTitel->setFont(bold);
}

TChannelSet::TChannelSet(QWidget* parent, TChannelTable& table, int32_t channel, int32_t direction)
    : TChPanel(parent), Channel(channel), Direction(direction), FTable(table)
{
    Lbl = MakeLabel(this, QRect(10, 2, 150, 20), "#" + QString::number(channel));
    Rate = MakeLabel(this, QRect(160, 2, 110, 20), QString());
    Age = MakeLabel(this, QRect(270, 2, 120, 20), QString());
    // The live figures stay hidden until a Tick finds the table connected and visible.
    Rate->hide();
    Age->hide();
    // The labels hand their pointer events to the entry.
    for (QLabel* label : {Lbl, Rate, Age})
        label->installEventFilter(this);
}

bool TChannelSet::eventFilter(QObject*, QEvent* event)
{
    // The label never sees the release, so it cannot also bubble up to mouseReleaseEvent and click
    // twice. Only a left release clicks, and other mouse events pass through.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            MouseClick();
        return true;
    }
    return false;
}

void TChannelSet::enterEvent(QEnterEvent*)
{
    // The selected entry keeps its selection colour while the pointer crosses it.
    if (FTable.Selected() != this)
        SetColor(ChannelHoverColor);
}

void TChannelSet::leaveEvent(QEvent*)
{
    if (FTable.Selected() != this)
        SetColor(ChannelEntryColor);
}

void TChannelSet::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that got the press, so this check drops a release made
    // after dragging off the entry.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        MouseClick();
}

void TChannelSet::MouseClick()
{
    FTable.Clicked(*this);
}

// ---------------------------------------------------------------------------

void TChSetList::Clear()
{
    Sets.clear();
}

void TChSetList::Add(QWidget* box, TChannelTable& table, int32_t channel)
{
    // Several instruments reading channel 5 still produce a single entry.
    for (const auto& set : Sets)
        if (set->Channel == channel)
            return;
    Sets.push_back(std::make_unique<TChannelSet>(box, table, channel, Direction));
}

void TChSetList::Sort()
{
    // Add follows instrument order, so sorting is what makes the channels ascend.
    std::sort(Sets.begin(), Sets.end(),
              [](const auto& a, const auto& b) { return a->Channel < b->Channel; });
}

int TChSetList::Arrange(int top, int none)
{
    // With two entries 25 high, Arrange(26, 25) places them at 26 and 52 and returns 77. With no
    // entries it returns 25.
    int bottom = none;
    for (const auto& set : Sets) {
        set->move(0, top);
        set->show();
        bottom = top + set->height();
        top = bottom + 1;
    }
    return bottom;
}

// ---------------------------------------------------------------------------

TChannelTable::TChannelTable(QWidget* area) : FArea(area)
{
    FScroll = new QScrollArea(area);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list fills the area however the main window sizes it.
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FScroll);
    // Created without a parent because setWidget reparents it into the scroll area.
    FBox = new TChPanel(nullptr);
    // FBox is stored as a plain QWidget, so the cast is needed to reach SetColor.
    static_cast<TChPanel*>(FBox)->SetColor(BoxColor);
    FScroll->setWidget(FBox); // the scroll area owns it
    TitelIn = new TChTitel(FBox, TitleIn());
    TitelOut = new TChTitel(FBox, TitleOut());
    TitelIn->move(0, 0);
    // Both headings start at the top, and Show moves TitelOut below the input entries.
    TitelOut->move(0, 0);
    FRejects = MakeLabel(FBox, QRect(10, 0, 380, 20), QString());
    FRejects->hide();
}

TChannelTable::~TChannelTable()
{
    // The entries go before the box that is their parent.
    SetListIn.Clear();
    SetListOut.Clear();
}

void TChannelTable::LanguageChanged()
{
    TitelIn->LblTitel->setText(TitleIn());
    TitelOut->LblTitel->setText(TitleOut());
}

void TChannelTable::Show()
{
    // Cleared before the entries are destroyed so it never points at a deleted entry.
    FSelected = nullptr;
    SetListIn.Clear();
    SetListOut.Clear();
    TProjectModel& project = MainProject();
    project.BindAll();
    const std::vector<TPXModel*> all = project.AllInstruments();
    for (TPXModel* e : all)
        if (e->FormulaOk)
            for (int32_t channel : e->Channels())
                SetListIn.Add(FBox, *this, channel);
    for (TPXModel* e : all)
        if (e->FormulaOk && e->OutChannel != 0)
            SetListOut.Add(FBox, *this, e->OutChannel);
    SetListIn.Sort();
    // The input heading fills rows 0 to 25, so the entries start at 26.
    const int b = SetListIn.Arrange(26, 25);
    TitelOut->move(0, b + 2);
    SetListOut.Sort();
    // With b = 77, the output heading sits at 79 and its entries start at 105. An empty output
    // list ends at 104.
    const int end = SetListOut.Arrange(b + 28, b + 27);
    FRejects->move(10, end + 6);
    // The extra 30 pixels make room for the reject label placed at end + 6.
    FBox->resize(ChannelEntryWidth, end + 30);
    // Fresh samples hold -1 times, so the first live Tick shows no rate and an age of "-". Tick
    // indexes this vector by channel number.
    FSamples.assign(size_t(ChannelCount), TSample{});
    FArea->show();
    FArea->raise();
    // A negative time forces Tick down its not-live path, which hides the figures and the reject
    // lines until the next real tick.
    Tick(-1);
}

void TChannelTable::Hide()
{
    FArea->hide();
    FSelected = nullptr;
}

TChannelSet* TChannelTable::Entry(int32_t direction, int32_t channel) const
{
    // Any direction other than 1 reads the output list.
    const TChSetList& list = direction == 1 ? SetListIn : SetListOut;
    for (const auto& set : list.Sets)
        if (set->Channel == channel)
            return set.get();
    return nullptr;
}

void TChannelTable::Clicked(TChannelSet& entry)
{
    if (FSelected)
        FSelected->SetColor(ChannelEntryColor);
    FSelected = &entry;
    entry.SetColor(ChannelSelColor);
    // Selecting is an edit-mode matter; while running, the entry is only marked.
    TTerminal* table = Hooks.Terminal ? Hooks.Terminal() : MainProject().Terminal();
    if (!table || !EditModeActive())
        return;
    const TKanal& kanal = table->Kanal(entry.Channel);
    // An input entry selects the receivers on the channel's Triggerlist, and an output entry
    // selects those on its Senderlist.
    const TPtrList<TReceiver>& users = entry.Direction == 1 ? kanal.Triggerlist : kanal.Senderlist;
    ClearSelection();
    for (int i = 0; i < users.Count(); ++i)
        if (TPXModel* host = HostOf(dynamic_cast<TPXModel*>(users[i])))
            SelectInstrument(ViewOf(host));
}

void TChannelTable::Tick(int64_t nowMs)
{
    TTerminal* table = Hooks.Terminal ? Hooks.Terminal() : MainProject().Terminal();
    // Figures update only while connected, given a real time and shown.
    const bool live = table && table->IsConnected() && nowMs >= 0 && FArea->isVisible();
    for (const auto& set : SetListIn.Sets) {
        set->Rate->setVisible(live);
        set->Age->setVisible(live);
        if (!live)
            continue;
        TSample& s = FSamples[size_t(set->Channel)];
        // Relaxed load: only the count itself matters, with no ordering against other data.
        const uint32_t frames = table->Kanal(set->Channel).Frames.load(std::memory_order_relaxed);
        // A rate needs an earlier sample and a positive interval, so the first tick after Show
        // only records the count.
        if (s.SampledMs >= 0 && nowMs > s.SampledMs) {
            // From 4294967290 to 6 the unsigned subtraction gives 12 frames.
            const uint32_t arrived = frames - s.Frames; // the counter wraps
            // For example, 40 frames over 400 ms gives "100.0 /s".
            const double rate = double(arrived) * 1000.0 / double(nowMs - s.SampledMs);
            set->Rate->setText(QString::number(rate, 'f', 1) + " /s");
        }
        // The first sample sets no change time, so a channel whose count never moves keeps showing
        // "-".
        if (s.SampledMs >= 0 && frames != s.Frames)
            s.ChangedMs = nowMs;
        s.Frames = frames;
        s.SampledMs = nowMs;
        if (s.ChangedMs < 0) {
            set->Age->setText("-");
        } else {
            const int64_t age = nowMs - s.ChangedMs;
            set->Age->setText(QString::number(double(age) / 1000.0, 'f', 1) + " s");
            QPalette palette = set->Age->palette();
            palette.setColor(QPalette::WindowText,
                             age > StaleValueMs ? ToQColor(StaleTextColor) : QColor(Qt::black));
            set->Age->setPalette(palette);
            // The rate shares the age's palette, so both grey out together.
            set->Rate->setPalette(palette);
        }
    }
    const bool showRejects = live && Hooks.PortRejects;
    FRejects->setVisible(showRejects);
    if (!showRejects)
        return;
    QStringList lines;
    for (const auto& [name, count] : Hooks.PortRejects())
        lines << PXText("uchanneltable.schtrejected", "%1: %2 verworfene Frames",
                        "%1: %2 rejected frames")
                     .arg(name)
                     .arg(count);
    FRejects->setText(lines.join('\n'));
    // Each line gets 20 pixels, and there is at least one even with no ports.
    FRejects->resize(380, 20 * std::max(1, int(lines.size())));
    // This overrides Show's box height so the scroll range reaches the last reject line.
    FBox->resize(ChannelEntryWidth, FRejects->geometry().bottom() + 10);
}
