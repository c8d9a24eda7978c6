#pragma once

// The XY chart's widget: paints a TXYChartModel as an optional caption line
// above a chart whose curves join the points in the order they arrived (an
// X value may go back, so a curve is not a function of X). The refresh takes
// the points the model added since it last looked; only a clear, a trim or a
// change of the curve count makes it take them all anew.
//
// In run mode a right click on the chart offers the data as CSV and the
// picture as PNG.

#include "uChart.h"
#include "uPXControls.h"

#include "models/uXYChartModel.h"

#include <array>
#include <cstdint>

class QLabel;

class TPXXYChart : public TPXElement
{
    Q_OBJECT

public:
    // A new XY chart (its model joins the sheet's model).
    explicit TPXXYChart(QWidget* owner);
    // The view of a model that exists.
    TPXXYChart(QWidget* owner, TXYChartModel& model);

    TXYChartModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    void KindChanged() override;
    void LanguageChanged() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // The parts, for the tests.
    QLabel* NameLabel() const { return FNameLabel; }
    TChart* Chart() const { return FChart; }
    int LabelHeight() const { return FLabelHeight; }
    // The note on the chart while points were dropped; hidden otherwise.
    QLabel* DroppedLabel() const { return FDroppedLabel; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXXYChart(QWidget* owner, std::unique_ptr<TXYChartModel> model);
    void Build();
    // Takes the model's points into the curves: the new ones, or all after
    // a clear or a trim.
    void SyncCurves();
    void ApplyCurves();
    void ShowDropped();
    bool RunMode() const;

    TXYChartModel& FModel;
    QLabel* FNameLabel = nullptr;
    TChart* FChart = nullptr;
    QLabel* FDroppedLabel = nullptr;
    // What the curves show: the model's generation and, per curve, how many
    // of its points.
    uint64_t FShownGeneration = ~uint64_t(0);
    std::array<size_t, TXYChartModel::MaxCurves> FShownPoints{};
    uint64_t FShownFullRange = 0;
    int FLabelHeight = 0;
};
