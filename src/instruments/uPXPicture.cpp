#include "uPXPicture.h"

#include "uPXNumericDisp.h"

#include "properties/uCountedRows.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

namespace {

using P = TPictureModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXPicture";

// The picture file rows 1 .. 10 the count shows.
using TFileRows = TCountedRows<TEEEBildDatei, TPictureModel::MaxPictures>;

// The size row of the listing last built; its fields follow the view mode
// of the instrument it shows.
QPointer<TEEEIntPaar>& SizeRow()
{
    static QPointer<TEEEIntPaar> row;
    return row;
}

// Reads the size row again when it shows `picture`: the size rule may have
// changed a side the user did not type.
void FollowSizeRow(TPXPicture& picture)
{
    TEEEIntPaar* row = SizeRow();
    if (row && row->Editor().CurrentObject == &picture)
        row->LoadValues(&picture);
}

// The grey inner panel: draws the picture on show where the view mode puts
// it, cut at the panel's edges.
class TImagePanel : public QWidget
{
public:
    TImagePanel(TPXPicture& owner) : QWidget(&owner), FOwner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), PXColor(P::PanelColor));
        const TPictureModel& model = FOwner.Model();
        const int32_t k = model.CurrentPic();
        const QRect target = model.DrawRect(k);
        if (target.isEmpty())
            return;
        if (const QImage* image = FOwner.Picture(k, target.size()))
            p.drawImage(target.topLeft(), *image);
    }

private:
    TPXPicture& FOwner;
};

} // namespace

// ---------------------------------------------------------------------------

TPXPicture::TPXPicture(QWidget* owner) : TPXPicture(owner, std::make_unique<TPictureModel>()) {}

TPXPicture::TPXPicture(QWidget* owner, std::unique_ptr<TPictureModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TPictureModel&>(TPXElement::Model()))
{
    Build();
}

