#pragma once

// The property rows of the chart axes, shared by both charts: the axis
// sub-listing (the horizontal axis, the number of value axes and one row per
// value axis), the horizontal axis' sub-listing and the value axes'
// sub-listing, which the row that opened it fills with its axis number. The
// rows reach the axes through the model's TChartAxesHost; the horizontal
// range and spacing are the owner's and come as accessors.
//
// User-interface thread only.

#include "models/uChartAxes.h"
#include "properties/uCountedRows.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class TEEListing;
class TEESubListing;
class TPropertyEditor;

// The curve rows of a chart's main listing.
using TChartCurveRows = TCountedRows<TEEEEingColSub, MaxChartCurves>;

// The texts that differ between the charts.
struct TChartAxisTexts
{
    QString AxisSettings; // title of the axis sub-listing
    QString XSettings;    // the horizontal axis' row and sub-listing title
    QString XRange;       // its range row
    QString YSettings;    // value axis rows; followed by the axis number
    QString YRange;       // a value axis' range row
    QString TitleFont;    // the title font rows
    QString AxisTitle;    // the title text rows
    QString AxisCount;    // the number of value axes
    QString Spacing;      // the interval count rows
    QString Arrangement;  // a value axis' side row ...
    QString LeftSide;     // ... and its check box caption
    QString Decimals;     // the decimal digits rows
    QString FixDecimals;  // the fixed decimals rows
    QString AxisColor;    // the axis colour rows
    QString ScaleFont;    // the tick label font rows
};

// The horizontal axis' range and interval count, as the owner keeps them.
struct TChartXAxisAccess
{
    TEEGetter<double> GetMin;
    TEESetter<double> SetMin;
    TEEGetter<double> GetMax;
    TEESetter<double> SetMax;
    TEEGetter<int32_t> GetSpacing;
    TEESetter<int32_t> SetSpacing;
};

namespace ChartAxisRows {

// Sub-listing `index` of `main`: made on the first build, taken again for a
// rebuild. Sub-listings must be obtained in the same order every build.
TEESubListing* ObtainSubListing(TPropertyEditor& editor, TEEListing* main, size_t index,
                                TEEListing* back);

// Builds the three axis sub-listings as sub-listings `firstIndex` to
// `firstIndex` + 2 of `main`, and lets `opener` (a row of the main listing)
// open the first. Call after all rows of the main listing.
void Build(TPropertyEditor& editor, TEEListing* main, size_t firstIndex, TEEESubLister* opener,
           const TChartAxisTexts& texts, const TChartXAxisAccess& x);

} // namespace ChartAxisRows
