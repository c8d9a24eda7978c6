/*
 * Keeps a sheet's instruments in two lists that must stay in step: FOwned holds the unique
 * pointers of the top-level instruments, and FInstruments is the stacking order, with each host
 * followed by the instruments it hosts. Adopt appends to both and tells the project; Remove and
 * Clear go through Destroy, which tells the project, unsubscribes and unlists the whole block
 * before the object is freed. ToFront and ToBack move a block in FInstruments and rotate FOwned to
 * match. Every caption and background setter that stores a value ends in Changed, which forwards
 * to the view if one is set.
 */
#include "uSheetModel.h"

#include "models/uPXModel.h"
#include "models/uProjectModel.h"

#include <algorithm>

TSheetModel::TSheetModel(TProjectModel& project) : FProject(project)
{
    // No view is set yet, so the Changed call inside notifies nobody here.
    ResetBackground();
}

TSheetModel::~TSheetModel()
{
    Clear();
}

bool TSheetModel::Holds(const TPXModel* e) const
{
    return std::find(FInstruments.begin(), FInstruments.end(), e) != FInstruments.end();
}

TPXModel& TSheetModel::Adopt(std::unique_ptr<TPXModel> instrument)
{
    // The reference is taken before the pointer moves into FOwned, because afterwards `instrument`
    // is empty.
    TPXModel& e = *instrument;
    e.PlaceOnSheet(this);
    FOwned.push_back(std::move(instrument));
    FInstruments.push_back(&e);
    for (const auto& child : e.Attached())
        FInstruments.push_back(child.get());
    // The project hears of it only after the instrument and its attached ones are listed.
    FProject.InstrumentJoined(*this, e);
    return e;
}

void TSheetModel::Destroy(std::vector<std::unique_ptr<TPXModel>>::iterator it)
{
    TPXModel* e = it->get();
    FProject.InstrumentLeaving(*e);
    for (TPXModel* part : TakeBlock(e)) {
        // Out of the channel table's lists while the whole object still
        // stands: a receive thread may be about to notify it.
        part->Unsubscribe();
        std::erase(FInstruments, part);
    }
    // Out of the lists before it goes, so that nothing walks into it.
    std::unique_ptr<TPXModel> doomed = std::move(*it);
    FOwned.erase(it);
    doomed.reset();
}

void TSheetModel::Remove(TPXModel* instrument)
{
    auto it = std::find_if(FOwned.begin(), FOwned.end(),
                           [instrument](const auto& owned) { return owned.get() == instrument; });
    // A pointer that FOwned does not hold, such as an attached instrument, does nothing.
    if (it != FOwned.end())
        Destroy(it);
}

void TSheetModel::Clear()
{
    while (!FOwned.empty())
        Destroy(std::prev(FOwned.end()));
    FInstruments.clear();
}

std::vector<TPXModel*> TSheetModel::TakeBlock(TPXModel* host)
{
    std::vector<TPXModel*> block{host};
    for (const auto& child : host->Attached())
        block.push_back(child.get());
    return block;
}

void TSheetModel::ToFront(TPXModel* instrument)
{
    // Attached instruments are refused, so they only ever move with their host.
    if (!instrument || instrument->IsAttached || !Holds(instrument))
        return;
    const std::vector<TPXModel*> block = TakeBlock(instrument);
    for (TPXModel* part : block)
        std::erase(FInstruments, part);
    // Example: with [A, B, b1, C], where b1 hangs on B, ToFront(B) gives [A, C, B, b1].
    FInstruments.insert(FInstruments.end(), block.begin(), block.end());
    // Owned order follows, so that a reload keeps the stacking.
    auto it = std::find_if(FOwned.begin(), FOwned.end(),
                           [instrument](const auto& owned) { return owned.get() == instrument; });
    // The rotate moves the one owned pointer to the end and keeps the others in their order.
    std::rotate(it, std::next(it), FOwned.end());
}

void TSheetModel::ToBack(TPXModel* instrument)
{
    if (!instrument || instrument->IsAttached || !Holds(instrument))
        return;
    const std::vector<TPXModel*> block = TakeBlock(instrument);
    for (TPXModel* part : block)
        std::erase(FInstruments, part);
    FInstruments.insert(FInstruments.begin(), block.begin(), block.end());
    auto it = std::find_if(FOwned.begin(), FOwned.end(),
                           [instrument](const auto& owned) { return owned.get() == instrument; });
    // The rotate moves the instrument's owned pointer to the front, matching the block now at the
    // bottom.
    std::rotate(FOwned.begin(), it, std::next(it));
}

void TSheetModel::Changed()
{
    if (FView)
        FView->SheetChanged();
}

void TSheetModel::SetCaption(const QString& caption)
{
    FCaption = caption;
    Changed();
}

void TSheetModel::SetRunColor(TColor color)
{
    FRunColor = color;
    Changed();
}

void TSheetModel::SetEditColor(TColor color)
{
    FEditColor = color;
    Changed();
}

void TSheetModel::SetPicFile(const QString& file)
{
    FPicFile = file;
    Changed();
}

void TSheetModel::SetPicMode(int32_t mode)
{
    // An ignored mode still calls Changed.
    if (mode >= 0 && mode <= 3)
        FPicMode = mode;
    Changed();
}

void TSheetModel::SetPicWidth(int32_t width)
{
    // A width above MaxBoundsValue returns before Changed, so the view hears nothing; zero and
    // negative values are stored.
    if (width > MaxBoundsValue)
        return;
    FPicWidth = width;
    Changed();
}

void TSheetModel::SetPicHeight(int32_t height)
{
    if (height > MaxBoundsValue)
        return;
    FPicHeight = height;
    Changed();
}

void TSheetModel::ResetBackground()
{
    FPicMode = 1;
    FPicFile.clear();
    FRunColor = DefaultSheetRunColor;
    FEditColor = DefaultSheetEditColor;
    const auto [w, h] = FProject.DefaultPictureSize();
    FPicWidth = w;
    FPicHeight = h;
    Changed();
}
