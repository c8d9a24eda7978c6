#pragma once

// Edit mode: on the Edit page the instruments stop reacting to the pointer.
// Each sheet gets an edit layer (TEditPanel) that covers it, and every
// instrument a picture of itself on that layer (TEditComp). The user selects,
// drags and nudges the pictures; the instruments follow when a gesture ends,
// so the live instruments are not moved pixel by pixel. Selected pictures
// wear a ring in the selection colour.
//
// Everything here runs on the user-interface thread.

#include "instruments/uPXControls.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;
class QPainter;
class TEEListing;
class TPropertyEditor;
class TEditComp;
class TRunSheet;
class TSheet;

inline constexpr TColor SelectionColor = 0x00CFC45A;
inline constexpr int SelectionRingWidth = 3;
inline constexpr int MaxSelection = 100;
// A pointer travel below this many pixels on both axes is still a click.
inline constexpr int DragThreshold = 5;
inline constexpr int EditGrid = 10;

// The edit layer of one sheet: see-through above the instruments (the sheet
// paints the edit background below them), it takes the pointer and holds the
// pictures of the sheet's instruments and the selection rings.
class TEditPanel : public QWidget
{
public:
    explicit TEditPanel(TSheet* sheet);
    // Pictures still on the layer belong to their instruments: they are let
    // go, not deleted with the layer.
    ~TEditPanel() override;

    TSheet* Sheet() const { return FSheet; }
    // The pictures on this layer, in creation order.
    std::vector<TEditComp*> Images;

    // Every picture takes its instrument's bounds and look again.
    void RefreshImages();
    // The sheet's edit-mode background: the edit colour and the picture.
    void PaintBackground(QPainter& p) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TSheet* FSheet;
};

// An instrument's picture on the edit layer of its sheet. The instrument
// owns it through its EditFrame.
class TEditComp : public QWidget, public TEditFrame
{
public:
    explicit TEditComp(TPXElement& instrument);
    ~TEditComp() override;

    TPXElement& Instrument() const { return *FInstrument; }
    TEditPanel* Layer() const { return FLayer; }
    // Away from its instrument's place: being dragged.
    bool Displaced() const;

    // Takes the instrument's bounds and paints the picture again when it
    // next shows.
    void FollowBounds() override;
    void RaiseImage() override;
    void LowerImage() override;

    // The layer is going away before the picture.
    void LeaveLayer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TPXElement* FInstrument;
    TEditPanel* FLayer = nullptr;
};

// What the other parts of the program lend edit mode; every member is
// optional. The property panel is lent by InitEditMode.
struct TEditModeHooks
{
    // The channel list window (its Hide).
    std::function<void()> HideChannelList;
};
TEditModeHooks& EditModeHooks();

// Start-up, before the run window is created: every sheet made from now on
// gets an edit layer, and every instrument a picture. A click on a picture
// shows the instrument's listing on `panel` (none: no listing is shown); the
// panel must stay until DoneEditMode.
void InitEditMode(TPropertyEditor* panel);
// Start-up, once the run window exists: it hands its keys to edit mode and
// reaches the selection through its hooks. Sheets made before InitEditMode
// get their layer here.
void ConnectEditMode(TRunSheet& run);
// Takes back everything InitEditMode and ConnectEditMode installed.
void DoneEditMode();

bool EditModeActive();
void SetEditMode(bool on);
// The Edit and Run pages' looks of the run window and the sheets.
void EnterEditLook();
void EnterRunLook();

void RefreshLayer(TSheet& sheet);

// The selection, in the order of selecting; at most MaxSelection pictures.
const std::vector<TEditComp*>& Selection();
void SelectImage(TEditComp* image);
// Selects the instrument's picture (the channel list uses this).
void SelectInstrument(TPXElement* e);
void ClearSelection();
// Puts every ring around its picture again and shows it.
void UpdateFrames();
void DeleteSelection();
void CopySelection();

// The run window hands every key here first; true when the key was used.
bool EditKeyDown(QKeyEvent& event);

// The new position of a coordinate after one press of an arrow key: first
// onto the grid, then a grid step at a time; 0 stays at 0 going back.
int32_t GridStepBack(int32_t v);
int32_t GridStepForward(int32_t v);
