/*
 * Builds the property rows for a chart's axes as three sub-listings of the chart's main listing.
 * The first holds the horizontal axis' opener, the value axis count and one opener per value axis.
 * The second holds the horizontal axis' rows, and the third holds the value-axis rows, which every
 * value-axis opener shares. Rows reach an axis through accessors that take an index: the
 * horizontal opener carries index 0 and the value-axis openers carry 1 to MaxYAxes. The count row
 * passes the model's axis count to a shared TAxisRows on every read and write, so the number of
 * value-axis openers follows the model.
 */
#include "uChartAxisRows.h"

#include "models/uChartAxes.h"
#include "uikit/uLangStrings.h"

#include <array>
#include <memory>

namespace {

using H = TChartAxesHost;

// The rows that follow the number of value axes, on one panel; axis 1's is
// always shown, as there is at least one axis.
using TAxisRows = TCountedRows<TEEESubLister, MaxYAxes>;

// The caption of the visibility check box that both title rows share.
QString Show()
{
    return PXText("upxcontrols.spxshow", "Zeigen", "Show");
}

// Title, decimals, colour and fonts: the rows both kinds of axis have, on
// the axis the panel's CurrentIndex names.
void TitleRow(TPropertyEditor& editor, const TChartAxisTexts& texts)
{
    // Title text and its visibility check box share one row; the getter turns the model's
    // std::string into a QString and the setter turns it back.
    TEEEZeichenUAuswahl::Create<H>(
        editor, texts.AxisTitle, Show(),
        [](H& h, int i) { return QString::fromStdString(h.ChartAxes().Look(i).Title); },
        [](H& h, int i, const QString& v) { h.ChartAxes().SetAxisTitle(i, v.toStdString()); },
        [](H& h, int i) { return h.ChartAxes().Look(i).TitleVisible; },
        [](H& h, int i, bool v) { h.ChartAxes().SetAxisTitleVisible(i, v); });
}

void DecimalRows(TPropertyEditor& editor, const TChartAxisTexts& texts)
{
    TEEEIntFeld::Create<H>(
        editor, texts.Decimals, [](H& h, int i) { return h.ChartAxes().Decimals(i); },
        [](H& h, int i, int32_t v) { h.ChartAxes().SetDecimals(i, v); });
    // The fixed-decimals check box has no caption of its own and sits directly under the decimals
    // count.
    TEEEAuswahlFeld::Create<H>(
        editor, texts.FixDecimals, QString(),
        [](H& h, int i) { return h.ChartAxes().FixDecimals(i); },
        [](H& h, int i, bool v) { h.ChartAxes().SetFixDecimals(i, v); });
}

void LookRows(TPropertyEditor& editor, const TChartAxisTexts& texts)
{
    TEEEFarbe::Create<H>(
        editor, texts.AxisColor, [](H& h, int i) { return h.ChartAxes().Look(i).Color; },
        [](H& h, int i, TColor v) { h.ChartAxes().SetAxisColor(i, v); });
    TEEEFont::Create<H>(
        editor, texts.ScaleFont, [](H& h, int i) { return h.ChartAxes().Look(i).LabelFont; },
        [](H& h, int i, const TFontSpec& v) { h.ChartAxes().SetAxisLabelFont(i, v); });
    TEEEFont::Create<H>(
        editor, texts.TitleFont, [](H& h, int i) { return h.ChartAxes().Look(i).TitleFont; },
        [](H& h, int i, const TFontSpec& v) { h.ChartAxes().SetAxisTitleFont(i, v); });
}

} // namespace

