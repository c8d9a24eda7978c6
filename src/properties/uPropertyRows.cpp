/*
 * Builds and refreshes the rows of the property listings. Every Create or Make goes through
 * Obtain: a new row is placed below the listing being built, while a rebuild reuses the next
 * existing row of the same type, so only a fresh row creates its controls, stores its getter and
 * setter and connects them. LoadValues copies values from an object into the controls, and
 * finished edits write back through the setters with the editor's CurrentObject and CurrentIndex,
 * several rows calling ApplyIndex first. The free functions at the top supply the arrow picture
 * and convert fonts between their stored spec and a live QFont with colour.
 */
#include "uPropertyRows.h"

#include "uikit/uLangStrings.h"
#include "uikit/uPicture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcRows, "plexato.properties.rows", QtWarningMsg)

constexpr int RowWidth = 380;
// Place gives each new row RowWidth × RowHeight at editor.NextTop and then advances NextTop by
// RowHeight.
constexpr int RowHeight = 40;
// TEEEIndexTitel keeps at most this many characters of its title; LoadValues then appends the
// current index.
constexpr int IndexTitleLength = 32;
// "=>" needs more than twelve pixels in the panel's ten-point font.
constexpr int SignWidth = 20;

QString ShowCaption()
{
    return PXText("upropertyeditor.seeshow", "Zeigen", "Show");
}
QString InputCaption()
{
    return PXText("upropertyeditor.seeinput", "Eingang", "Input");
}
QString OutputCaption()
{
    return PXText("upropertyeditor.seeoutput", "Ausgang", "Output");
}

// A plain arrow in the ribbon's line style, for when the icon set has none.
QByteArray ArrowSvg(bool right)
{
    // Chevrons in the 24 × 24 view box: the right one has its tip at x 16, the left one at x 8,
    // both spanning y 5 to 19.
    const char* path = right ? "M8 5 L16 12 L8 19" : "M16 5 L8 12 L16 19";
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' "
                      "viewBox='0 0 24 24'><path d='") +
           path +
           "' fill='none' stroke='#3a5f8f' stroke-width='2.5' stroke-linecap='round' "
           "stroke-linejoin='round'/></svg>";
}

} // namespace

// The icon set is tried first; only if it gives an empty picture is the arrow drawn from the
// inline SVG, at the same 24-pixel size.
TPicture EEArrowPicture(bool right)
{
    TPicture icon =
        IconPicture(right ? QStringLiteral("arrow_right") : QStringLiteral("arrow_left"), 24);
    if (icon.IsEmpty())
        icon = TPicture::FromSvg(ArrowSvg(right), QSize(24, 24));
    return icon;
}

// An empty name or "default" leaves the family unset, which SpecFromFont later writes back as
// "default"; a size of zero or less becomes 9 points. Example: Name "default" with Size 0 gives an
// unnamed 9-point font.
TFontAndColor FontFromStored(const TFontSpec& stored)
{
    TFontAndColor f;
    const QString name = QString::fromStdString(stored.Name);
    if (!name.isEmpty() && name != QLatin1String("default"))
        f.Font.setFamily(name);
    f.Font.setPointSize(stored.Size > 0 ? stored.Size : 9);
    f.Font.setBold(stored.Bold);
    f.Font.setItalic(stored.Italic);
    f.Font.setStrikeOut(stored.StrikeOut);
    f.Font.setUnderline(stored.Underline);
    f.Color = stored.Color;
    return f;
}

TFontSpec SpecFromFont(const TFontAndColor& font)
{
    TFontSpec stored;
    // A font whose face was never set is the application's "default" one.
    const bool named = font.Font.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved);
    stored.Name = named ? font.Font.family().toStdString() : std::string("default");
    // pointSize() is -1 for a font sized in pixels; that case is stored as 9 points, the same
    // fallback FontFromStored uses.
    stored.Size = font.Font.pointSize() > 0 ? font.Font.pointSize() : 9;
    stored.Bold = font.Font.bold();
    stored.Italic = font.Font.italic();
    stored.StrikeOut = font.Font.strikeOut();
    stored.Underline = font.Font.underline();
    stored.Color = font.Color;
    return stored;
}

// ---------------------------------------------------------------------------

