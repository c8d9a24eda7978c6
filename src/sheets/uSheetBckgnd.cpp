/*
 * Keeps a sheet's background picture in step with its model. Update compares the model's file,
 * mode and sizes with what was last loaded and scaled: Load reads only the picture header for the
 * natural size, and Rescale decodes at the target size. Paint fills the colour, then draws the
 * scaled picture clipped to the client area. A failed read is reported through FNote and not
 * retried until the file name changes. The second half builds the sheet background listing, where
 * the size row's fields become editable according to the picture mode, and shows it for the
 * current sheet.
 */
#include "uSheetBckgnd.h"

#include "models/uSheetModel.h"
#include "persistence/uFileHandling.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "sheets/uSheet.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"
#include "uikit/uPictureLoader.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// Scaled pictures larger than this are not drawn (the sizes the listing
// accepts stop at 9000).
constexpr int MaxScaledSide = 9000;

} // namespace

QSize TSheetBckgnd::ScaledSize(QSize picture, int32_t mode, int32_t width, int32_t height)
{
    // A picture with no size gives an empty size in every mode.
    if (picture.isEmpty())
        return {};
    const double ratio = double(picture.width()) / double(picture.height());
    switch (mode) {
    // Example with a 400×200 picture (ratio 2): mode 1 with width 300 gives 300×150, mode 2 with
    // height 300 gives 600×300, and mode 3 or any other mode keeps 400×200.
    case 0:
        return {width, height};
    case 1:
        return {width, int(std::lround(width / ratio))};
    case 2:
        return {int(std::lround(height * ratio)), height};
    default:
        return picture;
    }
}

void TSheetBckgnd::Update()
{
    // A changed file name reloads the header. Load's -1 mode then makes the comparison below call
    // Rescale.
    if (FModel.PicFile() != FLoadedFile)
        Load();
    if (FModel.PicMode() != FScaledMode || FModel.PicWidth() != FScaledForWidth ||
        FModel.PicHeight() != FScaledForHeight)
        Rescale();
}

// Only the header is read here; the picture is decoded at the size it is
// drawn at when it is scaled.
void TSheetBckgnd::Load()
{
    FLoadedFile = FModel.PicFile();
    FNatural = QSize();
    FScaledMode = -1; // scale the new picture
    // An empty name means no picture, and nothing is reported.
    if (FLoadedFile.isEmpty())
        return;
    const TPictureHeader header = ProbePicture(AbsoluteName(FLoadedFile));
    if (!header.Ok()) {
        ReportFailure();
        return;
    }
    FNatural = QSize(header.Width, header.Height);
}

void TSheetBckgnd::ReportFailure()
{
    FNote.Failed(FLoadedFile, PXText("usheetbckgnd.spicfail", "Hintergrundbild nicht lesbar: %1",
                                     "Background picture cannot be read: %1")
                                  .arg(FLoadedFile));
}

void TSheetBckgnd::Rescale()
{
    // The settings are recorded before any early return, so the same settings are not tried again
    // on the next Update.
    FScaledMode = FModel.PicMode();
    FScaledForWidth = FModel.PicWidth();
    FScaledForHeight = FModel.PicHeight();
    FScaled = QImage();
    FScaledWidth = 0;
    FScaledHeight = 0;
    if (FNatural.isEmpty())
        return;
    const QSize size = ScaledSize(FNatural, FScaledMode, FScaledForWidth, FScaledForHeight);
    // The scaled size is kept even when it is too large to draw, so the listing can still show it.
    // For example, 400×200 in mode 1 with width 20000 gives 20000×10000, which is not decoded.
    FScaledWidth = size.width();
    FScaledHeight = size.height();
    if (size.isEmpty() || size.width() > MaxScaledSide || size.height() > MaxScaledSide)
        return;
    TPictureDecode decoded = DecodePicture(AbsoluteName(FLoadedFile), size);
    if (decoded.Image.isNull()) {
        // Not tried again until the file name changes.
        FNatural = QSize();
        FScaledWidth = 0;
        FScaledHeight = 0;
        ReportFailure();
        return;
    }
    FScaled = std::move(decoded.Image);
    FNote.Succeeded();
}

void TSheetBckgnd::Paint(QPainter& p, const QRect& client, uint32_t color)
{
    const QColor c = ToQColor(color);
    p.fillRect(client, c);
    PaintPicture(p, client);
}

void TSheetBckgnd::PaintPicture(QPainter& p, const QRect& client)
{
    Update();
    if (FScaled.isNull())
        return;
    // The picture is drawn from the top-left corner and clipped to the client area, never centred
    // or tiled.
    const int w = std::min(FScaled.width(), client.width());
    const int h = std::min(FScaled.height(), client.height());
    p.drawImage(client.topLeft(), FScaled, QRect(0, 0, w, h));
}

// ---------------------------------------------------------------------------
// The listing

