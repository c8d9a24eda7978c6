#pragma once

// The file recorder's widget: a small grey box with the recorder icon, the
// caption (name and formula) and the file name. It is shown in edit mode
// only. A file that could not be opened or written turns the file name red,
// with the reason as its tool tip; values that never reached the file are
// counted at the right of the caption line.

#include "uPXControls.h"

#include "models/uFileRecModel.h"

#include <memory>

class QLabel;

class TPXFileRec : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int LineHeight = 20;

    // A new recorder (its model joins the sheet's model).
    explicit TPXFileRec(QWidget* owner);
    // The view of a model that exists.
    TPXFileRec(QWidget* owner, TFileRecModel& model);

    TFileRecModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void KindChanged() override;
    void Layout() override;
    void LanguageChanged() override { Refresh(); }
    TEEListing* GetListing(TPropertyEditor& editor) override;

    QLabel* NameLabel() const { return FNameLabel; }
    QLabel* FileLabel() const { return FFileLabel; }
    QLabel* Icon() const { return FIcon; }
    QLabel* LostLabel() const { return FLostLabel; }
    // The file name is drawn in the failure colour.
    bool ShowsFailure() const { return FShowsFailure; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXFileRec(QWidget* owner, std::unique_ptr<TFileRecModel> model);
    void Build();
    void AlignFileLabel();
    void PlaceLostLabel();

    TFileRecModel& FModel;
    QLabel* FIcon = nullptr;
    QLabel* FNameLabel = nullptr;
    QLabel* FFileLabel = nullptr;
    QLabel* FLostLabel = nullptr;
    bool FShowsFailure = false;
};
