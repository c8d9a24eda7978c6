/*
 * Supplies property-editor tests with a widget, TGadget, whose fields cover each kind of property
 * row, and with TGadgetListing, which builds a main listing and three sub-listings of rows on a
 * TPropertyEditor. Each row gets a getter and a setter on TGadget, either member pointers or
 * lambdas, so the tests can see what a row does to the object and what it shows back. TPanelHost
 * builds a 1000-wide window, installs a TPropertyForm on a hidden panel, replaces the editor's
 * message and dialog hooks with silent ones, and builds the listing once. A later Build reuses the
 * same listing objects through BeginRebuild but stores fresh row pointers. Tests make gadgets on
 * the host's sheet with NewGadget.
 */
#pragma once

// A small instrument stand-in with one property of every row kind, its
// listing built the way the instrument kinds build theirs, and a main window
// stand-in with the property panel at its right edge.

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "uikit/uLangStrings.h"

#include <QDialog>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>
#include <string>

class TGadget : public QWidget
{
public:
    // This geometry gives the position and size rows known starting values: 10, 10, 200 and 50.
    explicit TGadget(QWidget* parent = nullptr) : QWidget(parent) { setGeometry(10, 10, 200, 50); }

    QString Name;
    bool ShowName = false;
    std::string Formula; // kept as the project file keeps it
    bool ShowFormula = false;
    QString Output;
    bool ShowOutput = false;
    QString Unit;
    int32_t Decimals = 2;
    bool FixedDecimals = false;
    double StartValue = 0;
    double Low = 0;
    double High = 100;
    int32_t RangeFrom = 0;
    int32_t RangeTo = 10;
    double SpanFrom = 0;
    double SpanTo = 1;
    int32_t FrameWidth = 6;
    TColor BackColor = 0xFFFFFF;
    TFontSpec Font; // as the project file keeps it
    int32_t Mode = 0;
    QString FileName;
    QString PictureName;
    // Index 0 stays unused, so a curve number serves as the index directly.
    std::array<QString, 11> Curves;       // 1..10
    std::array<TColor, 11> CurveColors{}; // 1..10
    // This has the same size as Curves and is indexed by curve number through the curve
    // sub-listing's label row.
    std::array<QString, 11> CurveLabels;

    int32_t Left() const { return x(); }
    int32_t Top() const { return y(); }
    int32_t Width() const { return width(); }
    int32_t Height() const { return height(); }
    // Positions and sizes above 9000 are ignored, as every instrument does.
    void SetLeft(int32_t v)
    {
        // 9000 itself is still applied, and negative values pass this check too.
        if (v <= 9000)
            move(v, y());
    }
    void SetTop(int32_t v)
    {
        if (v <= 9000)
            move(x(), v);
    }
    void SetWidth(int32_t v)
    {
        if (v <= 9000)
            resize(v, height());
    }
    void SetHeight(int32_t v)
    {
        if (v <= 9000)
            resize(width(), v);
    }
    // Clamped, so the row must show what the object holds afterwards.
    void SetFrameWidth(int32_t v) { FrameWidth = std::clamp(v, 0, 20); }
};

// The gadget kind's listing and the rows the tests reach.
struct TGadgetListing
{
    // These stay null until the first Build, and Build uses a null Main to tell a first build from
    // a rebuild.
    TEEListing* Main = nullptr;
    TEESubListing* Curve = nullptr;
    TEESubListing* Detail = nullptr;
    TEESubListing* Extra = nullptr;

    // Each Build overwrites these with the rows it has just created, so any row pointer kept from
    // before a rebuild is stale.
    TEEETitel* Title = nullptr;
    TEEELinie* Line = nullptr;
    TEEEZeichenUAuswahl* Name = nullptr;
    TEEEEingangUAuswahl* Input = nullptr;
    TEEEAusgangUAuswahl* Output = nullptr;
    TEEEEingang* Formula = nullptr;
    TEEEAusgang* OutFormula = nullptr;
    TEEEZeichenfeld* Unit = nullptr;
    TEEEIntPaar* Position = nullptr;
    TEEEIntPaar* Size = nullptr;
    TEEERealPaar* Limits = nullptr;
    TEEEIntFeld* Decimals = nullptr;
    TEEEIntFeld* FrameWidth = nullptr;
    TEEERealFeld* StartValue = nullptr;
    TEEEIntDoppel* Range = nullptr;
    TEEERealDoppel* Span = nullptr;
    TEEEAuswahlFeld* Fixed = nullptr;
    TEEEAuswahlbox* Mode = nullptr;
    TEEEFont* Font = nullptr;
    TEEEFarbe* BackColor = nullptr;
    TEEEDateiauswahl* File = nullptr;
    TEEEBildDatei* Picture = nullptr;
    std::array<TEEEEingColSub*, 4> Curves{}; // 1..3
    TEEESubLister* ExtraLister = nullptr;
    TEEEBeschreibung* Description = nullptr;
    TEEELinie* EndLine = nullptr;

