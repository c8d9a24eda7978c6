/*
 * Declares the row kinds of the property listings, the colour swatch some of them use, and the
 * arrow picture. TEEEintrag holds the reuse and layout logic: Obtain chooses between a new row and
 * the next existing one, Place stacks new rows down the listing, and the Make helpers add child
 * controls at fixed row positions. Each concrete kind pairs a template Create, which wraps the
 * given accessors for object type T through EEDetail, with a non-template Make that builds or
 * refreshes the row. Related kinds share a base: input and output rows use the same Build, and
 * integer and real variants share their base's Build.
 */
#pragma once

// The row kinds of the property listings. Each kind has a class-level
// constructor `Create`, called by the kinds' listing builders: the first time
// it makes the row on the listing being built, during a rebuild it takes the
// next existing row and only sets its texts again (the row keeps its
// controls, accessors and values). Accessors are given for an object kind T,
// the first template argument:
//
//     TEEEIntFeld::Create<TPXNumericDisp>(editor, PXText(...),
//                                         &TPXNumericDisp::Decimals,
//                                         &TPXNumericDisp::SetDecimals);
//
// The first argument is the panel whose listing is being built; the row
// belongs to that panel from then on.
//
// Values are stored when the user has finished editing a control: Enter or
// leaving an edit field, a click on a check box, a choice in a list, a
// confirmed dialog. A text that does not convert is never stored.

#include "uPropertyAccess.h"
#include "uPropertyEditor.h"

#include <QFrame>
#include <QStringList>

#include <cstdint>
#include <typeinfo>
#include <utility>

// Only pointers to these types appear below, so their names suffice here.
class QCheckBox;
class QColorDialog;
class QComboBox;
class QFileDialog;
class QFontDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TPicture;

// The arrow of the buttons that open a sub-listing or a dialog (pointing
// right) and of the back button (pointing left), 24 pixels square.
TPicture EEArrowPicture(bool right);

// A colour field: a framed rectangle filled with the colour; a click opens a
// dialog in the rows that have one.
class TEESwatch : public QWidget
{
    Q_OBJECT

public:
    // The row is the swatch's parent; it starts with InitialFill and a pointing-hand cursor.
    explicit TEESwatch(QWidget* parent);
    // Colour of the one-pixel frame around the fill.
    static constexpr TColor PenColor = 0xB4B4B4;
    static constexpr TColor InitialFill = 0x4080FF; // RGB 255, 128, 64

    TColor Fill() const { return FFill; }
    // Changing the fill repaints the swatch; it does not emit clicked or store anything.
    void SetFill(TColor fill);

signals:
    // Emitted once per left-button press and release that both land on the swatch.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TColor FFill = InitialFill;
    // True from a left press until the next release; a release counts as a click only while it is
    // set.
    bool FPressed = false;
};

// The row base: a borderless panel 380 × 40 placed on the listing being built.
class TEEEintrag : public QFrame
{
    Q_OBJECT

public:
    // Backgrounds set through SetRowColor: InputColor for the input rows, OutputColor for the
    // output rows.
    static constexpr TColor InputColor = 0xFEEDDC;  // RGB 220, 237, 254
    static constexpr TColor OutputColor = 0xDCFEDF; // RGB 223, 254, 220

    // A row starts without a parent; Place gives it one when the listing has a Box.
    TEEEintrag();

    // The panel the row lives on.
    TPropertyEditor& Editor() const { return *FEditor; }

    bool Indexed = false;
    int32_t RowIndex = 0;

    // Reads the row's values from `object` into its controls.
    virtual void LoadValues(QObject* object);

protected:
    // A new row in build mode, else the next existing row of the same kind.
    template <class Row> static std::pair<Row*, bool> Obtain(TPropertyEditor& editor)
    {
        // In rebuild mode NextRow supplies the row expected at this position; it matches only by
        // exact dynamic type, so a TEEEAusgang is not accepted where a TEEEEingang is asked for.
        if (editor.Rebuilding) {
            TEEEintrag* next = editor.NextRow();
            if (next && typeid(*next) == typeid(Row))
                return {static_cast<Row*>(next), false};
            // On a mismatch or when NextRow gives null, a warning is logged and a new row is built
            // and placed instead, so a row is returned either way.
            ReportMismatch(typeid(Row).name());
        }
        auto* row = new Row();
        row->Place(editor);
        // The second value is true for a new row, where the caller builds its controls and stores
        // accessors; false means only texts are refreshed.
        return {row, true};
    }
    static void ReportMismatch(const char* kind);
    // Puts a new row on the listing `editor` is building, below its rows.
    void Place(TPropertyEditor& editor);

