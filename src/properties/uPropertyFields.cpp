// The number, colour, font and file rows of the property listings.

#include "uPropertyRows.h"

#include "uPropertyForm.h"

#include "persistence/uFileHandling.h"
#include "protocol/uConvert.h"
#include "uikit/uLangStrings.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>

namespace {

// A number field's text and back, for the integer and the real rows.
QString FieldText(int32_t value)
{
    // The integer's decimal text, for the number fields.
    return QString::number(value);
}

QString FieldText(double value)
{
    // Real numbers go through the program's own FloatToText rather than Qt's formatting.
    return QString::fromStdString(FloatToText(value));
}

// The parse result decides whether a value is stored; the field's text is converted as a standard
// string.
bool FromField(const QLineEdit* edit, int32_t& value)
{
    return ParseIntText(edit->text().toStdString(), value);
}

bool FromField(const QLineEdit* edit, double& value)
{
    return ParseFloatText(edit->text().toStdString(), value);
}

// A row without a getter leaves its field's text as it was.
template <class V> void ShowIn(QLineEdit* edit, const TEEGetter<V>& get, QObject* object, int index)
{
    if (get)
        edit->setText(FieldText(get(object, index)));
}

// Hands the field's number to the setter for `object`; false when the text is
// no number.
template <class V>
bool StoreFrom(const QLineEdit* edit, const TEESetter<V>& set, QObject* object, int index)
{
    // Value-initialised, so the parser starts from zero. A missing setter still counts as success,
    // so the caller reloads the field.
    V value{};
    if (!FromField(edit, value))
        return false;
    if (set)
        set(object, index, value);
    return true;
}

QString ColorText(TColor c)
{
    // The colour's integer value written as hex text by IntToHexText, and read back from the field
    // by Typed.
    return QString::fromStdString(IntToHexText(int32_t(c)));
}

QString FontFace(const QFont& font)
{
    return font.family();
}

} // namespace

// ---------------------------------------------------------------------------

void TEEEPaarFeld::EditDone(QWidget*) {}

// Both fields report to EditDone with the field that finished. The base EditDone does nothing; the
// integer and real pairs override it.
void TEEEPaarFeld::Build()
{
    Label = MakeLabel(10, 10, 130, 20);
    Caption1 = MakeLabel(145, 10, 50, 20);
    Edit1 = MakeEdit(195, 7, 50, 20);
    Caption2 = MakeLabel(260, 10, 50, 20);
    Edit2 = MakeEdit(310, 7, 50, 20);
    OnEdited(Edit1, [this] { EditDone(Edit1); });
    OnEdited(Edit2, [this] { EditDone(Edit2); });
}

void TEEEPaarFeld::SetTexts(const QString& label, const QString& caption1, const QString& caption2)
{
    Label->setText(label);
    Caption1->setText(caption1);
    Caption2->setText(caption2);
}

TEEEIntPaar* TEEEIntPaar::Make(TPropertyEditor& editor, const QString& label,
                               const QString& caption1, const QString& caption2,
                               TEEGetter<int32_t> get1, TEESetter<int32_t> set1,
                               TEEGetter<int32_t> get2, TEESetter<int32_t> set2)
{
    // Obtain returns the row and whether it was new. Accessors and widgets are set only on a new
    // row; a rebuild changes just the texts, and its accessors are dropped.
    auto [row, fresh] = Obtain<TEEEIntPaar>(editor);
    if (fresh) {
        row->FGet1 = std::move(get1);
        row->FSet1 = std::move(set1);
        row->FGet2 = std::move(get2);
        row->FSet2 = std::move(set2);
        row->Build();
    }
    row->SetTexts(label, caption1, caption2);
    return row;
}

void TEEEIntPaar::LoadValues(QObject* object)
{
    ShowIn(Edit1, FGet1, object, Editor().CurrentIndex);
    ShowIn(Edit2, FGet2, object, Editor().CurrentIndex);
}

void TEEEIntPaar::EditDone(QWidget* control)
{
    // Only the field that finished is stored. Text that is not a number stays in that field, and
    // nothing is reloaded.
    StoreFrom(control == Edit1 ? Edit1 : Edit2, control == Edit1 ? FSet1 : FSet2,
              Editor().CurrentObject, Editor().CurrentIndex);
}

