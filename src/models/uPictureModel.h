#pragma once

// The picture instrument's model: one of up to ten picture files, chosen by
// the value of its input formula with the LED's index rule (PXIndexOf). The
// index 0 hides the instrument in the run view; edit mode keeps it visible
// with picture 1. With an empty formula the start value chooses a picture
// that never changes. A view mode relates the picture and the instrument's
// size: fit (the picture covers the inner panel, cut at its right and bottom
// edges), stretch, fixed width and fixed height (the other side follows the
// picture's proportions) and the picture's own size.
//
// The model reads only the pictures' headers (models/uPictureFile.h): their
// sizes drive the size rule, headless as much as on screen. Decoding and
// drawing belong to the widget.
//
// Threads: the decoding thread only stores Value (the base's SetValue);
// everything else runs on the user-interface thread.

#include "models/uPXModel.h"
#include "models/uPictureFile.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

class TPictureModel : public TPXModel
{
public:
    static constexpr int32_t MaxPictures = 10;
    static constexpr int32_t DefaultSize = 200;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr TColor PanelColor = 0x00808080;   // RGB 128, 128, 128
    static constexpr TColor CaptionColor = 0x0000FF00; // RGB 0, 255, 0

    enum TViewMode : int32_t
    {
        ModeFit = 0,
        ModeStretch = 1,
        ModeFixWidth = 2,
        ModeFixHeight = 3,
        ModeOrig = 4
    };

    TPictureModel();

    // Chooses the picture for the current value (user-interface thread).
    void Refresh() override;
    // Stores the start value and shows its picture.
    void SetInitValue(double x) override;

    // 1 .. 10; other values are clamped. A count below the picture on show
    // chooses again.
    int32_t PicQty() const { return FPicQty; }
    void SetPicQty(int32_t n);
    // File k of 1 .. 10 as stored (relative to the project's directory when
    // it lies there); another k reads empty and is ignored by the setter.
    // Setting a file reads its header at once.
    QString PicFile(int32_t k) const;
    void SetPicFile(int32_t k, const QString& name);
    // 0 .. 4 (TViewMode); other values are ignored.
    int32_t ViewMode() const { return FViewMode; }
    void SetViewMode(int32_t mode);

    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // "name=formula", "name", "=formula" or empty, by the show flags.
    QString CaptionText() const;

    // The picture on show, 1 .. PicQty.
    int32_t CurrentPic() const { return FCurrentPic; }
    // The index the current value selects, 0 .. PicQty.
    int32_t SelectedIndex() const;

    // What picture k's header said; a fault for an empty or unread file.
    const TPictureHeader& Header(int32_t k) const;
    // The file to open for picture k (its stored name resolved against the
    // project's directory).
    QString PicPath(int32_t k) const;
    // Counts the loads of picture k, so that a view knows to read the file
    // again even when its name did not change.
    uint32_t PicStamp(int32_t k) const;

    // The inner panel inside the frame (never negative).
    QSize PanelSize() const;
    // Where picture k lies in the panel and where it is drawn there; empty
    // for an empty picture or k outside 1 .. PicQty. Both may reach beyond
    // the panel, which cuts them.
    QRect ImageRect(int32_t k) const;
    QRect DrawRect(int32_t k) const;
    // Resizes the instrument for the view mode and the picture on show. A
    // size the base refuses (above 9000) is left; a call while one runs
    // (the view's layout after the first resize) does nothing.
    void AdjustSize();
    // Whether the size row may change the width and the height.
    bool WidthEditable() const;
    bool HeightEditable() const;

    // "PXPICTURE".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    struct TSlot
    {
        QString File;
        TPictureHeader Header;
        uint32_t Stamp = 0;
    };

    void LoadPicture(int32_t k);
    void ShowPicture(int32_t k);
    // The picture's proportions: width over height.
    static double Ratio(const TPictureHeader& h) { return double(h.Width) / double(h.Height); }
    bool InRange(int32_t k) const { return k >= 1 && k <= MaxPictures; }

    std::array<TSlot, MaxPictures + 1> FSlots; // from 1
    int32_t FCurrentPic = 1;
    int32_t FPicQty = 1;
    int32_t FViewMode = ModeFixWidth;
    bool FShowName = false;
    bool FShowSource = false;
    bool FHiddenByValue = false;
    bool FAdjusting = false;
    TFontSpec FFont;
};