    // The control helpers parent each control to the row and place it in row coordinates.
    QLabel* MakeLabel(int x, int y, int w, int h);
    QLineEdit* MakeEdit(int x, int y, int w, int h);
    QCheckBox* MakeCheck(int x, int y, int w, int h);
    TEESwatch* MakeSwatch(int x, int y, int w, int h);
    // Places a right-pointing arrow button at the fixed spot shared by every row that has one.
    TRibbonButton* MakeArrow();
    // Paints the whole row background with the colour through its palette.
    void SetRowColor(TColor color);
    // Calls f with the edit field whenever its editing ends.
    void OnEdited(QLineEdit* edit, std::function<void()> f);

private:
    TPropertyEditor* FEditor = nullptr;
};

// A bold caption at the row's top left; Title holds the text it was given.
class TEEETitel : public TEEEintrag
{
    Q_OBJECT

public:
    static TEEETitel* Create(TPropertyEditor& editor, const QString& title);
    QLabel* Caption = nullptr;
    QString Title;

protected:
    void Build(const QString& title);
};

// Title is cut to 32 characters when created, and each LoadValues shows it with the editor's
// CurrentIndex appended.
class TEEEIndexTitel : public TEEETitel
{
    Q_OBJECT

public:
    static TEEEIndexTitel* Create(TPropertyEditor& editor, const QString& title);
    void LoadValues(QObject* object) override;
};

// A one-pixel separator row; it still takes a full RowHeight step in the listing.
class TEEELinie : public TEEEintrag
{
    Q_OBJECT

public:
    // Colour of the separator.
    static constexpr TColor LineColor = 0xC0C0C0;
    static TEEELinie* Create(TPropertyEditor& editor);
};

// A read-only, borderless text whose height the caller sets on creation; the listing grows by that
// height on top of the usual row step, and a rebuild changes only the text.
class TEEEBeschreibung : public TEEEintrag
{
    Q_OBJECT

public:
    static TEEEBeschreibung* Create(TPropertyEditor& editor, int height, const QString& text);
    QPlainTextEdit* Text = nullptr;
};

// A caption and an arrow; the arrow applies the row's index and shows SubListing once something
// has assigned it, since Create leaves it null.
class TEEESubLister : public TEEEintrag
{
    Q_OBJECT

public:
    static TEEESubLister* Create(TPropertyEditor& editor, const QString& label);
    QLabel* Label = nullptr;
    TRibbonButton* Arrow = nullptr;
    TEESubListing* SubListing = nullptr;
};

// A caption and a text field; both the edit handler and LoadValues call ApplyIndex before using
// CurrentIndex.
class TEEEZeichenfeld : public TEEEintrag
{
    Q_OBJECT

public:
    // EEDetail::Getter and Setter turn get and set into type-erased accessors for object type T,
    // so Make and the row code after it are compiled once, whatever T is.
    template <class T, class G, class S>
    static TEEEZeichenfeld* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, QString>(get),
                    EEDetail::Setter<T, QString>(set));
    }
    static TEEEZeichenfeld* Make(TPropertyEditor& editor, const QString& label,
                                 TEEGetter<QString> get, TEESetter<QString> set);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;

private:
    TEEGetter<QString> FGet;
    TEESetter<QString> FSet;
};

// A text field and a check box, each stored through its own setter when the user finishes with it.
class TEEEZeichenUAuswahl : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class GT, class ST, class GB, class SB>
    static TEEEZeichenUAuswahl* Create(TPropertyEditor& editor, const QString& label,
                                       const QString& checkCaption, GT getText, ST setText,
                                       GB getBool, SB setBool)
    {
        return Make(editor, label, checkCaption, EEDetail::Getter<T, QString>(getText),
                    EEDetail::Setter<T, QString>(setText), EEDetail::Getter<T, bool>(getBool),
                    EEDetail::Setter<T, bool>(setBool));
    }
    static TEEEZeichenUAuswahl* Make(TPropertyEditor& editor, const QString& label,
                                     const QString& checkCaption, TEEGetter<QString> getText,
                                     TEESetter<QString> setText, TEEGetter<bool> getBool,
                                     TEESetter<bool> setBool);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    QCheckBox* Check = nullptr;