TEESwatch::TEESwatch(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TEESwatch::SetFill(TColor fill)
{
    FFill = fill;
    update();
}

void TEESwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The platform's "default" font colour has no value of its own: black.
    const QColor fill = FFill == EEDefaultFontColor ? QColor(Qt::black) : ToQColor(FFill);
    p.fillRect(rect(), fill);
    p.setPen(ToQColor(PenColor));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle to the right and
    // below, so the rectangle is shrunk by one to keep the frame inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TEESwatch::mousePressEvent(QMouseEvent* event)
{
    FPressed = event->button() == Qt::LeftButton;
}

void TEESwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button both pressed and released on the swatch; a press dragged off
    // and released outside emits nothing, and FPressed is cleared either way.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    FPressed = false;
    if (click)
        emit clicked();
}

// ---------------------------------------------------------------------------

TEEEintrag::TEEEintrag()
{
    setFrameShape(QFrame::NoFrame);
}

void TEEEintrag::Place(TPropertyEditor& editor)
{
    // FEditor must be set before anything calls Editor(), which every row handler does.
    FEditor = &editor;
    // A row made while no listing is being built is reported as an internal error, and
    // TEEListing::Create(editor) runs before BuildListing is read below.
    if (!editor.BuildListing) {
        editor.Message(QStringLiteral("Internal Error: property row created before its listing"));
        TEEListing::Create(editor);
    }
    TEEListing* listing = editor.BuildListing;
    // Without a Box the row keeps no parent and stays hidden, though it is still positioned, added
    // to Rows and counted in NextTop.
    if (listing->Box)
        setParent(listing->Box->Content());
    // Rows stack downwards. Example: with NextTop 80 the row covers y 80 to 119 and NextTop
    // becomes 120 for the next row.
    setGeometry(0, editor.NextTop, RowWidth, RowHeight);
    listing->Rows.push_back(this);
    editor.NextTop += RowHeight;
    if (listing->Box) {
        listing->Box->FitContent(editor.NextTop);
        show();
    }
}

// Rows without values, such as lines and plain titles, keep this empty default; the value rows
// override it.
void TEEEintrag::LoadValues(QObject*) {}

void TEEEintrag::ReportMismatch(const char* kind)
{
    // The builders create the same row kinds each time; this is a wiring error.
    qCWarning(lcRows) << "rebuild expected a row of kind" << kind;
}

QLabel* TEEEintrag::MakeLabel(int x, int y, int w, int h)
{
    auto* label = new QLabel(this);
    label->setGeometry(x, y, w, h);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLineEdit* TEEEintrag::MakeEdit(int x, int y, int w, int h)
{
    auto* edit = new QLineEdit(this);
    edit->setGeometry(x, y, w, h);
    edit->setTextMargins(0, 0, 0, 0);
    return edit;
}

QCheckBox* TEEEintrag::MakeCheck(int x, int y, int w, int h)
{
    auto* check = new QCheckBox(this);
    check->setGeometry(x, y, w, h);
    return check;
}

TEESwatch* TEEEintrag::MakeSwatch(int x, int y, int w, int h)
{
    auto* swatch = new TEESwatch(this);
    swatch->setGeometry(x, y, w, h);
    return swatch;
}

TRibbonButton* TEEEintrag::MakeArrow()
{
    auto* arrow = new TRibbonButton(this);
    // Every arrow sits at the same place near the row's right end, x 332 to 359 and y 7 to 34.
    arrow->setGeometry(332, 7, 28, 28);
    arrow->SetPicture(EEArrowPicture(true));
    arrow->PicTop = 2;
    return arrow;
}

void TEEEintrag::SetRowColor(TColor color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    setPalette(pal);
    // The palette's Window colour only paints when autoFillBackground is on; without it the row
    // would keep its parent's background.
    setAutoFillBackground(true);
}

void TEEEintrag::OnEdited(QLineEdit* edit, std::function<void()> f)
{
    // The connection context is the row, so the handler goes when the row does. Clearing the
    // modified flag first means a later loss of focus without new typing does not end editing
    // again and call f a second time.
    connect(edit, &QLineEdit::editingFinished, this, [edit, f = std::move(f)] {
        edit->setModified(false);
        f();
    });
}

// ---------------------------------------------------------------------------

TEEETitel* TEEETitel::Create(TPropertyEditor& editor, const QString& title)
{
    // Build runs only for a new row; Title and Caption are set on every call, so a rebuild shows
    // the title passed now.
    auto [row, fresh] = Obtain<TEEETitel>(editor);
    if (fresh)
        row->Build(title);
    row->Title = title;
    row->Caption->setText(title);
    return row;
}

void TEEETitel::Build(const QString& title)
{
    Caption = MakeLabel(10, 10, 200, 20);
    QFont f = Caption->font();
    f.setBold(true);
    Caption->setFont(f);
    Title = title;
}

TEEEIndexTitel* TEEEIndexTitel::Create(TPropertyEditor& editor, const QString& title)
{
    auto [row, fresh] = Obtain<TEEEIndexTitel>(editor);
    if (fresh)
        row->Build(title);
    // The title is cut to IndexTitleLength characters before it is shown. Example: a 40-character
    // title keeps its first 32; with title "Curve " and CurrentIndex 3, LoadValues shows "Curve
    // 3".
    row->Title = title.left(IndexTitleLength);
    row->Caption->setText(row->Title);
    return row;
}

void TEEEIndexTitel::LoadValues(QObject*)
{
    Caption->setText(Title + QString::number(Editor().CurrentIndex));
}

TEEELinie* TEEELinie::Create(TPropertyEditor& editor)
{
    auto [row, fresh] = Obtain<TEEELinie>(editor);
    if (fresh) {
        // The row shrinks to one pixel high, but Place has already advanced NextTop by the full
        // RowHeight, so the next row still starts 40 pixels lower.
        row->resize(row->width(), 1);
        auto* line = new QFrame(row);
        line->setGeometry(10, 0, 350, 1);
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, ToQColor(LineColor));
        line->setPalette(pal);
    }
    return row;
}