    TEEEIndexTitel* CurveTitle = nullptr;
    TEEEFarbe* CurveColor = nullptr;
    TEEEZeichenfeld* CurveLabel = nullptr;
    TEEESubLister* DetailLister = nullptr;
    TEEEIntFeld* DetailDecimals = nullptr;
    TEEEAuswahlFeld* ExtraFixed = nullptr;

    // Builds the listing on `e` the first time, rebuilds it in the current
    // language afterwards, as the kinds' builders do.
    void Build(TPropertyEditor& e)
    {
        using G = TGadget;
        // On a rebuild, BeginRebuild lets the Create calls below go into the listing already made,
        // so the tests' Main pointer stays the same.
        if (!Main)
            Main = TEEListing::Create(e);
        else
            e.BeginRebuild(Main);
        // The Name row and its check box share this text. Each PXText call gives a key, a German
        // text and an English text, which is what lets a rebuild switch language.
        const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
        Title = TEEETitel::Create(e, PXText("tst.title", "Testgerät", "Test gadget"));
        Line = TEEELinie::Create(e);
        Name = TEEEZeichenUAuswahl::Create<G>(
            e, PXText("upxcontrols.spxname", "Name", "Name"), show, &G::Name,
            [](G& g, const QString& v) { g.Name = v.left(32); }, &G::ShowName,
            [](G& g, bool v) { g.ShowName = v; });
        Input = TEEEEingangUAuswahl::Create<G>(
            e, &G::Formula, [](G& g, const std::string& v) { g.Formula = v; }, &G::ShowFormula,
            [](G& g, bool v) { g.ShowFormula = v; });
        Output = TEEEAusgangUAuswahl::Create<G>(
            e, &G::Output, [](G& g, const QString& v) { g.Output = v; }, &G::ShowOutput,
            [](G& g, bool v) { g.ShowOutput = v; });
        Formula = TEEEEingang::Create<G>(e, &G::Formula,
                                         [](G& g, const std::string& v) { g.Formula = v; });
        OutFormula =
            TEEEAusgang::Create<G>(e, &G::Output, [](G& g, const QString& v) { g.Output = v; });
        Unit = TEEEZeichenfeld::Create<G>(e, PXText("upxcontrols.spxunit", "Einheit", "Unit"),
                                          &G::Unit, [](G& g, const QString& v) { g.Unit = v; });
        // This second separator is kept in no field, so tests cannot reach it.
        TEEELinie::Create(e);
        Position = TEEEIntPaar::Create<G>(e, PXText("upxcontrols.spxpos", "Position", "Position"),
                                          "X =", "Y =", &G::Left, &G::SetLeft, &G::Top, &G::SetTop);
        Size = TEEEIntPaar::Create<G>(e, PXText("upxcontrols.spxsize", "Abmaße", "Size"),
                                      PXText("upxcontrols.spxwidth", "Breite", "Width"),
                                      PXText("upxcontrols.spxheight", "Höhe", "Height"), &G::Width,
                                      &G::SetWidth, &G::Height, &G::SetHeight);
        // Plain string labels like these do not follow the language on a rebuild; only the PXText
        // ones do.
        Limits = TEEERealPaar::Create<G>(
            e, "Grenzen", "Min", "Max", &G::Low, [](G& g, double v) { g.Low = v; }, &G::High,
            [](G& g, double v) { g.High = v; });
        Decimals = TEEEIntFeld::Create<G>(e, "Nachkommastellen", &G::Decimals,
                                          [](G& g, int32_t v) { g.Decimals = v; });
        // The setter clamps to 0..20. For example, entering 25 stores 20, and the row must then
        // show 20.
        FrameWidth = TEEEIntFeld::Create<G>(
            e, PXText("upxcontrols.spxframewidth", "Rahmenbreite", "Frame width"), &G::FrameWidth,
            &G::SetFrameWidth);
        StartValue = TEEERealFeld::Create<G>(e, "Startwert", &G::StartValue,
                                             [](G& g, double v) { g.StartValue = v; });
        Range = TEEEIntDoppel::Create<G>(
            e, "Von", "bis", &G::RangeFrom, [](G& g, int32_t v) { g.RangeFrom = v; }, &G::RangeTo,
            [](G& g, int32_t v) { g.RangeTo = v; });
        Span = TEEERealDoppel::Create<G>(
            e, "Spanne", "bis", &G::SpanFrom, [](G& g, double v) { g.SpanFrom = v; }, &G::SpanTo,
            [](G& g, double v) { g.SpanTo = v; });
        Fixed = TEEEAuswahlFeld::Create<G>(e, "Feste Kommastellen", "", &G::FixedDecimals,
                                           [](G& g, bool v) { g.FixedDecimals = v; });
        Mode = TEEEAuswahlbox::Create<G>(e, PXText("upxcontrols.spxmodus", "Modus", "Mode"),
                                         {PXText("tst.m0", "Anzeige", "Display"),
                                          PXText("tst.m1", "Regler", "Slider"),
                                          PXText("tst.m2", "Beides", "Both")},
                                         &G::Mode, [](G& g, int32_t v) { g.Mode = v; });
        Font = TEEEFont::Create<G>(e, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &G::Font,
                                   [](G& g, const TFontSpec& f) { g.Font = f; });
        BackColor = TEEEFarbe::Create<G>(
            e, PXText("upxcontrols.spxbackcol", "Hintergrundfarbe", "Background color"),
            &G::BackColor, [](G& g, TColor c) { g.BackColor = c; });
        File = TEEEDateiauswahl::Create<G>(e, "Datei", &G::FileName,
                                           [](G& g, const QString& v) { g.FileName = v; });
        Picture = TEEEBildDatei::Create<G>(e, "Bild", &G::PictureName,
                                           [](G& g, const QString& v) { g.PictureName = v; });
        for (int k = 1; k <= 3; ++k) {
            // The accessors take the curve index as an argument, so the same lambdas serve all
            // three rows, and each row is told its index through RowIndex.
            Curves[k] = TEEEEingColSub::Create<G>(
                e, PXText("tst.curve", "Kurve ", "Curve ") + QString::number(k),
                [](G& g, int i) { return g.Curves[size_t(i)]; },
                [](G& g, int i, const QString& v) { g.Curves[size_t(i)] = v; },
                [](G& g, int i) { return g.CurveColors[size_t(i)]; },
                [](G& g, int i, TColor c) { g.CurveColors[size_t(i)] = c; });
            Curves[k]->Indexed = true;
            Curves[k]->RowIndex = k;
        }
        ExtraLister = TEEESubLister::Create(e, PXText("tst.extra", "Weiteres", "More"));
        Description = TEEEBeschreibung::Create(
            e, 60,
            PXText("tst.descr", "Zeigt einen Testwert an.\nBsp: Eingang \"#5+1\".",
                   "Shows a test value.\nE.g.: Input \"#5+1\"."));
        EndLine = TEEELinie::Create(e);

        // Curve and Extra pass Main twice, while Detail passes Curve as the third argument,
        // because its lister sits inside the curve sub-listing.
        if (!Curve)
            Curve = TEESubListing::Create(e, Main, Main);
        else
            e.BeginRebuild(Curve);
        // All three curve rows open the same sub-listing. Its colour and label rows take an index,
        // like the curve rows' own accessors.
        for (int k = 1; k <= 3; ++k)
            Curves[k]->SubListing = Curve;
        // Rows created between PushCursor and PopCursor go into Curve instead of Main. The two
        // calls must pair up, or the rows that follow would land in the wrong listing.
        e.PushCursor(Curve);
        CurveTitle = TEEEIndexTitel::Create(e, PXText("tst.curvetitle", "Kurve ", "Curve "));
        CurveColor = TEEEFarbe::Create<G>(
            e, PXText("tst.curvecol", "Kurvenfarbe", "Curve colour"),
            [](G& g, int i) { return g.CurveColors[size_t(i)]; },
            [](G& g, int i, TColor c) { g.CurveColors[size_t(i)] = c; });
        CurveLabel = TEEEZeichenfeld::Create<G>(
            e, PXText("tst.curvelabel", "Beschriftung", "Label"),
            [](G& g, int i) { return g.CurveLabels[size_t(i)]; },
            [](G& g, int i, const QString& v) { g.CurveLabels[size_t(i)] = v; });
        DetailLister = TEEESubLister::Create(e, PXText("tst.details", "Details", "Details"));
        e.PopCursor();

        if (!Detail)
            Detail = TEESubListing::Create(e, Main, Curve);
        else
            e.BeginRebuild(Detail);
        // DetailLister was only created in the Curve block above, and Detail has to exist before
        // it can be linked.
        DetailLister->SubListing = Detail;
        e.PushCursor(Detail);
        DetailDecimals = TEEEIntFeld::Create<G>(e, "Nachkommastellen", &G::Decimals,
                                                [](G& g, int32_t v) { g.Decimals = v; });
        e.PopCursor();

        if (!Extra)
            Extra = TEESubListing::Create(e, Main, Main);
        else
            e.BeginRebuild(Extra);
        // ExtraLister was made among the main rows, but it can only be linked now that Extra
        // exists.
        ExtraLister->SubListing = Extra;
        e.PushCursor(Extra);
        // This writes the same field as Fixed, so two rows on different listings show one value;
        // DetailDecimals does the same with Decimals.
        ExtraFixed =
            TEEEAuswahlFeld::Create<G>(e, "Dateiformat", "csv-kompatibel", &G::FixedDecimals,
                                       [](G& g, bool v) { g.FixedDecimals = v; });
        e.PopCursor();
    }
};

