#pragma once

// The numeric display's widget: paints a TNumericDispModel as a caption and
// a right-aligned value label.

#include "uPXControls.h"

#include "models/uNumericDispModel.h"

class QLabel;

class TPXNumericDisp : public TPXElement
{
    Q_OBJECT

public:
    // A new numeric display (its model joins the sheet's model).
    explicit TPXNumericDisp(QWidget* owner);
    // The view of a model that exists.
    TPXNumericDisp(QWidget* owner, TNumericDispModel& model);

    TNumericDispModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // What the labels show, for the tests and the property panel's preview.
    QLabel* ValueLabel() const { return FValueLabel; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXNumericDisp(QWidget* owner, std::unique_ptr<TNumericDispModel> model);
    void Build();

    TNumericDispModel& FModel;
    QLabel* FValueLabel = nullptr;
    QLabel* FCaptionLabel = nullptr;
};

// Shared by the kinds with text parts ---------------------------------------

// Face, size, colour and style of `font` into the control's font and palette.
void ApplyPXFont(QWidget& control, const TFontSpec& font);
// The pixel width of a text in the control's font.
int PXTextWidth(const QWidget& control, const QString& text);
