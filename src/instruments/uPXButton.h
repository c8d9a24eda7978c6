#pragma once

// The push button's widget: a push button filling the instrument that sends
// the model's frames when worked, and the send indicator with each outcome.

#include "uPXControls.h"

#include "models/uButtonModel.h"

#include <memory>
#include <optional>

class QPushButton;

class TPXButton : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int IndicatorHeight = 6;

    // A new button (its model joins the sheet's model).
    explicit TPXButton(QWidget* owner);
    // The view of a model that exists.
    TPXButton(QWidget* owner, TButtonModel& model);
    ~TPXButton() override;

    TButtonModel& Model() const { return FModel; }

    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    void LanguageChanged() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    QPushButton* Button() const { return FButton; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPXButton(QWidget* owner, std::unique_ptr<TButtonModel> model);
    void Build();
    // Starts the send indicator with an outcome, if there was a send.
    void ShowOutcome(std::optional<TPXModel::TSendResult> result);

    TButtonModel& FModel;
    QPushButton* FButton = nullptr;
};