protected:
    // A template over the concrete row type so that Obtain creates and matches that type; the
    // input and output subclasses reach it through their Make.
    template <class Row>
    static Row* MakeAs(TPropertyEditor& editor, const QString& label, const QString& checkCaption,
                       TEEGetter<QString> getText, TEESetter<QString> setText,
                       TEEGetter<bool> getBool, TEESetter<bool> setBool);
    // Runs once for a fresh row: stores the four accessors, makes label, edit and check, and
    // connects the edit and the check to their setters.
    void Build(TEEGetter<QString> getText, TEESetter<QString> setText, TEEGetter<bool> getBool,
               TEESetter<bool> setBool);
    // Runs on every Create, fresh or reused.
    void SetTexts(const QString& label, const QString& checkCaption);

private:
    TEEGetter<QString> FGetText;
    TEESetter<QString> FSetText;
    TEEGetter<bool> FGetBool;
    TEESetter<bool> FSetBool;
};

// The input formula with its "show" check box.
class TEEEEingangUAuswahl : public TEEEZeichenUAuswahl
{
    Q_OBJECT

public:
    template <class T, class GT, class ST, class GB, class SB>
    static TEEEEingangUAuswahl* Create(TPropertyEditor& editor, GT getText, ST setText, GB getBool,
                                       SB setBool)
    {
        return Make(editor, EEDetail::Getter<T, QString>(getText),
                    EEDetail::Setter<T, QString>(setText), EEDetail::Getter<T, bool>(getBool),
                    EEDetail::Setter<T, bool>(setBool));
    }
    static TEEEEingangUAuswahl* Make(TPropertyEditor& editor, TEEGetter<QString> getText,
                                     TEESetter<QString> setText, TEEGetter<bool> getBool,
                                     TEESetter<bool> setBool);
    // The "=" label left of the edit; it is null only until Make first adds it along with the
    // input colour.
    QLabel* Sign = nullptr;
};

// The output formula with its "show" check box.
class TEEEAusgangUAuswahl : public TEEEZeichenUAuswahl
{
    Q_OBJECT

public:
    template <class T, class GT, class ST, class GB, class SB>
    static TEEEAusgangUAuswahl* Create(TPropertyEditor& editor, GT getText, ST setText, GB getBool,
                                       SB setBool)
    {
        return Make(editor, EEDetail::Getter<T, QString>(getText),
                    EEDetail::Setter<T, QString>(setText), EEDetail::Getter<T, bool>(getBool),
                    EEDetail::Setter<T, bool>(setBool));
    }
    static TEEEAusgangUAuswahl* Make(TPropertyEditor& editor, TEEGetter<QString> getText,
                                     TEESetter<QString> setText, TEEGetter<bool> getBool,
                                     TEESetter<bool> setBool);
    // The "=>" label, wider than the input's sign and set further left.
    QLabel* Sign = nullptr;
};

// An input formula: fixed caption, "=" sign and a wide edit on the input colour.
class TEEEEingang : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEEingang* Create(TPropertyEditor& editor, G get, S set)
    {
        return Make(editor, EEDetail::Getter<T, QString>(get), EEDetail::Setter<T, QString>(set));
    }
    static TEEEEingang* Make(TPropertyEditor& editor, TEEGetter<QString> get,
                             TEESetter<QString> set);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLabel* Sign = nullptr;
    QLineEdit* Edit = nullptr;

protected:
    // Shared by TEEEAusgang, whose Make changes the sign and colour afterwards.
    void Build(TEEGetter<QString> get, TEESetter<QString> set);

private:
    TEEGetter<QString> FGet;
    TEESetter<QString> FSet;
};

// Made by TEEEEingang's Build, then given the "=>" sign, the output colour and the output caption.
class TEEEAusgang : public TEEEEingang
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEAusgang* Create(TPropertyEditor& editor, G get, S set)
    {
        return Make(editor, EEDetail::Getter<T, QString>(get), EEDetail::Setter<T, QString>(set));
    }
    static TEEEAusgang* Make(TPropertyEditor& editor, TEEGetter<QString> get,
                             TEESetter<QString> set);
};