TEEEBeschreibung* TEEEBeschreibung::Create(TPropertyEditor& editor, int height, const QString& text)
{
    auto [row, fresh] = Obtain<TEEEBeschreibung>(editor);
    if (fresh) {
        row->Text = new QPlainTextEdit(row);
        // The text's height comes from the caller and is only applied to a fresh row; a rebuild
        // keeps the old height.
        row->Text->setGeometry(6, 10, 360, height);
        row->Text->setReadOnly(true);
        row->Text->setFrameShape(QFrame::NoFrame);
        row->Text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        row->Text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->Text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The text takes the row's colour, so it reads as part of the listing.
        QPalette pal = row->Text->palette();
        pal.setColor(QPalette::Base, row->palette().color(QPalette::Window));
        pal.setColor(QPalette::Disabled, QPalette::Base, row->palette().color(QPalette::Window));
        row->Text->setPalette(pal);
        row->resize(row->width(), height);
        // A disabled row keeps the text from taking focus or input; the Disabled Base colour above
        // keeps it matching the row in that state.
        row->setEnabled(false);
        // NextTop grows by the text height on top of Place's RowHeight. Example: placed at NextTop
        // 80, Place moves it to 120 and this step to 180; FitContent is then called again with
        // that value.
        editor.NextTop += height;
        if (TEEListing* listing = editor.BuildListing; listing && listing->Box)
            listing->Box->FitContent(editor.NextTop);
    }
    // The text is replaced on every call, fresh or reused.
    row->Text->setPlainText(text);
    return row;
}

TEEESubLister* TEEESubLister::Create(TPropertyEditor& editor, const QString& label)
{
    auto [row, fresh] = Obtain<TEEESubLister>(editor);
    if (fresh) {
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->Arrow = row->MakeArrow();
        TEEESubLister* self = row;
        // ApplyIndex(self) runs before the sub-listing is shown; with no SubListing assigned the
        // click does nothing more.
        connect(row->Arrow, &TRibbonButton::clicked, row, [self] {
            self->Editor().ApplyIndex(self);
            if (self->SubListing)
                self->SubListing->Show();
        });
    }
    row->Label->setText(label);
    return row;
}

// ---------------------------------------------------------------------------

TEEEZeichenfeld* TEEEZeichenfeld::Make(TPropertyEditor& editor, const QString& label,
                                       TEEGetter<QString> get, TEESetter<QString> set)
{
    auto [row, fresh] = Obtain<TEEEZeichenfeld>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->Edit = row->MakeEdit(140, 7, 220, 20);
        TEEEZeichenfeld* self = row;
        // When editing ends, ApplyIndex(self) runs before FSet, so the setter gets CurrentObject
        // and CurrentIndex as they stand after that call.
        row->OnEdited(row->Edit, [self] {
            self->Editor().ApplyIndex(self);
            if (self->FSet)
                self->FSet(self->Editor().CurrentObject, self->Editor().CurrentIndex,
                           self->Edit->text());
        });
    }
    row->Label->setText(label);
    return row;
}