TEEERealPaar* TEEERealPaar::Make(TPropertyEditor& editor, const QString& label,
                                 const QString& caption1, const QString& caption2,
                                 TEEGetter<double> get1, TEESetter<double> set1,
                                 TEEGetter<double> get2, TEESetter<double> set2)
{
    auto [row, fresh] = Obtain<TEEERealPaar>(editor);
    if (fresh) {
        row->FGet1 = std::move(get1);
        row->FSet1 = std::move(set1);
        row->FGet2 = std::move(get2);
        row->FSet2 = std::move(set2);
        row->Build();
    }
    row->SetTexts(label, caption1, caption2);
    return row;
}

void TEEERealPaar::LoadValues(QObject* object)
{
    ShowIn(Edit1, FGet1, object, Editor().CurrentIndex);
    ShowIn(Edit2, FGet2, object, Editor().CurrentIndex);
}

void TEEERealPaar::EditDone(QWidget* control)
{
    // The pair is reloaded even when parsing fails. Invalid text is thus replaced by the object's
    // value, and valid text by what the setter kept.
    StoreFrom(control == Edit1 ? Edit1 : Edit2, control == Edit1 ? FSet1 : FSet2,
              Editor().CurrentObject, Editor().CurrentIndex);
    LoadValues(Editor().CurrentObject);
}

// ---------------------------------------------------------------------------

void TEEEEinfachFeld::EditDone(QWidget*) {}

// The single number field; the integer and real rows below override EditDone.
void TEEEEinfachFeld::Build()
{
    Label = MakeLabel(10, 10, 130, 20);
    Edit = MakeEdit(140, 7, 90, 20);
    OnEdited(Edit, [this] { EditDone(Edit); });
}

TEEEIntFeld* TEEEIntFeld::Make(TPropertyEditor& editor, const QString& label,
                               TEEGetter<int32_t> get, TEESetter<int32_t> set)
{
    auto [row, fresh] = Obtain<TEEEIntFeld>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Build();
    }
    row->Label->setText(label);
    return row;
}

void TEEEIntFeld::LoadValues(QObject* object)
{
    ShowIn(Edit, FGet, object, Editor().CurrentIndex);
}

void TEEEIntFeld::EditDone(QWidget*)
{
    // The field is reloaded only after a stored number. Invalid text stays until the next
    // LoadValues.
    if (StoreFrom(Edit, FSet, Editor().CurrentObject, Editor().CurrentIndex))
        LoadValues(Editor().CurrentObject);
}

TEEERealFeld* TEEERealFeld::Make(TPropertyEditor& editor, const QString& label,
                                 TEEGetter<double> get, TEESetter<double> set)
{
    auto [row, fresh] = Obtain<TEEERealFeld>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Build();
    }
    row->Label->setText(label);
    return row;
}

void TEEERealFeld::LoadValues(QObject* object)
{
    ShowIn(Edit, FGet, object, Editor().CurrentIndex);
}

void TEEERealFeld::EditDone(QWidget*)
{
    if (StoreFrom(Edit, FSet, Editor().CurrentObject, Editor().CurrentIndex))
        LoadValues(Editor().CurrentObject);
}

// ---------------------------------------------------------------------------

void TEEEDoppelFeld::EditDone(QWidget*) {}

void TEEEDoppelFeld::Build()
{
    Label1 = MakeLabel(10, 10, 130, 20);
    Edit1 = MakeEdit(140, 7, 50, 20);
    Label2 = MakeLabel(200, 10, 310, 20);
    Edit2 = MakeEdit(310, 7, 50, 20);
    OnEdited(Edit1, [this] { EditDone(Edit1); });
    OnEdited(Edit2, [this] { EditDone(Edit2); });
}

void TEEEDoppelFeld::SetTexts(const QString& label1, const QString& label2)
{
    Label1->setText(label1);
    Label2->setText(label2);
}

TEEEIntDoppel* TEEEIntDoppel::Make(TPropertyEditor& editor, const QString& label1,
                                   const QString& label2, TEEGetter<int32_t> get1,
                                   TEESetter<int32_t> set1, TEEGetter<int32_t> get2,
                                   TEESetter<int32_t> set2)
{
    auto [row, fresh] = Obtain<TEEEIntDoppel>(editor);
    if (fresh) {
        row->FGet1 = std::move(get1);
        row->FSet1 = std::move(set1);
        row->FGet2 = std::move(get2);
        row->FSet2 = std::move(set2);
        row->Build();
    }
    row->SetTexts(label1, label2);
    return row;
}