// One curve of a numbered family: its formula, its colour and the way into
// the curve's own sub-listing.
class TEEEEingColSub : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class GF, class SF, class GC, class SC>
    static TEEEEingColSub* Create(TPropertyEditor& editor, const QString& label, GF getFormula,
                                  SF setFormula, GC getColor, SC setColor)
    {
        return Make(editor, label, EEDetail::Getter<T, QString>(getFormula),
                    EEDetail::Setter<T, QString>(setFormula), EEDetail::Getter<T, TColor>(getColor),
                    EEDetail::Setter<T, TColor>(setColor));
    }
    // Builds the controls and connections only for a fresh row; the label is set on every call.
    static TEEEEingColSub* Make(TPropertyEditor& editor, const QString& label,
                                TEEGetter<QString> getFormula, TEESetter<QString> setFormula,
                                TEEGetter<TColor> getColor, TEESetter<TColor> setColor);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLabel* Sign = nullptr;
    QLineEdit* Edit = nullptr;
    TEESwatch* Swatch = nullptr;
    TRibbonButton* Arrow = nullptr;
    // Shown by the arrow when set; Make leaves it null.
    TEESubListing* SubListing = nullptr;

private:
    // Opens the row's colour dialog on the swatch's fill; only a confirmed choice updates the
    // swatch and reaches FSetColor.
    void PickColor();
    TEEGetter<QString> FGetFormula;
    TEESetter<QString> FSetFormula;
    TEEGetter<TColor> FGetColor;
    TEESetter<TColor> FSetColor;
    // Made on the first colour pick, owned by the row, and reused for later picks.
    QColorDialog* FDialog = nullptr;
};

// A caption and a check box; the box's width follows its caption's size hint, between 60 pixels
// and the row's right margin.
class TEEEAuswahlFeld : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEAuswahlFeld* Create(TPropertyEditor& editor, const QString& label,
                                   const QString& checkCaption, G get, S set)
    {
        return Make(editor, label, checkCaption, EEDetail::Getter<T, bool>(get),
                    EEDetail::Setter<T, bool>(set));
    }
    static TEEEAuswahlFeld* Make(TPropertyEditor& editor, const QString& label,
                                 const QString& checkCaption, TEEGetter<bool> get,
                                 TEESetter<bool> set);
    void LoadValues(QObject* object) override;
    // Virtual, and what a click on the check box calls.
    virtual void EditDone(QWidget* control);

    QLabel* Label = nullptr;
    QCheckBox* Check = nullptr;

private:
    TEEGetter<bool> FGet;
    TEESetter<bool> FSet;
};

// A fixed list whose selected position is the stored value; the items are replaced on every
// Create, keeping the selection while it is still in range, and out-of-range values select
// nothing.
class TEEEAuswahlbox : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEAuswahlbox* Create(TPropertyEditor& editor, const QString& label,
                                  const QStringList& items, G get, S set)
    {
        return Make(editor, label, items, EEDetail::Getter<T, int32_t>(get),
                    EEDetail::Setter<T, int32_t>(set));
    }
    static TEEEAuswahlbox* Make(TPropertyEditor& editor, const QString& label,
                                const QStringList& items, TEEGetter<int32_t> get,
                                TEESetter<int32_t> set);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QComboBox* Box = nullptr;

private:
    // Refills the list, keeping the old selection only when it is still a valid position.
    void SetItems(const QStringList& items);
    TEEGetter<int32_t> FGet;
    TEESetter<int32_t> FSet;
};

// Two numbers side by side with their own captions (X/Y, width/height).
class TEEEPaarFeld : public TEEEintrag
{
    Q_OBJECT

public:
    virtual void EditDone(QWidget* control);

    QLabel* Label = nullptr;
    QLabel* Caption1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Caption2 = nullptr;
    QLineEdit* Edit2 = nullptr;

protected:
    // Build and SetTexts serve both TEEEIntPaar and TEEERealPaar, which differ only in the value
    // type of their accessors.
    void Build();
    void SetTexts(const QString& label, const QString& caption1, const QString& caption2);
};

class TEEEIntPaar : public TEEEPaarFeld
{
    Q_OBJECT

public:
    template <class T, class G1, class S1, class G2, class S2>
    static TEEEIntPaar* Create(TPropertyEditor& editor, const QString& label,
                               const QString& caption1, const QString& caption2, G1 get1, S1 set1,
                               G2 get2, S2 set2)
    {
        return Make(editor, label, caption1, caption2, EEDetail::Getter<T, int32_t>(get1),
                    EEDetail::Setter<T, int32_t>(set1), EEDetail::Getter<T, int32_t>(get2),
                    EEDetail::Setter<T, int32_t>(set2));
    }
    static TEEEIntPaar* Make(TPropertyEditor& editor, const QString& label, const QString& caption1,
                             const QString& caption2, TEEGetter<int32_t> get1,
                             TEESetter<int32_t> set1, TEEGetter<int32_t> get2,
                             TEESetter<int32_t> set2);
    void LoadValues(QObject* object) override;
    void EditDone(QWidget* control) override;

private:
    TEEGetter<int32_t> FGet1, FGet2;
    TEESetter<int32_t> FSet1, FSet2;
};

