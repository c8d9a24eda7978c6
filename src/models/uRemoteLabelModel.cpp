#include "uRemoteLabelModel.h"

TRemoteLabelModel::TRemoteLabelModel()
{
    TypeCode = tcRemoteLabel;
    ClassTag = "PXRemoteLabel";
    IoKind = ioTextIn;
    RefreshByTimer = true;
    FFont.Name = "default";
    FFont.Size = DefaultFontSize;
    FFont.Color = DefaultFontColor;
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
    SetText(EmptyText);
    Refresh();
}

void TRemoteLabelModel::Refresh()
{
    // The flag is cleared before the text is read: a text stored in between
    // raises it again and is shown at the next refresh, not lost.
    Changed.exchange(false, std::memory_order_acq_rel);
    if (!IsNumber.load(std::memory_order_relaxed))
        FShown = QString::fromStdString(Text());
    Notify(TPXAspect::Value);
}

void TRemoteLabelModel::Reset()
{
    // SetText takes the text lock, so a receive thread storing a text at the
    // same moment is never torn; whichever comes last is shown.
    SetText(EmptyText);
    Refresh();
}

void TRemoteLabelModel::SetFont(const TFontSpec& font)
{
    FFont = font;
    Notify(TPXAspect::Look);
}

void TRemoteLabelModel::DescribeSet(TFLSetOf<TPXModel>& set)
{
    using R = TRemoteLabelModel;
    PXEntries::Name(set);
    PXEntries::Source(set);
    PXEntries::Position(set);
    PXEntries::Size(set);
    set.Font("font", PXAs<R>(&R::Font), PXAs<R>(&R::SetFont));
    PXEntries::BackColor(set);
    PXEntries::FrameColor(set);
    PXEntries::FrameWidth(set);
}