void TEEEIntDoppel::LoadValues(QObject* object)
{
    ShowIn(Edit1, FGet1, object, Editor().CurrentIndex);
    ShowIn(Edit2, FGet2, object, Editor().CurrentIndex);
}

// Both fields are stored whichever one finished, each on its own; invalid text in one does not
// keep the other from being stored.
void TEEEIntDoppel::EditDone(QWidget*)
{
    StoreFrom(Edit1, FSet1, Editor().CurrentObject, Editor().CurrentIndex);
    StoreFrom(Edit2, FSet2, Editor().CurrentObject, Editor().CurrentIndex);
}

TEEERealDoppel* TEEERealDoppel::Make(TPropertyEditor& editor, const QString& label1,
                                     const QString& label2, TEEGetter<double> get1,
                                     TEESetter<double> set1, TEEGetter<double> get2,
                                     TEESetter<double> set2)
{
    auto [row, fresh] = Obtain<TEEERealDoppel>(editor);
    if (fresh) {
        row->FGet1 = std::move(get1);
        row->FSet1 = std::move(set1);
        row->FGet2 = std::move(get2);
        row->FSet2 = std::move(set2);
        row->Build();
    }
    row->SetTexts(label1, label2);
    return row;
}

void TEEERealDoppel::LoadValues(QObject* object)
{
    ShowIn(Edit1, FGet1, object, Editor().CurrentIndex);
    ShowIn(Edit2, FGet2, object, Editor().CurrentIndex);
}

void TEEERealDoppel::EditDone(QWidget*)
{
    StoreFrom(Edit1, FSet1, Editor().CurrentObject, Editor().CurrentIndex);
    StoreFrom(Edit2, FSet2, Editor().CurrentObject, Editor().CurrentIndex);
}

// ---------------------------------------------------------------------------

TEEEFarbe* TEEEFarbe::Make(TPropertyEditor& editor, const QString& label, TEEGetter<TColor> get,
                           TEESetter<TColor> set)
{
    // The colour row builds its widgets here rather than in a Build. The lambdas capture the row
    // pointer, and the row is the connection context, so they die with it.
    auto [row, fresh] = Obtain<TEEEFarbe>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->Edit = row->MakeEdit(140, 7, 90, 20);
        row->Swatch = row->MakeSwatch(235, 7, 92, 28);
        row->Arrow = row->MakeArrow();
        TEEEFarbe* self = row;
        row->OnEdited(row->Edit, [self] { self->Typed(); });
        connect(row->Swatch, &TEESwatch::clicked, row, [self] { self->PickColor(); });
        connect(row->Arrow, &TRibbonButton::clicked, row, [self] { self->PickColor(); });
    }
    row->Label->setText(label);
    return row;
}

void TEEEFarbe::LoadValues(QObject* object)
{
    // An indexed colour row sets CurrentIndex to its own number before reading, so the getter gets
    // that entry.
    Editor().ApplyIndex(this);
    if (!FGet)
        return;
    const TColor c = FGet(object, Editor().CurrentIndex);
    Edit->setText(ColorText(c));
    Swatch->SetFill(c);
    // The shown colour is also where the colour dialog will start.
    DialogColor = c;
}

void TEEEFarbe::Typed()
{
    Editor().ApplyIndex(this);
    int32_t value = 0;
    // Text that is not a number changes neither swatch nor object; the field keeps the typed text.
    if (!ParseIntTextStd(Edit->text().toStdString(), value))
        return;
    const TColor c = TColor(value);
    Swatch->SetFill(c);
    DialogColor = c;
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, c);
}

void TEEEFarbe::PickColor()
{
    // The dialog is made once, as a child of the row, and reused on later picks.
    if (!FDialog)
        FDialog = new QColorDialog(this);
    FDialog->setCurrentColor(ToQColor(DialogColor));
    // Cancelling leaves the field, the swatch and the object as they were.
    if (!Editor().Confirm(*FDialog))
        return;
    // The row's index is applied again before the setter runs, since CurrentIndex may have changed
    // while the dialog was open.
    Editor().ApplyIndex(this);
    const TColor c = FromQColor(FDialog->currentColor());
    DialogColor = c;
    Swatch->SetFill(c);
    Edit->setText(ColorText(c));
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, c);
}

