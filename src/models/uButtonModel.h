#pragma once

// The push button's model: one frame on the output channel its formula names
// (exactly one channel reference such as #5) each time the user works the
// button. The mode decides what goes out: "F1" on a click, "F1" while
// pressed and "F0" when the press ends, a fixed text ("S" + text) or a fixed
// number ("F" + number) on a click.
//
// Everything here runs on the user-interface thread.

#include "models/uPXModel.h"

#include <QString>

#include <cstdint>
#include <optional>

class TButtonModel : public TPXModel
{
public:
    enum TMode : int32_t
    {
        ModeStandard = 0,
        ModeOnOff = 1,
        ModeFreeText = 2,
        ModeFreeNumber = 3
    };

    static constexpr int32_t DefaultWidth = 100;
    static constexpr int32_t DefaultHeight = 50;
    static constexpr TColor DefaultBackColor = 0x00707070; // RGB 112, 112, 112
    static constexpr int32_t DefaultFontSize = 9;

    TButtonModel();

    // 0 .. 3; other values are clamped.
    int32_t Mode() const { return FMode; }
    void SetMode(int32_t mode);
    // Sent as typed in mode 2, "#" and ";" included.
    QString FreeText() const { return FFreeText; }
    void SetFreeText(const QString& text);
    double FreeNumber() const { return FFreeNumber; }
    void SetFreeNumber(double number);
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    void NameChanged() override;
    void SourceChanged() override;

    // "name =>formula", "name", "=>formula" or empty, by the show flags.
    QString CaptionText() const;
    // A new button shows its first caption until a name, a formula or a show
    // flag is set for the first time (a load, a paste or an edit).
    bool CaptionPending() const { return FCaptionPending; }

    // What a user's action sends; nullopt when the mode sends nothing on it.
    // A click (release over the button, or the keyboard): modes 0, 2, 3.
    std::optional<TSendResult> Click();
    // A press begins (mode 1): "F1". A second press while held sends nothing.
    std::optional<TSendResult> Press();
    // The press ends in whatever way: "F0" once for every press that began,
    // whatever the mode has become since, so a device is never left on.
    std::optional<TSendResult> EndPress();
    bool Held() const { return FHeld; }

    // "PXBUTTON".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    int32_t FMode = ModeStandard;
    QString FFreeText;
    double FFreeNumber = 0.0;
    bool FShowName = false;
    bool FShowSource = false;
    bool FCaptionPending = true;
    bool FHeld = false;
    TFontSpec FFont;
};