void TEEEZeichenfeld::LoadValues(QObject* object)
{
    // ApplyIndex runs before the getter here too, even when FGet is empty.
    Editor().ApplyIndex(this);
    if (FGet)
        Edit->setText(FGet(object, Editor().CurrentIndex));
}

TEEEZeichenUAuswahl* TEEEZeichenUAuswahl::Make(TPropertyEditor& editor, const QString& label,
                                               const QString& checkCaption,
                                               TEEGetter<QString> getText,
                                               TEESetter<QString> setText, TEEGetter<bool> getBool,
                                               TEESetter<bool> setBool)
{
    // MakeAs is shared with the input and output variants, each passing its own row type so that
    // Obtain creates and matches that exact type.
    return MakeAs<TEEEZeichenUAuswahl>(editor, label, checkCaption, std::move(getText),
                                       std::move(setText), std::move(getBool), std::move(setBool));
}

template <class Row>
Row* TEEEZeichenUAuswahl::MakeAs(TPropertyEditor& editor, const QString& label,
                                 const QString& checkCaption, TEEGetter<QString> getText,
                                 TEESetter<QString> setText, TEEGetter<bool> getBool,
                                 TEESetter<bool> setBool)
{
    auto [row, fresh] = Obtain<Row>(editor);
    if (fresh)
        row->Build(std::move(getText), std::move(setText), std::move(getBool), std::move(setBool));
    row->SetTexts(label, checkCaption);
    return row;
}

void TEEEZeichenUAuswahl::Build(TEEGetter<QString> getText, TEESetter<QString> setText,
                                TEEGetter<bool> getBool, TEESetter<bool> setBool)
{
    FGetText = std::move(getText);
    FSetText = std::move(setText);
    FGetBool = std::move(getBool);
    FSetBool = std::move(setBool);
    Label = MakeLabel(10, 10, 130, 20);
    Edit = MakeEdit(140, 7, 150, 20);
    // Wide enough for "Zeigen" in the panel's font; the row ends at 380.
    Check = MakeCheck(300, 9, 80, 20);
    // These handlers call no ApplyIndex; they use CurrentIndex as it stands when the user finishes
    // editing.
    OnEdited(Edit, [this] {
        if (FSetText)
            FSetText(Editor().CurrentObject, Editor().CurrentIndex, Edit->text());
    });
    // clicked is emitted only for user clicks, not for setChecked in LoadValues, so loading values
    // never stores them.
    connect(Check, &QCheckBox::clicked, this, [this](bool on) {
        if (FSetBool)
            FSetBool(Editor().CurrentObject, Editor().CurrentIndex, on);
    });
}

void TEEEZeichenUAuswahl::SetTexts(const QString& label, const QString& checkCaption)
{
    Label->setText(label);
    Check->setText(checkCaption);
}

void TEEEZeichenUAuswahl::LoadValues(QObject* object)
{
    if (FGetText)
        Edit->setText(FGetText(object, Editor().CurrentIndex));
    if (FGetBool)
        Check->setChecked(FGetBool(object, Editor().CurrentIndex));
}

TEEEEingangUAuswahl* TEEEEingangUAuswahl::Make(TPropertyEditor& editor, TEEGetter<QString> getText,
                                               TEESetter<QString> setText, TEEGetter<bool> getBool,
                                               TEESetter<bool> setBool)
{
    auto* row =
        MakeAs<TEEEEingangUAuswahl>(editor, InputCaption(), ShowCaption(), std::move(getText),
                                    std::move(setText), std::move(getBool), std::move(setBool));
    // Sign is null only on a fresh row, so the "=" label and the input colour are added once; the
    // captions come from MakeAs on every call.
    if (!row->Sign) {
        row->Sign = row->MakeLabel(128, 10, 8, 20);
        row->Sign->setText(QStringLiteral("="));
        row->SetRowColor(InputColor);
    }
    return row;
}