// ---------------------------------------------------------------------------

TEEEFont* TEEEFont::Make(TPropertyEditor& editor, const QString& label,
                         TEEGetter<TFontAndColor> get, TEESetter<TFontAndColor> set)
{
    auto [row, fresh] = Obtain<TEEEFont>(editor);
    if (fresh) {
        row->FGet = std::move(get);
        row->FSet = std::move(set);
        row->Label = row->MakeLabel(10, 10, 130, 20);
        row->FaceEdit = row->MakeEdit(140, 7, 90, 20);
        row->SizeEdit = row->MakeEdit(235, 7, 35, 20);
        row->Swatch = row->MakeSwatch(275, 7, 52, 28);
        row->Arrow = row->MakeArrow();
        TEEEFont* self = row;
        row->OnEdited(row->FaceEdit, [self] { self->Typed(); });
        row->OnEdited(row->SizeEdit, [self] { self->Typed(); });
        connect(row->Arrow, &TRibbonButton::clicked, row, [self] { self->PickFont(); });
        connect(row->Swatch, &TEESwatch::clicked, row, [self] { self->PickColor(); });
    }
    row->Label->setText(label);
    return row;
}

void TEEEFont::LoadValues(QObject* object)
{
    if (!FGet)
        return;
    const TFontAndColor f = FGet(object, Editor().CurrentIndex);
    // The face shown is remembered, so Typed can tell a face the user typed from the one loaded.
    FShownFace = FontFace(f.Font);
    FaceEdit->setText(FShownFace);
    SizeEdit->setText(QString::number(f.Font.pointSize()));
    Swatch->SetFill(f.Color);
    DialogFont = f;
}

void TEEEFont::Typed()
{
    int32_t size = 0;
    // A size below 1 becomes 9. Text "0" converts and gives point size 9; text "abc" does not
    // convert, and the field is reset to the current point size.
    const bool converted = ParseIntText(SizeEdit->text().toStdString(), size);
    if (size < 1)
        size = 9;
    // The face field shows what a "default" face stands for; only a face the
    // user typed replaces it, so that a new size keeps "default".
    if (FaceEdit->text() != FShownFace) {
        DialogFont.Font.setFamily(FaceEdit->text());
        FShownFace = FaceEdit->text();
    }
    if (converted)
        DialogFont.Font.setPointSize(size);
    else
        SizeEdit->setText(QString::number(DialogFont.Font.pointSize()));
    // The setter gets the whole font and colour, whichever field changed.
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, DialogFont);
}

void TEEEFont::PickFont()
{
    if (!FFontDialog)
        FFontDialog = new QFontDialog(this);
    FFontDialog->setCurrentFont(DialogFont.Font);
    if (!Editor().Confirm(*FFontDialog))
        return;
    DialogFont.Font = FFontDialog->currentFont();
    // A font without a family is stored with the face "default".
    if (DialogFont.Font.family().isEmpty())
        DialogFont.Font.setFamily(QStringLiteral("default"));
    Swatch->SetFill(DialogFont.Color);
    FaceEdit->setText(FontFace(DialogFont.Font));
    SizeEdit->setText(QString::number(DialogFont.Font.pointSize()));
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, DialogFont);
}

void TEEEFont::PickColor()
{
    if (!FColorDialog)
        FColorDialog = new QColorDialog(this);
    // The default font colour opens the dialog at black; any other colour opens at itself.
    FColorDialog->setCurrentColor(
        DialogFont.Color == EEDefaultFontColor ? QColor(Qt::black) : ToQColor(DialogFont.Color));
    if (!Editor().Confirm(*FColorDialog))
        return;
    DialogFont.Color = FromQColor(FColorDialog->currentColor());
    Swatch->SetFill(DialogFont.Color);
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, DialogFont);
}

// ---------------------------------------------------------------------------