class TEEERealPaar : public TEEEPaarFeld
{
    Q_OBJECT

public:
    template <class T, class G1, class S1, class G2, class S2>
    static TEEERealPaar* Create(TPropertyEditor& editor, const QString& label,
                                const QString& caption1, const QString& caption2, G1 get1, S1 set1,
                                G2 get2, S2 set2)
    {
        return Make(editor, label, caption1, caption2, EEDetail::Getter<T, double>(get1),
                    EEDetail::Setter<T, double>(set1), EEDetail::Getter<T, double>(get2),
                    EEDetail::Setter<T, double>(set2));
    }
    static TEEERealPaar* Make(TPropertyEditor& editor, const QString& label,
                              const QString& caption1, const QString& caption2,
                              TEEGetter<double> get1, TEESetter<double> set1,
                              TEEGetter<double> get2, TEESetter<double> set2);
    void LoadValues(QObject* object) override;
    void EditDone(QWidget* control) override;

private:
    TEEGetter<double> FGet1, FGet2;
    TEESetter<double> FSet1, FSet2;
};

// One number.
class TEEEEinfachFeld : public TEEEintrag
{
    Q_OBJECT

public:
    virtual void EditDone(QWidget* control);

    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;

protected:
    // Shared by TEEEIntFeld and TEEERealFeld, which add accessors of their own value type.
    void Build();
};

class TEEEIntFeld : public TEEEEinfachFeld
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEIntFeld* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, int32_t>(get),
                    EEDetail::Setter<T, int32_t>(set));
    }
    static TEEEIntFeld* Make(TPropertyEditor& editor, const QString& label, TEEGetter<int32_t> get,
                             TEESetter<int32_t> set);
    void LoadValues(QObject* object) override;
    void EditDone(QWidget* control) override;

private:
    TEEGetter<int32_t> FGet;
    TEESetter<int32_t> FSet;
};

class TEEERealFeld : public TEEEEinfachFeld
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEERealFeld* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, double>(get),
                    EEDetail::Setter<T, double>(set));
    }
    static TEEERealFeld* Make(TPropertyEditor& editor, const QString& label, TEEGetter<double> get,
                              TEESetter<double> set);
    void LoadValues(QObject* object) override;
    void EditDone(QWidget* control) override;

private:
    TEEGetter<double> FGet;
    TEESetter<double> FSet;
};

// Two numbers with a label each (a range from … to …).
class TEEEDoppelFeld : public TEEEintrag
{
    Q_OBJECT

public:
    virtual void EditDone(QWidget* control);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;

protected:
    // Shared by TEEEIntDoppel and TEEERealDoppel.
    void Build();
    void SetTexts(const QString& label1, const QString& label2);
};

class TEEEIntDoppel : public TEEEDoppelFeld
{
    Q_OBJECT

public:
    template <class T, class G1, class S1, class G2, class S2>
    static TEEEIntDoppel* Create(TPropertyEditor& editor, const QString& label1,
                                 const QString& label2, G1 get1, S1 set1, G2 get2, S2 set2)
    {
        return Make(editor, label1, label2, EEDetail::Getter<T, int32_t>(get1),
                    EEDetail::Setter<T, int32_t>(set1), EEDetail::Getter<T, int32_t>(get2),
                    EEDetail::Setter<T, int32_t>(set2));
    }
    static TEEEIntDoppel* Make(TPropertyEditor& editor, const QString& label1,
                               const QString& label2, TEEGetter<int32_t> get1,
                               TEESetter<int32_t> set1, TEEGetter<int32_t> get2,
                               TEESetter<int32_t> set2);
    void LoadValues(QObject* object) override;
    void EditDone(QWidget* control) override;

private:
    TEEGetter<int32_t> FGet1, FGet2;
    TEESetter<int32_t> FSet1, FSet2;
};

