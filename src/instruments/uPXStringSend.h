#pragma once

// The string send's widget: a grey strip holding a one-line text field and
// a send button, with an optional caption above. Enter in the field and the
// button send the text; every attempt shows its outcome with the send
// indicator. The text stays in the field.

#include "uPXControls.h"

#include "models/uStringSendModel.h"

#include <memory>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TPXStringSend : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int IndicatorHeight = 6;
    // The strip behind the field and the button, RGB 112,112,112.
    static constexpr TColor StripColor = 0x00707070;

    // A new string send (its model joins the sheet's model).
    explicit TPXStringSend(QWidget* owner);
    // The view of a model that exists.
    TPXStringSend(QWidget* owner, TStringSendModel& model);
    ~TPXStringSend() override;

    TStringSendModel& Model() const { return FModel; }

    void CaptionChanged() override;
    void LookChanged() override;
    void KindChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // Sends the text (Enter and the send button) and starts the send
    // indicator with the outcome, which it answers (TAnim::Sent, NotSent or
    // Rejected).
    int SendText();

    QLabel* CaptionLabel() const { return FCaptionLabel; }
    QLineEdit* TextEdit() const { return FTextEdit; }
    QPushButton* SendButton() const { return FSendButton; }
    QWidget* BackShape() const { return FBackShape; }
    // The caption's height while it is shown, else 0.
    int LabelHeight() const { return FLabelHeight; }
    const QImage& ButtonGlyph() const { return FGlyph.Glyph(); }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPXStringSend(QWidget* owner, std::unique_ptr<TStringSendModel> model);
    void Build();

    TStringSendModel& FModel;
    TPXFrame* FBackShape = nullptr;
    QLineEdit* FTextEdit = nullptr;
    QPushButton* FSendButton = nullptr;
    QLabel* FCaptionLabel = nullptr;
    int FLabelHeight = 0;
    TSendGlyph FGlyph;
};
