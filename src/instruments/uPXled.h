#pragma once

// The LED's widget: the instrument's frame filled with the colour the
// model's value selects, and a centred caption on the face.

#include "uPXControls.h"

#include "models/uLedModel.h"

#include <memory>

class QLabel;

class TPXled : public TPXElement
{
    Q_OBJECT

public:
    // A new LED (its model joins the sheet's model).
    explicit TPXled(QWidget* owner);
    // The view of a model that exists.
    TPXled(QWidget* owner, TLedModel& model);

    TLedModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    QLabel* CaptionLabel() const { return FCaptionLabel; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXled(QWidget* owner, std::unique_ptr<TLedModel> model);
    void Build();

    TLedModel& FModel;
    QLabel* FCaptionLabel = nullptr;
};
