#pragma once

// The model of a sheet: its caption, its background settings and its
// instruments in stacking order (bottom-most first, also the order of
// saving). The sheet owns the instruments it holds; an attached instrument
// is owned by its host and stands in the list right after it.
//
// User-interface thread.

#include "persistence/uFileLoader.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TPXModel;
class TProjectModel;

inline constexpr TColor DefaultSheetRunColor = 0x00E9DCD1;
inline constexpr TColor DefaultSheetEditColor = 0x00D2EAEC;

// The user interface's side of a sheet.
class TSheetView
{
public:
    virtual ~TSheetView() = default;
    // Caption or background changed.
    virtual void SheetChanged() = 0;
};

class TSheetModel
{
public:
    explicit TSheetModel(TProjectModel& project);
    // Destroys the instruments, last first.
    ~TSheetModel();
    TSheetModel(const TSheetModel&) = delete;
    TSheetModel& operator=(const TSheetModel&) = delete;

    TProjectModel& Project() const { return FProject; }
    TSheetView* View() const { return FView; }
    void SetView(TSheetView* view) { FView = view; }

    // Stacking order, bottom-most first; attached instruments included.
    const std::vector<TPXModel*>& Instruments() const { return FInstruments; }
    bool Holds(const TPXModel* e) const;

    // Takes a new instrument (and the instruments it hosts) to the top of
    // the stack; the project's InstrumentAdded hook hears of it.
    TPXModel& Adopt(std::unique_ptr<TPXModel> instrument);
    // Destroys one instrument that is not attached, with the ones it hosts;
    // the project's InstrumentRemoving hook hears of it first.
    void Remove(TPXModel* instrument);
    // Destroys every instrument, last first.
    void Clear();
    // Stacking; attached instruments move with their host.
    void ToFront(TPXModel* instrument);
    void ToBack(TPXModel* instrument);

    // The caption of the sheet's tab ("name").
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

    // Background ("bckColor", "editColor", "picFile", "picMode",
    // "picWidth", "picHeight").
    TColor RunColor() const { return FRunColor; }
    void SetRunColor(TColor color);
    TColor EditColor() const { return FEditColor; }
    void SetEditColor(TColor color);
    QString PicFile() const { return FPicFile; }
    void SetPicFile(const QString& file);
    int32_t PicMode() const
    {
        return FPicMode;
    }                              // 0 stretch, 1 fixed width, 2 fixed height, 3 own size
    void SetPicMode(int32_t mode); // other values are ignored
    int32_t PicWidth() const { return FPicWidth; }
    void SetPicWidth(int32_t width); // above 9000 ignored
    int32_t PicHeight() const { return FPicHeight; }
    void SetPicHeight(int32_t height);
    // Colours, picture and mode as after start-up; the picture size is the
    // project's default picture size.
    void ResetBackground();

private:
    void Changed();
    // The instrument and its attached ones, as a block in stacking order.
    std::vector<TPXModel*> TakeBlock(TPXModel* host);
    void Destroy(std::vector<std::unique_ptr<TPXModel>>::iterator it);

    TProjectModel& FProject;
    TSheetView* FView = nullptr;
    std::vector<std::unique_ptr<TPXModel>> FOwned;
    std::vector<TPXModel*> FInstruments;
    QString FCaption;
    TColor FRunColor = DefaultSheetRunColor;
    TColor FEditColor = DefaultSheetEditColor;
    QString FPicFile;
    int32_t FPicMode = 1;
    int32_t FPicWidth = 0;
    int32_t FPicHeight = 0;
};