TPXPicture::TPXPicture(QWidget* owner, TPictureModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXPicture::Build()
{
    FImagePanel = new TImagePanel(*this);
    FCaptionLabel = new QLabel(FImagePanel);
    // Names and formulas are shown as typed, never read as markup.
    FCaptionLabel->setTextFormat(Qt::PlainText);
    FCaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaptionLabel->setMargin(0);
    FCaptionLabel->move(4, 2);
    Start();
    KindChanged();
}

const QImage& TPXPicture::Kept(int32_t k) const
{
    static const QImage none;
    return k >= 1 && k <= P::MaxPictures ? FKept[size_t(k)].Image : none;
}

void TPXPicture::Forget(int32_t k, uint32_t stamp)
{
    TKept& kept = FKept[size_t(k)];
    kept.Image = QImage();
    kept.Failed = false;
    kept.Stamp = stamp;
}

const QImage* TPXPicture::Picture(int32_t k, QSize size)
{
    if (k < 1 || k > P::MaxPictures || size.isEmpty())
        return nullptr;
    TKept& kept = FKept[size_t(k)];
    if (kept.Stamp != FModel.PicStamp(k))
        Forget(k, FModel.PicStamp(k));
    if (kept.Failed || !FModel.Header(k).Ok())
        return nullptr;
    if (kept.Image.size() == size)
        return &kept.Image;
    // Only the size drawn is kept: the previous one goes first.
    kept.Image = QImage();
    TPictureDecode decoded = DecodePicture(FModel.PicPath(k), size);
    if (decoded.Image.isNull()) {
        // Not read again until the file is set anew.
        kept.Failed = true;
        Failed(k);
        return nullptr;
    }
    kept.Image = std::move(decoded.Image);
    kept.Note.Succeeded();
    return &kept.Image;
}

void TPXPicture::Failed(int32_t k)
{
    const QString name = FModel.PicFile(k);
    FKept[size_t(k)].Note.Failed(
        name, PXText("upxpicture.spicfail", "Bild nicht lesbar: %1", "Picture cannot be read: %1")
                  .arg(name));
}

void TPXPicture::CheckHeaders()
{
    // A file set anew, or a count that grew: a header that cannot be read is
    // told now, even for a picture not on show.
    for (int32_t k = 1; k <= FModel.PicQty(); ++k) {
        if (FKept[size_t(k)].Stamp == FModel.PicStamp(k))
            continue;
        Forget(k, FModel.PicStamp(k));
        if (!FModel.PicFile(k).isEmpty() && !FModel.Header(k).Ok()) {
            FKept[size_t(k)].Failed = true;
            Failed(k);
        }
    }
}

void TPXPicture::Refresh()
{
    // Pictures beyond the count are never drawn again until it grows.
    for (int32_t k = FModel.PicQty() + 1; k <= P::MaxPictures; ++k)
        FKept[size_t(k)].Image = QImage();
    CheckHeaders();
    if (FImagePanel)
        FImagePanel->update();
}

void TPXPicture::KindChanged()
{
    CheckHeaders();
    Layout();
}

void TPXPicture::CaptionChanged()
{
    if (!FCaptionLabel)
        return; // still inside the base's construction
    FCaptionLabel->setText(FModel.CaptionText());
    FCaptionLabel->adjustSize();
    FCaptionLabel->setVisible(!FCaptionLabel->text().isEmpty());
}

void TPXPicture::LookChanged()
{
    if (!FCaptionLabel)
        return;
    ApplyPXFont(*FCaptionLabel, FModel.Font());
    FCaptionLabel->adjustSize();
}

void TPXPicture::Layout()
{
    if (!FImagePanel)
        return;
    const int f = FModel.FrameWidth();
    const QSize panel = FModel.PanelSize();
    FImagePanel->setGeometry(f, f, panel.width(), panel.height());
    FModel.AdjustSize();
    FImagePanel->update();
    FollowSizeRow(*this);
}

TEEListing* TPXPicture::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXPicture::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    // A rebuild keeps the accessors of the first build, and with them the
    // first build's rows; this one then names the same rows.
    const auto fileRows = std::make_shared<TFileRows>();
    fileRows->Listing = listing;
    const auto sizeRow = std::make_shared<QPointer<TEEEIntPaar>>();

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor, PXText("upxpicture.spictitel", "Bildanzeige", "Picture"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<P>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &P::Name, &P::SetName, &P::ShowName, &P::SetShowName);
    TEEEEingangUAuswahl::Create<P>(editor, &P::Source, &P::SetSource, &P::ShowSource,
                                   &P::SetShowSource);
    TEEELinie::Create(editor);
    TEEEAuswahlbox::Create<P>(
        editor, PXText("upxpicture.spicmodus", "Bildmodus", "Picture mode"),
        QStringList{PXText("upxpicture.spicmfit", "Einpassen", "Fit"),
                    PXText("upxpicture.spicmstretch", "Strecken", "Stretch"),
                    PXText("upxpicture.spicmfixedwidth", "Feste Breite", "Fixed width"),
                    PXText("upxpicture.spicmfixedheight", "Feste Höhe", "Fixed height"),
                    PXText("upxpicture.spicmorigsize", "Originalgröße", "Original size")},
        &P::ViewMode, &P::SetViewMode);
    TEEELinie::Create(editor);
    TEEEIntPaar::Create<P>(editor, PXText("upxcontrols.spxpos", "Position", "Position"),
                           "X =", "Y =", &P::Left, &P::SetLeft, &P::Top, &P::SetTop);
    // Reading the size also sets which side may be typed: the other one
    // follows the picture in the fixed modes, neither in the picture's own.
    TEEEIntPaar* size = TEEEIntPaar::Create<P>(
        editor, PXText("upxcontrols.spxsize", "Abmaße", "Size"),
        PXText("upxcontrols.spxwidth", "Breite", "Width"),
        PXText("upxcontrols.spxheight", "Höhe", "Height"),
        [sizeRow](P& p) {
            if (TEEEIntPaar* row = *sizeRow) {
                row->Edit1->setEnabled(p.WidthEditable());
                row->Edit2->setEnabled(p.HeightEditable());
            }
            return p.Width();
        },
        &P::SetWidth, &P::Height, &P::SetHeight);
    if (!editor.Rebuilding)
        *sizeRow = size;
    SizeRow() = size;
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<P>(
        editor, PXText("upxpicture.spicpicqty", "Anzahl Bilder", "Picture Quantity"),
        [fileRows](P& p) {
            fileRows->Show(p.PicQty());
            return p.PicQty();
        },
        [fileRows](P& p, int32_t n) {
            p.SetPicQty(n);
            fileRows->Show(p.PicQty());
            // The field shows the count as clamped.
            fileRows->Listing->Editor().RefreshValues();
        });
    const QString file = PXText("upxpicture.spicfile", "Bilddatei", "Image file");
    for (int k = 1; k <= P::MaxPictures; ++k) {
        TEEEBildDatei* row = TEEEBildDatei::Create<P>(
            editor, file + QStringLiteral(" (=%1)").arg(k),
            [](P& p, int index) { return p.PicFile(index); },
            [](P& p, int index, const QString& name) { p.SetPicFile(index, name); });
        row->Indexed = true;
        row->RowIndex = k;
        // Only file 1 shows until the count row has read a count.
        if (k > 1 && !editor.Rebuilding)
            row->hide();
        fileRows->Rows[size_t(k)] = row;
    }
    TEEELinie::Create(editor);
    TEEERealFeld::Create<P>(
        editor, PXText("upxpicture.spicinitval", "Anfangswert", "Initial value"),
        [](P& p) { return p.InitValue; }, [](P& p, double v) { p.SetInitValue(v); });
    TEEELinie::Create(editor);
    TEEEFont::Create<P>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &P::Font,
                        &P::SetFont);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 220,
        PXText("upxpicture.spicdescr",
               "Bildanzeige für die Formate PNG, BMP und JPG. Es können bis zu 10 Bilder "
               "hinterlegt werden. Jedem Bild ist ein Index zugeordnet über welchen es über den "
               "Eingang angewählt werden kann. Ein Eingangswert von 0 blendet das Instrument "
               "aus, ein Wert von 1 zeigt Bild 1 usw.. Zwischenwerte werden aufgerundet.\n"
               "Das Instrument ist genauso zur statischen Anzeige eines Bildes geeignet. Der "
               "Eingang bleibt in diesem Fall frei.\n",
               "Shows Image with format PNG, BMP and JPG. Up to 10 images can be defined for "
               "each picture-instrument. Each Image has its index for selection of the image "
               "through the input. An input value of 0 hides the instrument, a value of 1 shows "
               "image 1 and so on. Intermediate values are rounded up.\n"
               "The picture instrument can also be used to show static pictures, in this case "
               "just leave the input free.\n"));
    TEEELinie::Create(editor);
}

void TPXPicture::Register()
{
    RegisterPXWidgetKind({"PXPicture",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXPicture(sheet, static_cast<TPictureModel&>(model));
                          },
                          &TPXPicture::BuildListing});
}