// The main window stand-in: client width 1000, the panel 400 wide at the
// right from top 120 down, a sheet below the ribbon area.
struct TPanelHost
{
    // Declared first, so that it outlives the form in Window.
    TPropertyEditor Editor;
    // Client, Panel, Sheet and Form below are children of Window and are deleted with it. They are
    // not deleted on their own.
    std::unique_ptr<QWidget> Window;
    QWidget* Client = nullptr; // the main window's client area
    QWidget* Panel = nullptr;
    QWidget* Sheet = nullptr;
    TPropertyForm* Form = nullptr;
    TGadgetListing Listing;
    // These record ShowMessage calls in place of a message box. The count lets a test tell two
    // messages with the same text from one.
    QString LastMessage;
    int Messages = 0;

    TPanelHost()
    {
        Window = std::make_unique<QWidget>();
        // A fixed font keeps measured widths from depending on the platform's default font.
        Window->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        Window->resize(1000, 720);
        Client = new QWidget(Window.get());
        Client->setGeometry(0, 0, 1000, 720);
        Sheet = new QWidget(Client);
        Sheet->setGeometry(0, 120, 1000, 600);
        Panel = new QWidget(Client);
        // At x 600 and 400 wide, the panel ends at the client's right edge of 1000. It starts
        // hidden.
        Panel->setGeometry(600, 120, 400, 600);
        Panel->hide();
        Form = new TPropertyForm(Client);
        // Install comes before InitPanel and Build, so the listing is built for a panel that
        // already has its form.
        Form->Install(Panel, Editor);
        Editor.InitPanel();
        Editor.ShowMessage = [this](const QString& text) {
            LastMessage = text;
            ++Messages;
        };
        // Every dialog is reported as not accepted without being shown, so no modal dialog can
        // hold up a test.
        Editor.RunDialog = [](QDialog&) {
            return false;
        };
        Listing.Build(Editor);
        Window->show();
    }

    ~TPanelHost()
    {
        // The ShowMessage lambda captures this, so it is cleared before the host's members go.
        Editor.ShowMessage = nullptr;
        Editor.RunDialog = nullptr;
        Editor.InitPanel(); // drops the listings while their form still exists
    }

    // The gadget's parent is Sheet, so it is deleted with Window and tests need not delete it.
    TGadget* NewGadget() { return new TGadget(Sheet); }
};
