#pragma once

// A sheet: the drawing area that holds instruments. The run window stacks all
// sheets on top of each other and shows only the current one. The module
// keeps the ordered sheet list (index 0 is the first tab), the current sheet
// and the first-sheet-fresh flag that lets the first "PXSHEET" set of a file
// fill the sheet that is already there.

#include "persistence/uFileLoader.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class TPXElement;

inline constexpr TColor DefaultSheetRunColor = 0x00E9DCD1;
inline constexpr TColor DefaultSheetEditColor = 0x00D2EAEC;

class TSheet : public QWidget
{
public:
    // Owner and parent: the run window. Created hidden; joins the sheet list.
    explicit TSheet(QWidget* owner);
    // Deletes the instruments first (their edit pictures live on the edit
    // layer), then the edit layer, and leaves the sheet list.
    ~TSheet() override;

    // Stacking order, bottom-most first; also the order of saving.
    std::vector<TPXElement*> Instruments;
    // The edit layer (edit mode's TEditPanel) when edit mode supplies one.
    QWidget* EditLayer = nullptr;

    // Background settings, saved with the sheet. They are applied here as the
    // plain colours; the picture belongs to the background unit.
    TColor RunColor = DefaultSheetRunColor;
    TColor EditColor = DefaultSheetEditColor;
    QString PicFile;
    int32_t PicMode = 1; // 0 stretch, 1 fixed width, 2 fixed height, 3 own size
    int32_t PicWidth = 0;
    int32_t PicHeight = 0;
    void ResetBackground();

    // The caption of the sheet's tab.
    QString Caption() const;
    void SetCaption(const QString& caption);

    // Deletes every instrument that is not attached (attached ones go with
    // their host), last first, and empties the list.
    void ClearInstruments();
    bool Holds(const TPXElement* e) const;
    // Stacking: the control, its edit picture and its place in the list;
    // the edit layer stays on top.
    void ToFront(TPXElement* e);
    void ToBack(TPXElement* e);
    void RaiseEditLayer();

    // Edit mode installs this to give every new sheet its edit layer.
    static std::function<QWidget*(TSheet&)> MakeEditLayer;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The tab caption while no tab bar keeps it.
    QString FCaption;
};

// The sheet list, in tab order.
const std::vector<TSheet*>& SheetList();
int SheetIndex(const TSheet* sheet); // -1 when not listed
TSheet* CurrentSheet();
void SetCurrentSheet(TSheet* sheet);
// True after start-up and after a project reset: the next "PXSHEET" set read
// fills the existing first sheet.
extern bool FirstSheetFresh;

// The sheet whose instrument list holds the instrument, or null.
TSheet* SheetOf(const TPXElement* e);

// Clears the instruments of that sheet and destroys it.
void DeleteSheet(int index);
// Reorders the sheet list (the tabs were reordered).
void MoveSheet(int from, int to);
