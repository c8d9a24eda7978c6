#pragma once

// The string send's model: a line of text the user typed, sent as a text
// frame ("#5STest;") to the channel its formula names (exactly one channel
// reference such as #5). The text goes out as typed, "#" and ";" included,
// and stays for the next send and in the project file. A caption of the
// name and "=> formula" may stand above the text field.

#include "models/uPXModel.h"

#include <QString>

#include <cstdint>

class TStringSendModel : public TPXModel
{
public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 50;
    static constexpr int32_t DefaultFontSize = 9;
    // The platform's colour of edit fields (a system colour, painted from
    // the palette).
    static constexpr TColor DefaultEditColor = 0x80000005;

    TStringSendModel();

    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    // The text as typed; a send leaves it in place.
    QString EditText() const { return FEditText; }
    void SetEditText(const QString& text);
    TColor EditColor() const { return FEditColor; }
    void SetEditColor(TColor color);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // The caption above the field: the name and a blank, then "=> " and the
    // formula, each as far as shown and not empty.
    QString CaptionText() const;
    // Whether the caption takes its row (either option set, even when its
    // text is empty).
    bool CaptionShown() const { return FShowName || FShowSource; }

    // Sends the text as a text frame on the output channel, through the
    // model base's checked path. User-interface thread.
    TSendResult Send();

    // "PXSTRINGSEND".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    bool FShowName = false;
    bool FShowSource = false;
    QString FEditText;
    TColor FEditColor = DefaultEditColor;
    TFontSpec FFont;
};
