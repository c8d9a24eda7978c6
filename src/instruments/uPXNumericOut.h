#pragma once

// The numeric output: the user types a number and sends it as a number frame
// to the channel its formula names (exactly one channel reference such as
// #5). Every attempt shows its outcome with the send indicator.

#include "uPXControls.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class TPXNumericOut : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 40;
    static constexpr int32_t DefaultFontSize = 9;
    static constexpr TColor DefaultBackColor = 0x00F0F0F0;
    static constexpr int32_t MaxUnitLength = 10;
    static constexpr int ButtonImageSize = 100;
    // Pixels of this colour in the button image are transparent.
    static constexpr TColor GlyphKeyColor = 0x00DDDDDD;
    static constexpr int IndicatorHeight = 6;

    explicit TPXNumericOut(TSheet* owner);
    ~TPXNumericOut() override;

    void Reset() override;
    void NameChanged() override;
    void SourceChanged() override;
    void Layout() override;
    void Duplicate() override;
    TEEListing* GetListing() override;

    // Sends the edit text as a number frame to OutChannel (Enter and the
    // send button); the outcome goes to the send indicator, which it answers
    // (TAnim::Sent, NotSent or Rejected).
    int Send();

    // Accessors
    QString UnitText() const { return FUnitText; }
    void SetUnitText(const QString& unit); // cut to 10 characters
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool ShowSource() const { return FShowSource; }
    void SetShowSource(bool show);
    bool ShowUnit() const { return FShowUnit; }
    void SetShowUnit(bool show);
    bool IntOnly() const { return FIntOnly; }
    void SetIntOnly(bool intOnly);
    QString EditText() const;
    void SetEditText(const QString& text);
    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    QLabel* UnitLabel() const { return FUnitLabel; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }
    QLineEdit* Edit() const { return FEdit; }
    QPushButton* SendButton() const { return FButton; }
    int UnitWidth() const { return FUnitWidth; }
    const QImage& ButtonGlyph() const { return FGlyph; }

    static void BuildListing();
    static void BuildFileSet();
    static TFLSetOf<TPXElement>* KindFileSet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key filter of the edit field: true when the key must not reach it.
    bool FilterKey(QKeyEvent& key);
    void MakeGlyph(int size);

    QLabel* FUnitLabel = nullptr;
    QLabel* FCaptionLabel = nullptr;
    QLineEdit* FEdit = nullptr;
    QPushButton* FButton = nullptr;
    QString FUnitText;
    bool FShowName = false;
    bool FShowUnit = false;
    bool FShowSource = false;
    int FUnitWidth = 0;
    bool FIntOnly = false;
    QImage FButtonImage;
    QImage FGlyph;
    TFontSpec FFont;
};

// The send button's image: Plexato's send arrow on the key colour, 100 × 100.
QImage NumericOutButtonImage();

// Area-averaging scale (a box filter) in two passes, rows first, then
// columns. Target pixel j takes the source pixels in [j·q, (j+1)·q), q being
// source size ÷ target size, each weighted by the part of it inside; edges
// within 0.000001 of a pixel border count as on it. Alpha is carried along.
QImage AreaScale(const QImage& source, int width, int height);

void RegisterNumericOutKind();
TPXElement* CreateNumericOut(TSheet* sheet);
