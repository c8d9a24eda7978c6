#pragma once

// The time chart's widget: the caption line and the chart, drawn from a
// TTimeChartModel. Each refresh appends the points the model moved in (a
// curve that was cleared or trimmed is drawn anew) and follows the time
// window; the chart's zoom tells the model whether to hold the window.

#include "uChart.h"
#include "uPXControls.h"

#include "models/uTimeChartModel.h"

#include <array>
#include <cstdint>

class QLabel;

class TPXTimeChart : public TPXElement
{
    Q_OBJECT

public:
    // A new time chart (its model joins the sheet's model).
    explicit TPXTimeChart(QWidget* owner);
    // The view of a model that exists.
    TPXTimeChart(QWidget* owner, TTimeChartModel& model);
    ~TPXTimeChart() override;

    TTimeChartModel& Model() const { return FModel; }
    TChart* Chart() const { return FChart; }
    QLabel* NameLabel() const { return FNameLabel; }
    QLabel* LostLabel() const { return FLostLabel; }
    int LabelHeight() const { return FLabelHeight; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    void KindChanged() override;
    void LanguageChanged() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // The step formats of the date-time axis in the current language.
    static void SetStepFormats(TDateTimeIntervalChartSource& source);

    static void BuildListing(TPropertyEditor& editor);
    static void Register();

private:
    TPXTimeChart(QWidget* owner, std::unique_ptr<TTimeChartModel> model);
    void Build();
    // Everything but the points: axes, curves' looks, colours, time mode.
    void ApplySettings();
    // The points the model holds that the chart does not yet, and the window.
    void SyncPoints();
    void UpdateCaption();
    void CurveNames();

    TTimeChartModel& FModel;
    TChart* FChart = nullptr;
    QLabel* FNameLabel = nullptr;
    QLabel* FLostLabel = nullptr;
    int FLabelHeight = 0;
    // Per curve: the model's generation the chart shows, and how many of its points.
    std::array<uint64_t, MaxChartCurves> FShownGeneration{};
    std::array<size_t, MaxChartCurves> FShownPoints{};
};
