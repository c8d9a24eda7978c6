/*
 * Builds the file recorder's edit-mode box: a recorder icon, a caption line and a file-name line,
 * plus a warning label over the right end of the caption line that counts lost values. Every
 * constructor ends in Build, which creates the labels, calls the base's Start and then
 * KindChanged, so the file name, its alignment, the failure look and the lost count are all set
 * once at construction. The overridden base hooks (Refresh, CaptionChanged, KindChanged, Layout)
 * each return early until Build has created the labels they use. The property listing is static:
 * it is built once per property panel and kept there under the kind name, and Register hands it to
 * the kind registry together with a view maker.
 */
#include "uPXFileRec.h"

#include "uPXBoxLines.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace {

using R = TFileRecModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXFileRec";

// The recorder icon: a tape with two reels and a red record dot, 24 x 20.
const QPixmap& RecorderPicture()
{
    // Painted once, on first use, and shared by every recorder. Because it is a function-local
    // static, the pixmap is only created when the first box is built, after the application object
    // exists, as QPixmap requires.
    static const QPixmap picture = [] {
        QPixmap pixmap(24, 20);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
        p.setBrush(QColor(0xF4, 0xF4, 0xF4));
        p.drawRoundedRect(QRectF(2.5, 3.5, 19, 13), 2, 2);
        p.setBrush(QColor(0x50, 0x50, 0x50));
        p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
        p.drawEllipse(QPointF(16, 9), 2.6, 2.6);
        p.drawLine(QPointF(8, 11.6), QPointF(16, 11.6));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.drawEllipse(QPointF(12, 14.5), 1.8, 1.8);
        return pixmap;
    }();
    return picture;
}

} // namespace

// ---------------------------------------------------------------------------

TPXFileRec::TPXFileRec(QWidget* owner) : TPXFileRec(owner, std::make_unique<TFileRecModel>()) {}

// Takes over a new model. The base receives it as its own model, so it joins the owner's sheet
// model or stays with the widget. FModel is then bound to the model the base now holds, because
// after release the local pointer no longer owns anything. The base is constructed first, so
// TPXElement::Model() is valid here.
TPXFileRec::TPXFileRec(QWidget* owner, std::unique_ptr<TFileRecModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TFileRecModel&>(TPXElement::Model()))
{
    Build();
}

