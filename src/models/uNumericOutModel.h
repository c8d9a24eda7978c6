#pragma once

// The numeric output's model: the number the user typed (its edit text),
// sent as a number frame to the channel its formula names (exactly one
// channel reference such as #5). A caption made of its name and formula may
// precede the number, a unit text follow it.

#include "models/uPXModel.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <string>

class TNumericOutModel : public TPXModel
{
public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 40;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr int32_t MaxUnitLength = 10;

    TNumericOutModel();

    void Reset() override;

    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    // Integers only: the separators and the exponent cannot be typed.
    bool IntOnly() const { return FIntOnly; }
    void SetIntOnly(bool intOnly);
    // The number as typed; it goes out exactly like this.
    QString EditText() const { return FEditText; }
    void SetEditText(const QString& text);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // The caption as shown ("name=" and "formula=" as far as shown).
    QString CaptionText() const;
    // The unit as shown: empty while it is hidden.
    QString ShownUnit() const;

    // Whether a typed printable character may enter the edit text: digits
    // and the minus sign, and unless IntOnly the decimal separators and the
    // exponent letter.
    bool AcceptsTyped(QChar c) const;

    // The frame a send puts on the wire ("#5F12,3;"); empty when the output
    // formula is not one channel, the edit text is no number or its frame
    // would pass the protocol's frame length.
    std::string OutFrame() const;
    // Sends OutFrame through the project's channel table.
    TSendResult Send();

    // "PXNUMERICOUT".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    bool FShowSource = false;
    bool FIntOnly = false;
    QString FEditText = QStringLiteral("0");
    TFontSpec FFont;
};
