#include "uPictureModel.h"

#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileHandling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A size the base accepts: not negative, not above 9000. Sizes are worked
// out in double, so a huge frame width or a picture of extreme proportions
// is caught here instead of overflowing an integer.
bool Acceptable(double size)
{
    return size >= 0 && size <= MaxBoundsValue;
}

// Halves to even, as the size rule wants (the default rounding mode).
int32_t RoundEven(double v)
{
    return int32_t(std::nearbyint(v));
}

} // namespace

TPictureModel::TPictureModel()
{
    TypeCode = tcPicture;
    ClassTag = "PXPicture";
    IoKind = ioNumberIn;
    RefreshByTimer = true;
    InitValue = 1;
    Value.store(1, std::memory_order_relaxed);
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = CaptionColor;
    SetWidth(DefaultSize);
    SetHeight(DefaultSize);
}

int32_t TPictureModel::SelectedIndex() const
{
    return PXIndexOf(Value.load(std::memory_order_relaxed), FPicQty);
}

void TPictureModel::Refresh()
{
    // Cleared before the value is read, as in the base.
    Changed.exchange(false, std::memory_order_acq_rel);
    const int32_t index = SelectedIndex();
    TSheetModel* sheet = Sheet();
    TProjectModel* project = sheet ? &sheet->Project() : nullptr;
    if (index == 0) {
        // Hidden in the run view; edit mode keeps it visible and editable,
        // with picture 1 (which is what it shows when edit mode comes).
        const bool wasHidden = FHiddenByValue;
        FHiddenByValue = true;
        HideInRun = true;
        ShowPicture(1);
        if (!wasHidden && project && !project->EditModeOn() && project->Hooks.SetVisible)
            project->Hooks.SetVisible(*this, false);
    } else {
        ShowPicture(index);
        if (FHiddenByValue) {
            FHiddenByValue = false;
            HideInRun = false;
            if (project && project->Hooks.SetVisible)
                project->Hooks.SetVisible(*this, true);
        }
    }
    Notify(TPXAspect::Value);
}

void TPictureModel::SetInitValue(double x)
{
    TPXModel::SetInitValue(x);
    Refresh();
}

void TPictureModel::SetPicQty(int32_t n)
{
    n = std::clamp(n, int32_t(1), MaxPictures);
    if (n == FPicQty)
        return;
    FPicQty = n;
    // The same value may select another picture now; a picture beyond the
    // count is never left on show.
    Refresh();
}

QString TPictureModel::PicFile(int32_t k) const
{
    return InRange(k) ? FSlots[size_t(k)].File : QString();
}

void TPictureModel::SetPicFile(int32_t k, const QString& name)
{
    if (!InRange(k))
        return;
    FSlots[size_t(k)].File = name;
    LoadPicture(k);
    AdjustSize();
    Notify(TPXAspect::Kind);
}

void TPictureModel::LoadPicture(int32_t k)
{
    TSlot& slot = FSlots[size_t(k)];
    ++slot.Stamp;
    slot.Header = slot.File.isEmpty() ? TPictureHeader{} : ProbePicture(PicPath(k));
}

QString TPictureModel::PicPath(int32_t k) const
{
    if (!InRange(k))
        return {};
    const TFileLoad& files = Sheet() ? Sheet()->Project().Files() : TFileLoad::Main();
    return AbsoluteName(FSlots[size_t(k)].File, QString::fromStdString(files.ProjectDir));
}

const TPictureHeader& TPictureModel::Header(int32_t k) const
{
    return FSlots[size_t(InRange(k) ? k : 0)].Header;
}

uint32_t TPictureModel::PicStamp(int32_t k) const
{
    return InRange(k) ? FSlots[size_t(k)].Stamp : 0;
}

void TPictureModel::ShowPicture(int32_t k)
{
    FCurrentPic = std::clamp(k, int32_t(1), FPicQty);
    AdjustSize();
}

void TPictureModel::SetViewMode(int32_t mode)
{
    if (mode < ModeFit || mode > ModeOrig || mode == FViewMode)
        return;
    FViewMode = mode;
    AdjustSize();
    Notify(TPXAspect::Layout);
}

void TPictureModel::SetShowName(bool show)
{
    FShowName = show;
    NameChanged();
}

void TPictureModel::SetShowSource(bool show)
{
    FShowSource = show;
    NameChanged();
}

void TPictureModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

QString TPictureModel::CaptionText() const
{
    return PXJoinCaption(Name(), FShowName, Source(), FShowSource, QStringLiteral("="),
                         QStringLiteral("="));
}

// ---------------------------------------------------------------------------
// Sizes