TEEEDateiauswahl* TEEEDateiauswahl::Make(TPropertyEditor& editor, const QString& label,
                                         TEEGetter<QString> get, TEESetter<QString> set)
{
    auto [row, fresh] = Obtain<TEEEDateiauswahl>(editor);
    // Accessors are bound only on a new row. The title is renewed on each Make, so a rebuild after
    // a language change also renames an existing dialog.
    if (fresh)
        row->Build(std::move(get), std::move(set));
    row->Label->setText(label);
    if (row->FDialog)
        row->FDialog->setWindowTitle(
            PXText("upropertyeditor.seefilename", "Dateiname", "Filename"));
    return row;
}

void TEEEDateiauswahl::Build(TEEGetter<QString> get, TEESetter<QString> set)
{
    FGet = std::move(get);
    FSet = std::move(set);
    // The start folder is the working directory at the time the row is built.
    FStartDir = QDir::currentPath();
    Label = MakeLabel(10, 10, 130, 20);
    Edit = MakeEdit(140, 7, 187, 20);
    Arrow = MakeArrow();
    // A typed name goes to the setter as typed, without RelativeName.
    OnEdited(Edit, [this] {
        Editor().ApplyIndex(this);
        if (FSet)
            FSet(Editor().CurrentObject, Editor().CurrentIndex, Edit->text());
    });
    connect(Arrow, &TRibbonButton::clicked, this, [this] { Pick(); });
}

QFileDialog* TEEEDateiauswahl::PrepareDialog()
{
    if (!FDialog) {
        // Save mode with any file lets the user name a file that does not yet exist.
        FDialog = new QFileDialog(this);
        FDialog->setAcceptMode(QFileDialog::AcceptSave);
        FDialog->setFileMode(QFileDialog::AnyFile);
        FDialog->setDirectory(FStartDir);
    }
    FDialog->setWindowTitle(PXText("upropertyeditor.seefilename", "Dateiname", "Filename"));
    return FDialog;
}

void TEEEDateiauswahl::Pick()
{
    QFileDialog* dialog = PrepareDialog();
    // A non-empty project folder replaces the start folder on every pick.
    const QString projectDir = QString::fromStdString(TFileLoad::Main().ProjectDir);
    if (!projectDir.isEmpty())
        dialog->setDirectory(projectDir);
    if (!Editor().Confirm(*dialog))
        return;
    const QStringList chosen = dialog->selectedFiles();
    // An empty selection changes nothing.
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    Editor().ApplyIndex(this);
    // RelativeName converts the chosen path, and the field and the object both get that form.
    const QString name = RelativeName(chosen.front());
    Edit->setText(name);
    if (FSet)
        FSet(Editor().CurrentObject, Editor().CurrentIndex, name);
}

void TEEEDateiauswahl::LoadValues(QObject* object)
{
    Editor().ApplyIndex(this);
    if (FGet)
        Edit->setText(FGet(object, Editor().CurrentIndex));
}

TEEEBildDatei* TEEEBildDatei::Make(TPropertyEditor& editor, const QString& label,
                                   TEEGetter<QString> get, TEESetter<QString> set)
{
    auto [row, fresh] = Obtain<TEEEBildDatei>(editor);
    if (fresh) {
        // Picture rows share one open dialog, made with the form as parent when the first picture
        // row is built.
        row->Build(std::move(get), std::move(set));
        SharedDialog(editor.PropertyForm);
    }
    row->Label->setText(label);
    // Runs on every Make, so a rebuild after a language change renews the shared dialog's title.
    SetDialogTexts();
    return row;
}

QFileDialog* TEEEBildDatei::SharedDialog(QWidget* owner)
{
    if (!FShared) {
        FShared = new QFileDialog(owner);
        FShared->setAcceptMode(QFileDialog::AcceptOpen);
        // Only an existing file may be chosen, filtered to the listed picture types.
        FShared->setFileMode(QFileDialog::ExistingFile);
        FShared->setDirectory(QDir::currentPath());
        FShared->setNameFilter(QStringLiteral("Bildformate (*.png *.bmp *.jpg *.jpeg)"));
        SetDialogTexts();
    }
    return FShared;
}

void TEEEBildDatei::SetDialogTexts()
{
    if (FShared)
        FShared->setWindowTitle(
            PXText("upropertyeditor.seepicfiletitle", "Bilddatei auswählen", "Select image file"));
}

QFileDialog* TEEEBildDatei::PrepareDialog()
{
    // Pick uses this shared dialog; the project folder set there applies to the next picture row
    // as well.
    return SharedDialog(Editor().PropertyForm);
}
