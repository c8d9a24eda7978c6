#pragma once

// A sheet: the drawing area that shows one sheet model with its instruments.
// The run window stacks all sheets on top of each other and shows only the
// current one. The sheet list and the current sheet are the main project's
// (MainProject()); the functions below give their widgets.

#include "models/uProjectModel.h"
#include "properties/uPropertyAccess.h"
#include "sheets/uSheetBckgnd.h"

#include <QPainter>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class TPXElement;

class TSheet : public QWidget, public TSheetView, public TModelHolder
{
public:
    // Owner and parent: the run window. Created hidden.
    TSheet(QWidget* owner, TSheetModel& model);
    // The instruments' widgets go first (their edit pictures live on the
    // edit layer), then the edit layer.
    ~TSheet() override;

    TSheetModel& Model() const { return *FModel; }
    TSheetModel* SheetModel() const override { return FModel; }

    // The widgets of the instruments, in stacking order, bottom-most first;
    // attached instruments have none.
    std::vector<TPXElement*> Instruments() const;
    // The edit layer (edit mode's TEditPanel) when edit mode supplies one.
    QWidget* EditLayer = nullptr;

    // The caption of the sheet's tab.
    QString Caption() const { return FModel->Caption(); }
    void SetCaption(const QString& caption) { FModel->SetCaption(caption); }
    void ResetBackground() { FModel->ResetBackground(); }
    // The loaded and scaled background picture.
    TSheetBckgnd& Background() { return FBackground; }

    // Deletes every instrument, last first.
    void ClearInstruments();
    bool Holds(const TPXElement* e) const;
    // Stacking: the control, its edit picture and its place in the list;
    // the edit layer stays on top.
    void ToFront(TPXElement* e);
    void ToBack(TPXElement* e);
    void RaiseEditLayer();

    void SheetChanged() override;

    // Edit mode installs this to give every new sheet its edit layer.
    static std::function<QWidget*(TSheet&)> MakeEditLayer;
    // Edit mode installs this to paint a sheet's background while it is on;
    // it answers false when the sheet shows its run look.
    static std::function<bool(TSheet&, QPainter&)> PaintEditBackground;
    // The sheet tab bar installs this to follow captions and colours.
    static std::function<void(TSheet&)> OnChanged;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TSheetModel* FModel;
    TSheetBckgnd FBackground;
};

// The sheets' widgets, in tab order.
std::vector<TSheet*> SheetList();
int SheetIndex(const TSheet* sheet); // -1 when not listed
TSheet* CurrentSheet();
void SetCurrentSheet(TSheet* sheet);
// The widget of a sheet model, or null.
TSheet* SheetView(const TSheetModel* model);

// The sheet whose instrument list holds the instrument, or null.
TSheet* SheetOf(const TPXElement* e);

// Clears the instruments of that sheet and destroys it (never the last one).
void DeleteSheet(int index);
// Reorders the sheet list (the tabs were reordered).
void MoveSheet(int from, int to);