QSize TPictureModel::PanelSize() const
{
    const int64_t f2 = 2 * int64_t(FrameWidth());
    return {int32_t(std::max<int64_t>(Width() - f2, 0)),
            int32_t(std::max<int64_t>(Height() - f2, 0))};
}

QRect TPictureModel::ImageRect(int32_t k) const
{
    if (k < 1 || k > FPicQty || !Header(k).Ok())
        return {};
    const TPictureHeader& h = Header(k);
    const QSize panel = PanelSize();
    if (FViewMode != ModeFit)
        return {QPoint(0, 0), panel};
    // The picture covers the panel: wider in proportion than the panel, it
    // takes the panel's height, else its width. Compared in integers, so a
    // panel of no height needs no division.
    if (int64_t(h.Width) * panel.height() > int64_t(panel.width()) * h.Height)
        return {0, 0, RoundEven(panel.height() * Ratio(h)), panel.height()};
    return {0, 0, panel.width(), RoundEven(panel.width() / Ratio(h))};
}

QRect TPictureModel::DrawRect(int32_t k) const
{
    const QRect image = ImageRect(k);
    if (image.isNull())
        return {};
    const TPictureHeader& h = Header(k);
    switch (FViewMode) {
    case ModeStretch:
        return image;
    case ModeOrig:
        return {0, 0, h.Width, h.Height};
    default: {
        // Proportions kept, centred in the image's place.
        const double scale =
            std::min(double(image.width()) / h.Width, double(image.height()) / h.Height);
        const int32_t w = RoundEven(h.Width * scale);
        const int32_t hh = RoundEven(h.Height * scale);
        return {image.x() + (image.width() - w) / 2, image.y() + (image.height() - hh) / 2, w, hh};
    }
    }
}

void TPictureModel::AdjustSize()
{
    const TPictureHeader& h = Header(FCurrentPic);
    if (FAdjusting || !h.Ok())
        return;
    // Each size change lays the view out again, which lands here.
    FAdjusting = true;
    const double f2 = 2.0 * FrameWidth();
    const QSize panel = PanelSize();
    switch (FViewMode) {
    case ModeFixWidth: {
        const double height = std::nearbyint(panel.width() / Ratio(h)) + f2;
        if (Acceptable(height) && int32_t(height) != Height())
            SetHeight(int32_t(height));
        break;
    }
    case ModeFixHeight: {
        const double width = std::nearbyint(panel.height() * Ratio(h)) + f2;
        if (Acceptable(width) && int32_t(width) != Width())
            SetWidth(int32_t(width));
        break;
    }
    case ModeOrig:
        if (h.Width != panel.width() || h.Height != panel.height()) {
            if (Acceptable(h.Width + f2))
                SetWidth(int32_t(h.Width + f2));
            if (Acceptable(h.Height + f2))
                SetHeight(int32_t(h.Height + f2));
        }
        break;
    default:
        break;
    }
    FAdjusting = false;
}

bool TPictureModel::WidthEditable() const
{
    return FViewMode != ModeFixHeight && FViewMode != ModeOrig;
}

bool TPictureModel::HeightEditable() const
{
    return FViewMode != ModeFixWidth && FViewMode != ModeOrig;
}

// ---------------------------------------------------------------------------

void TPictureModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using P = TPictureModel;
    // The count's getter runs right before the file names are written and
    // decides which of them are; a load applies every file key it finds.
    auto family = std::make_shared<std::vector<TFLEintrag*>>();
    PXEntries::Name(set);
    PXEntries::Source(set);
    set.Bool("showDenom", PXAs<P>(&P::ShowName), PXAs<P>(&P::SetShowName));
    set.Bool("showSource", PXAs<P>(&P::ShowSource), PXAs<P>(&P::SetShowSource));
    set.Enum("viewMode", {"fit", "stretch", "fixWidth", "fixHeight", "orig"}, PXAs<P>(&P::ViewMode),
             PXAs<P>(&P::SetViewMode));
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Integer("picQty", PXAs<P>([family](P& p) {
                    TFLSet::ActivateFamily(*family, p.PicQty());
                    return p.PicQty();
                }),
                PXAs<P>(&P::SetPicQty));
    for (int n = 1; n <= MaxPictures; ++n)
        family->push_back(&set.String("picFile" + std::to_string(n), PXAs<P>([](P& p, int32_t k) {
                                          return p.PicFile(k).toStdString();
                                      }),
                                      PXAs<P>([](P& p, int32_t k, const std::string& name) {
                                          p.SetPicFile(k, QString::fromStdString(name));
                                      }))
                               .Numbered(n, n == 1));
    // After the files, so that the start picture is chosen among them.
    PXEntries::InitValue(set, "init");
    set.Font("font", PXAs<P>(&P::Font), PXAs<P>(&P::SetFont));
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