TEEEAusgangUAuswahl* TEEEAusgangUAuswahl::Make(TPropertyEditor& editor, TEEGetter<QString> getText,
                                               TEESetter<QString> setText, TEEGetter<bool> getBool,
                                               TEESetter<bool> setBool)
{
    auto* row =
        MakeAs<TEEEAusgangUAuswahl>(editor, OutputCaption(), ShowCaption(), std::move(getText),
                                    std::move(setText), std::move(getBool), std::move(setBool));
    if (!row->Sign) {
        // The output sign is wider and starts further left: 118 + 20 ends at 138, before the edit
        // at 140, where the input's "=" spans 128 to 136.
        row->Sign = row->MakeLabel(118, 10, SignWidth, 20);
        row->Sign->setText(QStringLiteral("=>"));
        row->SetRowColor(OutputColor);
    }
    return row;
}

TEEEEingang* TEEEEingang::Make(TPropertyEditor& editor, TEEGetter<QString> get,
                               TEESetter<QString> set)
{
    auto [row, fresh] = Obtain<TEEEEingang>(editor);
    if (fresh)
        row->Build(std::move(get), std::move(set));
    row->Label->setText(InputCaption());
    return row;
}

void TEEEEingang::Build(TEEGetter<QString> get, TEESetter<QString> set)
{
    FGet = std::move(get);
    FSet = std::move(set);
    Label = MakeLabel(10, 10, 130, 20);
    Sign = MakeLabel(128, 10, 8, 20);
    Sign->setText(QStringLiteral("="));
    Edit = MakeEdit(140, 7, 220, 20);
    SetRowColor(InputColor);
    OnEdited(Edit, [this] {
        if (FSet)
            FSet(Editor().CurrentObject, Editor().CurrentIndex, Edit->text());
    });
}

void TEEEEingang::LoadValues(QObject* object)
{
    if (FGet)
        Edit->setText(FGet(object, Editor().CurrentIndex));
}

TEEEAusgang* TEEEAusgang::Make(TPropertyEditor& editor, TEEGetter<QString> get,
                               TEESetter<QString> set)
{
    auto [row, fresh] = Obtain<TEEEAusgang>(editor);
    if (fresh) {
        row->Build(std::move(get), std::move(set));
        // TEEEAusgang reuses TEEEEingang's Build and then, on a fresh row only, moves and widens
        // the sign, changes it to "=>" and recolours the row.
        row->Sign->setGeometry(118, 10, SignWidth, 20);
        row->Sign->setText(QStringLiteral("=>"));
        row->SetRowColor(OutputColor);
    }
    row->Label->setText(OutputCaption());
    return row;
}

// ---------------------------------------------------------------------------

TEEEEingColSub* TEEEEingColSub::Make(TPropertyEditor& editor, const QString& label,
                                     TEEGetter<QString> getFormula, TEESetter<QString> setFormula,
                                     TEEGetter<TColor> getColor, TEESetter<TColor> setColor)
{
    auto [row, fresh] = Obtain<TEEEEingColSub>(editor);
    if (fresh) {
        row->FGetFormula = std::move(getFormula);
        row->FSetFormula = std::move(setFormula);
        row->FGetColor = std::move(getColor);
        row->FSetColor = std::move(setColor);
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->Sign = row->MakeLabel(128, 10, 8, 20);
        row->Sign->setText(QStringLiteral("="));
        // The edit is narrowed to 151 pixels to leave room for the swatch at x 290 and the arrow
        // at x 332.
        row->Edit = row->MakeEdit(140, 7, 151, 20);
        row->Swatch = row->MakeSwatch(290, 7, 37, 28);
        row->Arrow = row->MakeArrow();
        row->SetRowColor(InputColor);
        TEEEEingColSub* self = row;
        row->OnEdited(row->Edit, [self] {
            self->Editor().ApplyIndex(self);
            if (self->FSetFormula)
                self->FSetFormula(self->Editor().CurrentObject, self->Editor().CurrentIndex,
                                  self->Edit->text());
        });
        // Clicking the swatch opens the colour dialog; the arrow applies the row's index and shows
        // SubListing when one is assigned.
        connect(row->Swatch, &TEESwatch::clicked, row, [self] { self->PickColor(); });
        connect(row->Arrow, &TRibbonButton::clicked, row, [self] {
            self->Editor().ApplyIndex(self);
            if (self->SubListing)
                self->SubListing->Show();
        });
    }
    row->Label->setText(label);
    return row;
}

