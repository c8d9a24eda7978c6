#pragma once

// The channel list: a panel at the right edge of the main window listing,
// under two headings, every channel some instrument's formula reads and every
// channel some output instrument writes, each in ascending order. Clicking an
// entry selects, in edit mode, every instrument using that channel in that
// direction. The list is rebuilt each time it is shown and does not follow
// later changes while it stays open.
//
// While connected, each input entry also shows how many frames a second
// arrive on its channel and how old its last value is, and a line per port
// counts the frames that port rejected; these follow the 400 ms refresh tick
// (Tick). User-interface thread.

#include "uikit/uColors.h"

#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class TTerminal;

inline constexpr TColor ChannelEntryColor = 0x00E0E0E0;
inline constexpr TColor ChannelHoverColor = 0x00FEEFE7;
inline constexpr TColor ChannelSelColor = 0x00FBC7AA;
inline constexpr int ChannelEntryWidth = 400;
inline constexpr int ChannelEntryHeight = 25;
// A value older than this many milliseconds shows greyed.
inline constexpr int64_t StaleValueMs = 3000;

// A plain coloured panel.
class TChPanel : public QFrame
{
public:
    explicit TChPanel(QWidget* parent);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FColor = ChannelEntryColor;
};

// A heading.
class TChTitel : public TChPanel
{
public:
    TChTitel(QWidget* parent, const QString& caption);
    QLabel* LblTitel;
};

class TChannelTable;

// One entry of a list.
class TChannelSet : public TChPanel
{
public:
    TChannelSet(QWidget* parent, TChannelTable& table, int32_t channel, int32_t direction);

    const int32_t Channel;
    const int32_t Direction; // 1 input, 2 output
    QLabel* Lbl;
    // The live figures of an input channel while connected.
    QLabel* Rate;
    QLabel* Age;

    void MouseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TChannelTable& FTable;
};

class TChSetList
{
public:
    explicit TChSetList(int32_t direction) : Direction(direction) {}
    const int32_t Direction;
    // Owned here; children of the scroll box.
    std::vector<std::unique_ptr<TChannelSet>> Sets;

    void Clear();
    // Nothing when the channel is listed already.
    void Add(QWidget* box, TChannelTable& table, int32_t channel);
    void Sort();
    // Places the entries from `top` down at a pitch of height + 1; the
    // bottom of the last one, or `none` without entries.
    int Arrange(int top, int none);
};

// What the channel list needs of the rest of the program.
struct TChannelTableHooks
{
    // The channel table whose lists and counters are read.
    std::function<TTerminal*()> Terminal;
    // The ports' names and rejected-frame counts, while connected.
    std::function<std::vector<std::pair<QString, uint64_t>>()> PortRejects;
};

class TChannelTable
{
public:
    // The list lives in `area` (the main window's channel area).
    explicit TChannelTable(QWidget* area);
    ~TChannelTable();

    TChannelTableHooks Hooks;

    TChTitel* TitelIn;
    TChTitel* TitelOut;
    TChSetList SetListIn{1};
    TChSetList SetListOut{2};

    void Show();
    void Hide();
    void LanguageChanged();
    // The refresh tick while connected: frame rates, ages, rejected frames.
    // `nowMs` is a steady clock reading in milliseconds.
    void Tick(int64_t nowMs);

    TChannelSet* Selected() const { return FSelected; }
    QWidget* Box() const { return FBox; }
    QLabel* Rejects() const { return FRejects; }
    // The entry of a channel in a direction, or null.
    TChannelSet* Entry(int32_t direction, int32_t channel) const;

    // Called by the entries.
    void Clicked(TChannelSet& entry);

private:
    struct TSample
    {
        uint32_t Frames = 0;
        int64_t ChangedMs = -1; // when the count last moved; -1 never seen
        int64_t SampledMs = -1;
    };

    QWidget* FArea;
    QScrollArea* FScroll;
    QWidget* FBox;
    QLabel* FRejects;
    TChannelSet* FSelected = nullptr;
    std::vector<TSample> FSamples; // by channel
};