// The view of an existing model, used by the registry's view maker. The model stays where it
// lives, and FModel refers to it directly.
TPXFileRec::TPXFileRec(QWidget* owner, TFileRecModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXFileRec::Build()
{
    FIcon = new QLabel(this);
    FIcon->setPixmap(RecorderPicture());
    // Mouse events on the icon go to the instrument widget beneath it.
    FIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    FNameLabel = MakeBoxLine(this);
    FFileLabel = MakeBoxLine(this);
    // The tool tip (the full path or the failure) needs the mouse.
    FFileLabel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Values that were not recorded, at the end of the caption line.
    FLostLabel = MakeBoxWarning(this);
    // Start comes only after all labels exist. KindChanged then fills the file line and, through
    // Refresh, sets the failure look, the tool tip and the lost count.
    Start();
    KindChanged();
}

void TPXFileRec::Refresh()
{
    if (!FLostLabel)
        return; // still inside the base's construction
    const QString failure = FModel.FileError();
    const bool failed = !failure.isEmpty();
    // The style sheet is set only when the failed state flips, not on every refresh. FShowsFailure
    // holds the state last applied and starts false, which matches a label with no style sheet.
    if (failed != FShowsFailure)
        FFileLabel->setStyleSheet(failed ? BoxFailureStyle() : QString());
    FShowsFailure = failed;
    // The tool tip gives the failure reason while there is one, and otherwise the model's full
    // path.
    FFileLabel->setToolTip(failed ? failure : FModel.FilePath());
    const uint64_t lost = FModel.LostValues();
    ShowBoxWarning(
        *FLostLabel, lost,
        PXText("upxfilerec.sreclostcount", "%1 Werte nicht aufgezeichnet", "%1 values not recorded")
            .arg(lost));
    // Re-placed on every refresh, since ShowBoxWarning has just set the warning's text.
    PlaceLostLabel();
}

void TPXFileRec::CaptionChanged()
{
    if (!FNameLabel)
        return;
    FNameLabel->setText(FModel.Caption());
    Layout();
}

void TPXFileRec::KindChanged()
{
    if (!FFileLabel)
        return;
    // A new file name also re-decides the alignment and refreshes the failure state and the tool
    // tip.
    FFileLabel->setText(FModel.FileName());
    AlignFileLabel();
    Refresh();
}

void TPXFileRec::AlignFileLabel()
{
    // The end of a long path is the part that tells files apart.
    const int room = width() - 3;
    // The room is the file label's own width, as Layout sets it. Example: a 150-pixel box gives
    // room 147. A 210-pixel name is right-aligned, so its end shows and its start is clipped,
    // while a 90-pixel name stays left-aligned.
    const int needed = QFontMetrics(FFileLabel->font()).horizontalAdvance(FModel.FileName());
    FFileLabel->setAlignment((needed > room ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TPXFileRec::Layout()
{
    if (!FNameLabel)
        return;
    // w is clamped at zero, so a box narrower than three pixels gives no negative width. The icon
    // fills the first 24 pixels of the caption line, the name starts at x 28, and the file line
    // starts at x 3 on the second line (y 20).
    const int w = std::max(width() - 3, 0);
    FIcon->setGeometry(0, 0, 24, LineHeight);
    FNameLabel->setGeometry(28, 0, w, LineHeight);
    FFileLabel->setGeometry(3, LineHeight, w, LineHeight);
    PlaceLostLabel();
    // Alignment is decided again after every resize, because the room depends on the width.
    AlignFileLabel();
}

void TPXFileRec::PlaceLostLabel()
{
    // The warning area lies on the caption line, from x 28 to five pixels short of the right edge.
    // Example: a 120-pixel box gives a rectangle 87 pixels wide, spanning 28 to 115.
    PlaceBoxWarning(*FLostLabel, QRect(28, 0, std::max(width() - 33, 0), LineHeight));
}

TEEListing* TPXFileRec::GetListing(TPropertyEditor& editor)
{
    // Built on the first request per panel and reused afterwards. When StartListing yields no
    // listing, nothing is built and the second lookup returns null.
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXFileRec::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;
    // Each PXText call takes a key, the German text and the English text. The listing is built in
    // the current language and rebuilt on a language change.
    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    const QString record = PXText("upxfilerec.srecaufzeich", "Aufzeichnen", "Record");
    TEEETitel::Create(editor, PXText("upxfilerec.srectitel", "Dateirekorder", "File Recorder"));
    TEEELinie::Create(editor);
    // Rows appear in creation order: name and formula (each with a show switch), position and
    // size, the file picker, the two recording options, the csv option and the description.
    TEEEZeichenUAuswahl::Create<R>(editor, PXText("upxfilerec.srecdenom", "Name", "Name"), show,
                                   &R::Name, &R::SetName, &R::ShowName, &R::SetShowName);
    TEEEEingangUAuswahl::Create<R>(editor, &R::Source, &R::SetSource, &R::ShowSource,
                                   &R::SetShowSource);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEDateiauswahl::Create<R>(editor, PXText("upxfilerec.srecfilename", "Dateiname", "Filename"),
                                &R::FileName, &R::SetFileName);
    TEEELinie::Create(editor);
    // Numbering and time stamp share the same side text, "Record".
    TEEEAuswahlFeld::Create<R>(editor,
                               PXText("upxfilerec.srecnummerier", "Nummerierung", "Enumeration"),
                               record, &R::Numbering, &R::SetNumbering);
    TEEEAuswahlFeld::Create<R>(editor,
                               PXText("upxfilerec.sreczeitstemp", "Zeitstempel", "Time stamp"),
                               record, &R::TimeStamp, &R::SetTimeStamp);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<R>(editor,
                               PXText("upxfilerec.srecfiletype", "Dateiformat", "File format"),
                               PXText("upxfilerec.sreccsv", "csv-kompatibel", "csv compatible"),
                               &R::CsvFile, &R::SetCsvFile);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 220,
        PXText("upxfilerec.srecdescr",
               "Schreibt eingehende numerische Werte in Datei. Optional können die Werte "
               "durchnummeriert werden und/oder mit einem Zeitstempel (in Sekunden) versehen "
               "werden. Nach dem Öffnen des Projekts und nach \"Werte zurücksetzen\" wird die "
               "Datei überschrieben. Ansonsten werden bei mehrmaligem Verbinden die Werte "
               "jeweils angehängt.\n"
               "Die Option \"csv-kompatibel\" ermöglicht eine Spaltentrennung beim Öffnen der "
               "Datei mit Tabellenkalkulationen.\n",
               "Writes incoming numeric values into file. Optionally the values can be "
               "enumerated and/or a time stamp may be added. After opening the project or "
               "pressing \"Reset values\" in run mode the file will be replaced. Otherwise for "
               "several connection cycles the incoming values are just added to the file.\n"
               "The option \"csv-compatibility\" allows column splitting when opened with a "
               "spread sheet software\n"));
    TEEELinie::Create(editor);
}

void TPXFileRec::Register()
{
    RegisterPXWidgetKind({"PXFileRec",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              // The cast assumes the registry calls this maker only for models
                              // under the "PXFileRec" class tag, which are TFileRecModel.
                              return new TPXFileRec(sheet, static_cast<TFileRecModel&>(model));
                          },
                          &TPXFileRec::BuildListing});
}
