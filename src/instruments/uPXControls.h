#pragma once

// The instrument base of the user interface: every instrument on a sheet is
// a TPXElement, a panel that shows one instrument model (models/uPXModel.h)
// with a coloured frame, follows the model's changes and lends edit mode its
// picture. The model holds all state; the widget only paints it and handles
// the mouse.
//
// A widget and its model go together: deleting the widget removes the model
// from its sheet, and a model that goes (a project reset, a sheet deleted)
// takes its widget along. User-interface thread only.

#include "models/uPXModel.h"
#include "properties/uPropertyAccess.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class QPushButton;
class TEEListing;
class TPropertyEditor;
class TPXElement;

// Values with the top byte set name a system colour and come from the palette.
QColor PXColor(TColor color);
// The colour a stored font is painted in: the platform's "default" colour is
// black, whatever the theme.
QColor PXFontColor(const TFontSpec& font);

// ---------------------------------------------------------------------------
// Edit mode's side of an instrument

// The instrument's picture on the edit layer of its sheet. Edit mode builds
// it (PXEditHooks().MakeEditFrame) and the instrument owns it, so the picture
// goes with its instrument. The sheet therefore deletes its instruments
// before its edit layer.
class TEditFrame
{
public:
    virtual ~TEditFrame() = default;
    // Takes the instrument's bounds and paints it again.
    virtual void FollowBounds() = 0;
    virtual void RaiseImage() = 0;
    virtual void LowerImage() = 0;
};

// Installed by edit mode at start-up; every member is optional.
struct TPXEditHooks
{
    std::function<std::unique_ptr<TEditFrame>(TPXElement&)> MakeEditFrame;
    // Moves the selection rings after an instrument's bounds changed.
    std::function<void()> UpdateFrames;
};
TPXEditHooks& PXEditHooks();

// ---------------------------------------------------------------------------
// The shape that fills an instrument: background fill and frame pen.

class TPXFrame : public QWidget
{
public:
    explicit TPXFrame(QWidget* parent);

    TColor BrushColor = clWhite;
    TColor PenColor = clSilver;
    int32_t PenWidth = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// ---------------------------------------------------------------------------

class TPXElement : public QWidget, public TPXView, public TModelHolder
{
    Q_OBJECT

public:
    ~TPXElement() override;

    TPXModel& Model() const { return *FModel; }
    TPXModel* PXModel() const override { return FModel; }

    // The sheet widget that shows this instrument, or null on its own.
    QWidget* Sheet() const { return FSheet; }

    std::unique_ptr<TEditFrame> EditFrame;
    TPXFrame* Frame = nullptr;

    // Shortcuts to the model, for the widgets and the tests.
    bool IsAttached() const { return FModel->IsAttached; }
    QString Name() const { return FModel->Name(); }
    QString Source() const { return FModel->Source(); }

    // Repaints what depends on the model's value.
    virtual void Refresh() {}
    // Places the parts anew (size, frame width and option changes).
    virtual void Layout() {}
    // Name, formula or a caption option changed.
    virtual void CaptionChanged() { Layout(); }
    // Fonts and colours of the parts.
    virtual void LookChanged() {}
    // A kind's own option; the kind reads what it needs.
    virtual void KindChanged() {}
    // The kind's listing on `editor`, built there on first use; null for a
    // kind without one.
    virtual TEEListing* GetListing(TPropertyEditor&) { return nullptr; }
    virtual void LanguageChanged() {}
    // Paste: a copy of this instrument on the current sheet at 0,0 (the
    // model's Duplicate); the copy's widget, or null.
    TPXElement* Duplicate();

    // Lets the edit picture follow the instrument (after any visible change).
    void UpdateEditFrame();

    void ModelChanged(TPXAspect aspect) override;
    void ModelDestroyed() override;

protected:
    // A view of a model that lives on (a sheet's, usually). The owner is the
    // sheet's widget, which holds the sheet's model (TModelHolder).
    TPXElement(QWidget* owner, TPXModel& model);
    // A new instrument: the model joins the owner's sheet model, or stays
    // with the widget when there is none.
    TPXElement(QWidget* owner, std::unique_ptr<TPXModel> model);
    // Kinds call this at the end of their constructor, once their parts exist.
    void Start();
    void resizeEvent(QResizeEvent* event) override;

private:
    void Init(QWidget* owner);
    void FollowModelBounds();
    void FollowModelLook();

    QWidget* FSheet = nullptr;
    TPXModel* FModel = nullptr;
    std::unique_ptr<TPXModel> FOwnModel;
    bool FModelGone = false;
    bool FFollowing = false;
};

// The widget that shows a model, or null.
TPXElement* ViewOf(const TPXModel* model);

// ---------------------------------------------------------------------------
// The listing rows every kind has, on the accessors of the model base; each
// call adds its rows to the listing `editor` is building.
namespace PXRows {
void Place(TPropertyEditor& editor);     // "Position" (X, Y) and "Abmaße" (width, height)
void BackColor(TPropertyEditor& editor); // "Hintergrundfarbe"
void Frame(TPropertyEditor& editor);     // "Rahmenfarbe" and "Rahmenbreite"
} // namespace PXRows

// ---------------------------------------------------------------------------
// The widgets of the kinds. Each kind hands in how to show one of its models
// and how to build its listing; RegisterPXWidgetKinds (uPXKindViews.h)
// registers them all at start-up.

struct TPXWidgetKind
{
    std::string ClassTag;
    std::function<TPXElement*(QWidget* sheet, TPXModel&)> MakeView;
    std::function<void(TPropertyEditor&)> BuildListing;
};

void RegisterPXWidgetKind(TPXWidgetKind kind);
bool HasPXWidgetKind(std::string_view classTag);
// The widget for a model that has none yet; null for a kind without one.
TPXElement* MakeInstrumentView(QWidget* sheet, TPXModel& model);
// Builds or rebuilds every kind's listing in start-up order, in the current
// language (a language change), on the panel `editor`.
void BuildPXListings(TPropertyEditor& editor);

// ---------------------------------------------------------------------------
// The send button of the kinds that send what the user typed (numeric
// output, string send): one picture, an arrow towards the device, scaled to
// the button.

class TSendGlyph
{
public:
    static constexpr int ImageSize = 100;
    // Pixels of this colour in the picture are transparent.
    static constexpr TColor KeyColor = 0x00DDDDDD;

    // The picture: the arrow on the key colour, ImageSize square.
    static QImage Image();

    // Gives `button` the picture scaled to `size` pixels square, the key
    // colour transparent; no picture below one pixel. The scaled picture is
    // kept until the size changes.
    void Apply(QPushButton& button, int size);
    const QImage& Glyph() const { return FGlyph; }

private:
    QImage FImage;
    QImage FGlyph;
};

// Area-averaging scale (a box filter) in two passes, rows first, then
// columns. Target pixel j takes the source pixels in [j·q, (j+1)·q), q being
// source size ÷ target size, each weighted by the part of it inside; edges
// within 0.000001 of a pixel border count as on it. Alpha is carried along.
QImage AreaScale(const QImage& source, int width, int height);
