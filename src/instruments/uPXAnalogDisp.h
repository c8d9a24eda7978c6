#pragma once

// The analog display and slider's widget: paints a TAnalogDispModel as up to
// two caption lines with read-outs, the gauge, and scale numbers below or
// beside it; the gauge's handle sends the chosen value through the model.
// Where the parts go follows from font metrics, so the widget decides it:
// an option that adds or removes a caption line or the scale numbers resizes
// the instrument so that the gauge keeps its size, and turning the
// orientation turns the gauge by a quarter (neither while a file is read).

#include "uAnalogDisp.h"
#include "uPXControls.h"

#include "models/uAnalogDispModel.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;

class TPXAnalogDisp : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int IndicatorHeight = 6;

    // A new analog display (its model joins the sheet's model).
    explicit TPXAnalogDisp(QWidget* owner);
    // The view of a model that exists.
    TPXAnalogDisp(QWidget* owner, TAnalogDispModel& model);
    ~TPXAnalogDisp() override;

    TAnalogDispModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    void KindChanged() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // Sends a value as the slider does and shows the send indicator; answers
    // its kind (TAnim::Sent, NotSent or Rejected).
    int SendValue(double value);

    // The parts, for the tests and the edit-mode pictures.
    TAnalogDisp* Gauge() const { return FGauge; }
    QLabel* InCaption() const { return FInCaption; }
    QLabel* OutCaption() const { return FOutCaption; }
    QLabel* InValue() const { return FInValue; }
    QLabel* OutValue() const { return FOutValue; }
    const std::vector<QLabel*>& ScaleLabels() const { return FScaleLabels; }
    int CaptionBlockHeight() const { return FCaptionHeight; }
    int LabelRowHeight() const { return FLabelRow; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    // The options that decide which parts are shown and how the gauge lies.
    struct TShownOptions
    {
        int32_t Mode = 0;
        bool Vertical = false;
        bool ShowName = false;
        bool ShowOutName = false;
        bool ShowSource = false;
        bool ShowOutSource = false;
        bool ShowUnit = false;
        bool ShowNumeric = false;
        bool ScaleLabeling = false;
        bool operator==(const TShownOptions&) const = default;
    };

    TPXAnalogDisp(QWidget* owner, std::unique_ptr<TAnalogDispModel> model);
    void Build();
    TShownOptions ModelOptions() const;
    // Follows a change of the model's options: turns the gauge, keeps its
    // size while parts come or go, or just arranges the parts anew.
    void FollowOptions();
    void TurnGauge(QSize before);
    void KeepGaugeSize(QSize before);
    // True while the project's file set is being read: the stored size holds.
    bool Loading() const;
    void ApplyFonts();
    // Builds the caption texts, shows and hides the four labels and sets the
    // caption block and label row heights.
    void ArrangeCaptions();
    void RebuildScaleLabels();
    // Hides or shows the scale labels along the gauge and places them; the
    // gauge's geometry along the scale must be set.
    void PlaceScaleLabels();
    int WidestScaleLabel(bool visibleOnly) const;
    void SliderMoved(double pos);
    void SliderReleased(double pos, bool cancelled);
    void ShowOutputValue();

    TAnalogDispModel& FModel;
    TAnalogDisp* FGauge = nullptr;
    QLabel* FInCaption = nullptr;
    QLabel* FOutCaption = nullptr;
    QLabel* FInValue = nullptr;
    QLabel* FOutValue = nullptr;
    std::vector<QLabel*> FScaleLabels;
    int FCaptionHeight = 0;
    int FLabelRow = 0;
    TShownOptions FShown;
};