void TEEEEingColSub::LoadValues(QObject* object)
{
    Editor().ApplyIndex(this);
    if (FGetFormula)
        Edit->setText(FGetFormula(object, Editor().CurrentIndex));
    if (FGetColor)
        Swatch->SetFill(FGetColor(object, Editor().CurrentIndex));
}

void TEEEEingColSub::PickColor()
{
    Editor().ApplyIndex(this);
    // The dialog is made on the first pick, owned by the row, and reused afterwards.
    if (!FDialog)
        FDialog = new QColorDialog(this);
    // It opens on the swatch's fill; unless Editor().Confirm returns true, neither the swatch nor
    // the object changes.
    FDialog->setCurrentColor(ToQColor(Swatch->Fill()));
    if (!Editor().Confirm(*FDialog))
        return;
    // The chosen colour updates the swatch at once, then goes to FSetColor with the current object
    // and index.
    const TColor c = FromQColor(FDialog->currentColor());
    Swatch->SetFill(c);
    if (FSetColor)
        FSetColor(Editor().CurrentObject, Editor().CurrentIndex, c);
}

// ---------------------------------------------------------------------------

TEEEAuswahlFeld* TEEEAuswahlFeld::Make(TPropertyEditor& editor, const QString& label,
                                       const QString& checkCaption, TEEGetter<bool> get,
                                       TEESetter<bool> set)
{
    auto [row, fresh] = Obtain<TEEEAuswahlFeld>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->Check = row->MakeCheck(145, 9, 60, 20);
        TEEEAuswahlFeld* self = row;
        // EditDone is virtual, so the click goes through any override.
        connect(row->Check, &QCheckBox::clicked, row, [self] { self->EditDone(self->Check); });
    }
    row->Label->setText(label);
    row->Check->setText(checkCaption);
    // 60 pixels at least; a longer caption ("csv-kompatibel") widens the box
    // up to the row's right margin rather than being cut.
    row->Check->resize(std::clamp(row->Check->sizeHint().width(), 60, RowWidth - 145 - 10),
                       row->Check->height());
    return row;
}

void TEEEAuswahlFeld::LoadValues(QObject* object)
{
    if (FGet)
        Check->setChecked(FGet(object, Editor().CurrentIndex));
}

void TEEEAuswahlFeld::EditDone(QWidget*)
{
    // Stores the box's current checked state through FSet with the editor's current object and
    // index.
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, Check->isChecked());
}

TEEEAuswahlbox* TEEEAuswahlbox::Make(TPropertyEditor& editor, const QString& label,
                                     const QStringList& items, TEEGetter<int32_t> get,
                                     TEESetter<int32_t> set)
{
    auto [row, fresh] = Obtain<TEEEAuswahlbox>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->Box = new QComboBox(row);
        row->Box->setGeometry(140, 6, 220, 28);
        row->Box->setEditable(false);
        row->Box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        TEEEAuswahlbox* self = row;
        // Only the user's choice stores; LoadValues selects without storing.
        connect(row->Box, &QComboBox::activated, row, [self](int index) {
            self->Editor().ApplyIndex(self);
            if (self->FSet)
                self->FSet(self->Editor().CurrentObject, self->Editor().CurrentIndex, index);
        });
    }
    row->Label->setText(label);
    row->SetItems(items);
    return row;
}

void TEEEAuswahlbox::SetItems(const QStringList& items)
{
    // clear() resets the selection, so it is read first and restored when still in range. Example:
    // selection 4 with three new items becomes -1, showing nothing; a fresh box starts at -1 and
    // stays there.
    const int selected = Box->currentIndex();
    Box->clear();
    Box->addItems(items);
    Box->setCurrentIndex(selected < Box->count() ? selected : -1);
}

void TEEEAuswahlbox::LoadValues(QObject* object)
{
    Editor().ApplyIndex(this);
    if (!FGet)
        return;
    const int32_t index = FGet(object, Editor().CurrentIndex);
    // Values outside 0 to count − 1 select nothing rather than an arbitrary item. Example: 5 with
    // three items leaves the box empty; setCurrentIndex does not emit activated, so nothing is
    // stored.
    Box->setCurrentIndex(index >= 0 && index < Box->count() ? index : -1);
}
