#pragma once

// The numeric output's widget: shows a TNumericOutModel as a caption, an
// edit field for the number, the unit and a send button. Enter and the
// button send; every attempt shows its outcome with the send indicator.

#include "uPXControls.h"

#include "models/uNumericOutModel.h"

#include <QImage>
#include <QString>

#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TPXNumericOut : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int IndicatorHeight = 6;

    // A new numeric output (its model joins the sheet's model).
    explicit TPXNumericOut(QWidget* owner);
    // The view of a model that exists.
    TPXNumericOut(QWidget* owner, TNumericOutModel& model);
    ~TPXNumericOut() override;

    TNumericOutModel& Model() const { return FModel; }

    void CaptionChanged() override;
    void LookChanged() override;
    void KindChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // Sends the edit text (Enter and the send button) and starts the send
    // indicator with the outcome, which it answers (TAnim::Sent, NotSent or
    // Rejected).
    int Send();

    QLabel* UnitLabel() const { return FUnitLabel; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }
    QLineEdit* Edit() const { return FEdit; }
    QPushButton* SendButton() const { return FButton; }
    int UnitWidth() const { return FUnitWidth; }
    const QImage& ButtonGlyph() const { return FGlyph.Glyph(); }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPXNumericOut(QWidget* owner, std::unique_ptr<TNumericOutModel> model);
    void Build();
    // The key filter of the edit field: true when the key must not reach it.
    bool FilterKey(QKeyEvent& key);

    TNumericOutModel& FModel;
    QLabel* FUnitLabel = nullptr;
    QLabel* FCaptionLabel = nullptr;
    QLineEdit* FEdit = nullptr;
    QPushButton* FButton = nullptr;
    int FUnitWidth = 0;
    TSendGlyph FGlyph;
};
