#pragma once

// The remote label's widget: the last text received on its channel, centred
// and word-wrapped over the inner area. The text is shown as plain text:
// what a peer sends never decides how the label renders or what it loads.

#include "uPXControls.h"

#include "models/uRemoteLabelModel.h"

#include <memory>

class QLabel;

class TPXRemoteLabel : public TPXElement
{
    Q_OBJECT

public:
    // A new remote label (its model joins the sheet's model).
    explicit TPXRemoteLabel(QWidget* owner);
    // The view of a model that exists.
    TPXRemoteLabel(QWidget* owner, TRemoteLabelModel& model);

    TRemoteLabelModel& Model() const { return FModel; }

    void Refresh() override;
    void LookChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    QLabel* TextLabel() const { return FTextLabel; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXRemoteLabel(QWidget* owner, std::unique_ptr<TRemoteLabelModel> model);
    void Build();

    TRemoteLabelModel& FModel;
    QLabel* FTextLabel = nullptr;
};