namespace {

// The key under which the editor keeps this listing and finds it again.
constexpr const char* BackgroundListingKind = "PXSHEETBCKGND";

// The size row of the panel the listing was built on; its fields follow the
// picture mode.
QPointer<TEEEIntPaar> SizeRow;

int32_t ShownWidth(TSheet& s)
{
    s.Background().Update();
    const int32_t mode = s.Model().PicMode();
    // In modes 2 and 3 the width comes from the picture, so the computed value is shown; otherwise
    // the typed width is shown. Update runs first so that value is current.
    return mode == 2 || mode == 3 ? s.Background().ScaledWidth() : s.Model().PicWidth();
}

int32_t ShownHeight(TSheet& s)
{
    s.Background().Update();
    const int32_t mode = s.Model().PicMode();
    return mode == 1 || mode == 3 ? s.Background().ScaledHeight() : s.Model().PicHeight();
}

// Both fields in stretch mode, only the width for a fixed width, only the
// height for a fixed height, neither for the picture's own size.
void UpdateSizeRow(TSheet& s)
{
    // SizeRow is a QPointer, so it is null once its row is gone.
    if (!SizeRow)
        return;
    const int32_t mode = s.Model().PicMode();
    // Width is editable in modes 0 and 1, height in modes 0 and 2; read-only fields are also
    // disabled.
    SizeRow->Edit1->setReadOnly(!(mode == 0 || mode == 1));
    SizeRow->Edit2->setReadOnly(!(mode == 0 || mode == 2));
    SizeRow->Edit1->setEnabled(!SizeRow->Edit1->isReadOnly());
    SizeRow->Edit2->setEnabled(!SizeRow->Edit2->isReadOnly());
    // Reloads both fields so the computed side shows the new value.
    SizeRow->LoadValues(&s);
}

void BuildBackgroundListing(TPropertyEditor& editor)
{
    // Nothing is built when StartListing refuses this kind.
    if (!editor.StartListing(BackgroundListingKind))
        return;
    TEEETitel::Create(editor,
                      PXText("usheetbckgnd.ssbktitel", "Blatthintergrund", "Sheet background"));
    TEEELinie::Create(editor);
    TEEEFarbe::Create<TSheetModel>(editor, PXText("usheetbckgnd.ssbkausf", "Ausführen", "Run"),
                                   &TSheetModel::RunColor, &TSheetModel::SetRunColor);
    TEEEFarbe::Create<TSheetModel>(editor, PXText("usheetbckgnd.ssbkbearb", "Bearbeiten", "Edit"),
                                   &TSheetModel::EditColor, &TSheetModel::SetEditColor);
    TEEELinie::Create(editor);
    TEEEAuswahlbox::Create<TSheet>(
        editor, PXText("usheetbckgnd.ssbkmodus", "Bildmodus", "Picture mode"),
        QStringList{PXText("usheetbckgnd.ssbkmstretch", "Strecken", "Stretch"),
                    PXText("usheetbckgnd.ssbkmfixwidth", "Feste Breite", "Fixed width"),
                    PXText("usheetbckgnd.ssbkmfixheight", "Feste Höhe", "Fixed height"),
                    PXText("usheetbckgnd.ssbkmorig", "Originalgröße", "Original size")},
        [](TSheet& s) {
            UpdateSizeRow(s);
            return s.Model().PicMode();
        },
        [](TSheet& s, int32_t mode) {
            // Picking the mode already set changes nothing.
            if (mode == s.Model().PicMode())
                return;
            s.Model().SetPicMode(mode);
            UpdateSizeRow(s);
        });
    // Replaces any row kept from an earlier build with this build's row.
    SizeRow = TEEEIntPaar::Create<TSheet>(
        editor, PXText("upxcontrols.spxsize", "Abmaße", "Size"),
        PXText("upxcontrols.spxwidth", "Breite", "Width"),
        PXText("upxcontrols.spxheight", "Höhe", "Height"), &ShownWidth,
        [](TSheet& s, int32_t w) {
            s.Model().SetPicWidth(w);
            UpdateSizeRow(s);
        },
        &ShownHeight,
        [](TSheet& s, int32_t h) {
            s.Model().SetPicHeight(h);
            UpdateSizeRow(s);
        });
    TEEEDateiauswahl::Create<TSheet>(
        editor, PXText("usheetbckgnd.ssbkpicfile", "Bilddatei", "Image file"),
        [](TSheet& s) { return s.Model().PicFile(); },
        [](TSheet& s, const QString& file) {
            s.Model().SetPicFile(file);
            UpdateSizeRow(s);
        });
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 80,
        PXText("usheetbckgnd.ssbkdescr",
               "Hintergrundfarben und Hintergrundbild.\nDie Einstellungen beziehen sich nur auf "
               "das aktuelle Blatt. Weitere Blätter werden getrennt eingestellt.",
               "Background colors and background picture.\nThe settings hold for the current "
               "sheet only. Other sheets are to be adjusted separately."));
    TEEELinie::Create(editor);
}

} // namespace

void ShowSheetBackground(TPropertyEditor& editor)
{
    TSheet* sheet = CurrentSheet();
    // Without a current sheet nothing is shown.
    if (!sheet)
        return;
    // Built anew in place each time, so it speaks the current language.
    BuildBackgroundListing(editor);
    if (TEEListing* listing = editor.KindListing(BackgroundListingKind)) {
        editor.ShowListing(listing, sheet);
        // Runs after the listing is shown, so the editable state of the fields matches the sheet's
        // mode.
        UpdateSizeRow(*sheet);
    }
}
