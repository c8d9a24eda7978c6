#pragma once

// The switch bar's model: a row or column of 1 to 10 switch elements whose
// pressed states it keeps. A click on an element changes the states by the
// mode and sends one number frame on the output channel its formula names:
// XOR (a radio group, sends the pressed element's index), switch bar
// (independent toggles, sends the index followed by the new state) or DIP
// switch (independent toggles, sends the sum of 2^k over the pressed
// elements k). A caption line with the name and the formula may stand above
// the elements; it adds its own height to the instrument.
//
// The pressed states are not saved: a loaded or pasted bar starts with
// element 0 pressed and selected. User-interface thread only.

#include "models/uPXModel.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class TSwitchModel : public TPXModel
{
public:
    enum TMode : int32_t
    {
        ModeXor = 0,
        ModeSwitchBar = 1,
        ModeDip = 2
    };

    static constexpr int32_t MaxSwitches = 10;
    static constexpr int32_t DefaultCount = 2;
    static constexpr int32_t DefaultWidth = 120;
    static constexpr int32_t DefaultHeight = 50;
    static constexpr TColor DefaultBackColor = 0x00EEEEEE; // (238, 238, 238)
    static constexpr int32_t DefaultFontSize = 9;
    // The caption line's text height until a view measures it in its font
    // (a model without a view: plexato-cli, the core tests).
    static constexpr int32_t DefaultCaptionTextHeight = 15;
    // Room above and below the caption's text.
    static constexpr int32_t CaptionPadding = 4;

    TSwitchModel();

    void NameChanged() override;
    void SourceChanged() override;

    // A click on element i (the elements' one entry point): changes the
    // pressed states by the mode and sends. Nothing when i is not one of
    // the elements in use or when the click changes nothing (the selected
    // element again in XOR mode): then nullopt, and no indicator shows.
    std::optional<TSendResult> Click(int32_t i);

    bool Pressed(int32_t i) const;
    int32_t Selected() const { return FSelected; }

    // "name=formula", "name" or "=formula" as far as shown; plain text.
    QString CaptionText() const;
    bool CaptionShown() const { return FShowName || FShowSource; }
    // Height reserved for the caption line; 0 while none is shown.
    int32_t LabelSpace() const { return FLabelSpace; }
    // The caption line's text height ("Qg" in its font); the view measures
    // it. The instrument grows or shrinks by the change while a caption is
    // shown, so the elements keep their size.
    int32_t CaptionTextHeight() const { return FCaptionTextHeight; }
    void SetCaptionTextHeight(int32_t h);
    // Element i's place in the instrument (elements beyond the count: empty).
    QRect ElementRect(int32_t i) const;

    // Accessors.
    int32_t SwitchCount() const { return FCount; }
    void SetSwitchCount(int32_t n); // clamped to 1..10
    int32_t Mode() const { return FMode; }
    void SetMode(int32_t m); // clamped to 0..2; the pressed states stay
    bool Vertical() const { return FVertical; }
    void SetVertical(bool vertical);
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    // Element i's caption; writing ignores elements at or above the count.
    QString Caption(int32_t i) const;
    void SetCaption(int32_t i, const QString& caption);
    // All elements share one font: reading gives element 0's, writing sets
    // every element's.
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // "PXSWITCH".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    void SetPressed(int32_t i, bool pressed);
    // Reserves the caption line's height (or gives it back) by changing the
    // instrument's height.
    void UpdateLabelSpace();

    int32_t FCount = DefaultCount;
    int32_t FMode = ModeXor;
    int32_t FSelected = 0;
    bool FVertical = false;
    bool FShowName = false;
    bool FShowSource = false;
    int32_t FLabelSpace = 0;
    int32_t FCaptionTextHeight = DefaultCaptionTextHeight;
    std::array<bool, MaxSwitches> FPressed{};
    std::array<QString, MaxSwitches> FCaptions;
    TFontSpec FFont;
};