class TEEERealDoppel : public TEEEDoppelFeld
{
    Q_OBJECT

public:
    template <class T, class G1, class S1, class G2, class S2>
    static TEEERealDoppel* Create(TPropertyEditor& editor, const QString& label1,
                                  const QString& label2, G1 get1, S1 set1, G2 get2, S2 set2)
    {
        return Make(editor, label1, label2, EEDetail::Getter<T, double>(get1),
                    EEDetail::Setter<T, double>(set1), EEDetail::Getter<T, double>(get2),
                    EEDetail::Setter<T, double>(set2));
    }
    static TEEERealDoppel* Make(TPropertyEditor& editor, const QString& label1,
                                const QString& label2, TEEGetter<double> get1,
                                TEESetter<double> set1, TEEGetter<double> get2,
                                TEESetter<double> set2);
    void LoadValues(QObject* object) override;
    void EditDone(QWidget* control) override;

private:
    TEEGetter<double> FGet1, FGet2;
    TEESetter<double> FSet1, FSet2;
};

class TEEEFarbe : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEFarbe* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, TColor>(get),
                    EEDetail::Setter<T, TColor>(set));
    }
    static TEEEFarbe* Make(TPropertyEditor& editor, const QString& label, TEEGetter<TColor> get,
                           TEESetter<TColor> set);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    TEESwatch* Swatch = nullptr;
    TRibbonButton* Arrow = nullptr;
    // Starts at TEESwatch::InitialFill, the fill a new swatch shows.
    TColor DialogColor = TEESwatch::InitialFill;

private:
    void Typed();
    void PickColor();
    TEEGetter<TColor> FGet;
    TEESetter<TColor> FSet;
    QColorDialog* FDialog = nullptr;
};

// Edits a TFontAndColor, the type that FontFromStored and SpecFromFont convert to and from the
// stored font spec.
class TEEEFont : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEFont* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, TFontAndColor>(get),
                    EEDetail::Setter<T, TFontAndColor>(set));
    }
    static TEEEFont* Make(TPropertyEditor& editor, const QString& label,
                          TEEGetter<TFontAndColor> get, TEESetter<TFontAndColor> set);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLineEdit* FaceEdit = nullptr;
    QLineEdit* SizeEdit = nullptr;
    TEESwatch* Swatch = nullptr;
    TRibbonButton* Arrow = nullptr;
    // The font the dialogs start from and the fields change.
    TFontAndColor DialogFont;

private:
    void Typed();
    void PickFont();
    void PickColor();
    TEEGetter<TFontAndColor> FGet;
    TEESetter<TFontAndColor> FSet;
    QFontDialog* FFontDialog = nullptr;
    // Font and colour have separate dialogs, each held per row and each starting null.
    QColorDialog* FColorDialog = nullptr;
    // The face the field showed when the values were loaded.
    QString FShownFace;
};

// A file name typed or chosen with a save dialog.
class TEEEDateiauswahl : public TEEEintrag
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEDateiauswahl* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, QString>(get),
                    EEDetail::Setter<T, QString>(set));
    }
    static TEEEDateiauswahl* Make(TPropertyEditor& editor, const QString& label,
                                  TEEGetter<QString> get, TEESetter<QString> set);
    void LoadValues(QObject* object) override;

    QLabel* Label = nullptr;
    QLineEdit* Edit = nullptr;
    TRibbonButton* Arrow = nullptr;
    // Returns FDialog, which starts null.
    QFileDialog* Dialog() const { return FDialog; }

protected:
    void Build(TEEGetter<QString> get, TEESetter<QString> set);
    // Virtual so TEEEBildDatei can hand back its shared dialog instead of a dialog of its own.
    virtual QFileDialog* PrepareDialog();
    void Pick();

private:
    TEEGetter<QString> FGet;
    TEESetter<QString> FSet;
    QFileDialog* FDialog = nullptr;
    QString FStartDir;
};

// A picture file, chosen with the open dialog that all picture rows share.
class TEEEBildDatei : public TEEEDateiauswahl
{
    Q_OBJECT

public:
    template <class T, class G, class S>
    static TEEEBildDatei* Create(TPropertyEditor& editor, const QString& label, G get, S set)
    {
        return Make(editor, label, EEDetail::Getter<T, QString>(get),
                    EEDetail::Setter<T, QString>(set));
    }
    static TEEEBildDatei* Make(TPropertyEditor& editor, const QString& label,
                               TEEGetter<QString> get, TEESetter<QString> set);
    // The dialog every picture row shares; made on the first call, owned by
    // `owner` (the form of the panel that first needed it).
    static QFileDialog* SharedDialog(QWidget* owner = nullptr);

protected:
    QFileDialog* PrepareDialog() override;

private:
    static void SetDialogTexts();
    // A QPointer reads null once the owning widget has deleted the dialog, rather than dangling;
    // being inline static, all picture rows see one value.
    static inline QPointer<QFileDialog> FShared;
};