namespace ChartAxisRows {

TEESubListing* ObtainSubListing(TPropertyEditor& editor, TEEListing* main, size_t index,
                                TEEListing* back)
{
    // An existing sub-listing is reused only during a rebuild and only if one exists at that
    // position; otherwise, even while rebuilding, a new one is created with `back` as its way
    // back.
    if (editor.Rebuilding && index < main->SubListings.size()) {
        TEESubListing* sub = main->SubListings[index].get();
        editor.BeginRebuild(sub);
        return sub;
    }
    return TEESubListing::Create(editor, main, back);
}

void Build(TPropertyEditor& editor, TEEListing* main, size_t firstIndex, TEEESubLister* opener,
           const TChartAxisTexts& texts, const TChartXAxisAccess& x)
{
    // A rebuild keeps the accessors of the first build, and with them the
    // first build's TAxisRows; this one then names the same rows.
    const auto rows = std::make_shared<TAxisRows>();

    // The overview listing leads back to the main listing, and the two axis listings below lead
    // back to it.
    TEESubListing* axes = ObtainSubListing(editor, main, firstIndex, main);
    rows->Listing = axes;
    opener->SubListing = axes;
    editor.PushCursor(axes);
    TEEETitel::Create(editor, texts.AxisSettings);
    TEEELinie::Create(editor);
    TEEESubLister* xOpener = TEEESubLister::Create(editor, texts.XSettings);
    xOpener->Indexed = true;
    // Index 0 marks the horizontal axis, and the value-axis openers below use 1 to MaxYAxes.
    xOpener->RowIndex = 0;
    TEEELinie::Create(editor);
    TEEEIntFeld::Create<H>(
        editor, texts.AxisCount,
        [rows](H& h) {
            // The getter runs on every value refresh, so reading the count also brings the shown
            // openers in line with the model.
            rows->Show(h.ChartAxes().AxisCount());
            return h.ChartAxes().AxisCount();
        },
        [rows](H& h, int32_t n) {
            // The count is read back after the set, so the openers follow what the model holds
            // after SetAxisCount, not the raw `n`.
            h.ChartAxes().SetAxisCount(n);
            rows->Show(h.ChartAxes().AxisCount());
            rows->Listing->Editor().RefreshValues();
        });
    for (int i = 1; i <= MaxYAxes; ++i) {
        TEEESubLister* yOpener =
            TEEESubLister::Create(editor, texts.YSettings + QString::number(i));
        yOpener->Indexed = true;
        yOpener->RowIndex = i;
        // Rows is indexed by the axis number itself, so slot 0 is not filled here.
        rows->Rows[size_t(i)] = yOpener;
    }
    TEEELinie::Create(editor);
    editor.PopCursor();

    TEESubListing* xAxis = ObtainSubListing(editor, main, firstIndex + 1, axes);
    xOpener->SubListing = xAxis;
    editor.PushCursor(xAxis);
    TEEETitel::Create(editor, texts.XSettings);
    TEEELinie::Create(editor);
    TitleRow(editor, texts);
    TEEELinie::Create(editor);
    // The horizontal range and spacing use the owner's accessors, not ChartAxes.
    TEEERealPaar::Make(editor, texts.XRange, "Min", "Max", x.GetMin, x.SetMin, x.GetMax, x.SetMax);
    TEEEIntFeld::Make(editor, texts.Spacing, x.GetSpacing, x.SetSpacing);
    TEEELinie::Create(editor);
    DecimalRows(editor, texts);
    TEEELinie::Create(editor);
    LookRows(editor, texts);
    TEEELinie::Create(editor);
    editor.PopCursor();

    TEESubListing* yAxis = ObtainSubListing(editor, main, firstIndex + 2, axes);
    // All value-axis openers point at one shared listing, and the opener's RowIndex tells its
    // indexed rows which axis to edit.
    for (int i = 1; i <= MaxYAxes; ++i)
        rows->Rows[size_t(i)]->SubListing = yAxis;
    editor.PushCursor(yAxis);
    TEEEIndexTitel::Create(editor, texts.YSettings);
    TEEELinie::Create(editor);
    TitleRow(editor, texts);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<H>(
        editor, texts.Arrangement, texts.LeftSide,
        [](H& h, int i) { return h.ChartAxes().Look(i).Left; },
        [](H& h, int i, bool v) { h.ChartAxes().SetAxisLeft(i, v); });
    TEEERealPaar::Create<H>(
        editor, texts.YRange, "Min", "Max", [](H& h, int i) { return h.ChartAxes().YMin(i); },
        [](H& h, int i, double v) { h.ChartAxes().SetYMin(i, v); },
        [](H& h, int i) { return h.ChartAxes().YMax(i); },
        [](H& h, int i, double v) { h.ChartAxes().SetYMax(i, v); });
    TEEEIntFeld::Create<H>(
        editor, texts.Spacing, [](H& h, int i) { return h.ChartAxes().Spacing(i); },
        [](H& h, int i, int32_t v) { h.ChartAxes().SetYSpacing(i, v); });
    TEEELinie::Create(editor);
    DecimalRows(editor, texts);
    TEEELinie::Create(editor);
    LookRows(editor, texts);
    TEEELinie::Create(editor);
    editor.PopCursor();
}

} // namespace ChartAxisRows
