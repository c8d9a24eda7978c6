#pragma once

// The in/out channel's widget: a small grey box with the name, the input
// formula, an arrow and the output formula. It shows no value; the model
// forwards on the decoding thread. After a session it also shows how many
// results could not be forwarded.

#include "uPXControls.h"

#include "models/uInOutModel.h"

#include <memory>

class QLabel;

class TPXInOut : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int LineHeight = 20;
    static constexpr int ArrowWidth = 28;

    // A new in/out channel (its model joins the sheet's model).
    explicit TPXInOut(QWidget* owner);
    // The view of a model that exists.
    TPXInOut(QWidget* owner, TInOutModel& model);

    TInOutModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void Layout() override;
    void LanguageChanged() override { Refresh(); }
    TEEListing* GetListing(TPropertyEditor& editor) override;

    QLabel* NameLabel() const { return FNameLabel; }
    QLabel* InLabel() const { return FInLabel; }
    QLabel* OutLabel() const { return FOutLabel; }
    QLabel* ArrowImage() const { return FArrowImage; }
    QLabel* RefusedLabel() const { return FRefusedLabel; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXInOut(QWidget* owner, std::unique_ptr<TInOutModel> model);
    void Build();
    void PlaceRefusedMark();

    TInOutModel& FModel;
    QLabel* FNameLabel = nullptr;
    QLabel* FInLabel = nullptr;
    QLabel* FOutLabel = nullptr;
    QLabel* FArrowImage = nullptr;
    QLabel* FRefusedLabel = nullptr;
};
