#pragma once

// The numeric display: shows the value of its input formula as a number,
// optionally preceded by a caption made of its name and formula and followed
// by a unit text. A number input refreshed by the periodic refresh.

#include "uPXControls.h"

#include <QString>

#include <cstdint>

class QLabel;

class TPXNumericDisp : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 50;
    static constexpr int32_t DefaultFontSize = 16;
    static constexpr int32_t MaxUnitLength = 10;
    // More decimals than this only append zeros to the 15 significant digits
    // of the number text, and an unbounded count would let one setting fill
    // the label with millions of them.
    static constexpr int32_t MaxDecimals = 20;

    explicit TPXNumericDisp(TSheet* owner);
    ~TPXNumericDisp() override;

    void Refresh() override;
    void Reset() override;
    void NameChanged() override;
    void SourceChanged() override;
    void Layout() override;
    void Duplicate() override;
    TEEListing* GetListing() override;

    // Accessors
    int32_t Decimals() const { return FDecimals; }
    void SetDecimals(int32_t decimals); // clamped to 0 .. MaxDecimals
    bool FixedDecimals() const { return FFixedDecimals; }
    void SetFixedDecimals(bool fixed);
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // What the labels show, for the tests and the property panel's preview.
    QLabel* ValueLabel() const { return FValueLabel; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }

    // The kind's shared listing and file set, built once at start-up.
    static void BuildListing();
    static void BuildFileSet();
    static TFLSetOf<TPXElement>* KindFileSet();

private:
    QLabel* FValueLabel = nullptr;
    QLabel* FCaptionLabel = nullptr;
    int32_t FDecimals = 2;
    bool FFixedDecimals = false;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    bool FShowSource = false;
    TFontSpec FFont;
};

// Shared by the numeric kinds ------------------------------------------------

// The caption "name=" and "formula=" as far as they are shown and not empty.
QString PXCaptionText(const TPXElement& e, bool showName, bool showSource);
// Face, size, colour and style of `font` into the control's font and palette.
void ApplyPXFont(QWidget& control, const TFontSpec& font);
// The pixel width of a text in the control's font.
int PXTextWidth(const QWidget& control, const QString& text);

// Hands the kind's builders to the start-up table of kinds; the main window
// calls it before BuildPXKinds.
void RegisterNumericDispKind();
// A new numeric display on the sheet (the add menu and the file set).
TPXElement* CreateNumericDisp(TSheet* sheet);
