/*
 * Holds what every instrument view shares: the TPXElement base that binds a widget to its
 * TPXModel, the TPXFrame painted behind the parts, the common property rows, the registry of view
 * kinds, and the send button's picture. A model reports changes through ModelChanged, which
 * dispatches by aspect to the virtual hooks each kind overrides; derived constructors call Start
 * once their parts exist. A new model goes to the sheet model when the owner holds one, else to
 * the view; the view removes its model when destroyed, and ModelDestroyed deletes the view. The
 * registry keeps one entry per class tag, which MakeInstrumentView and BuildPXListings search.
 */
#include "uPXControls.h"

#include "models/uProjectModel.h"
#include "properties/uPropertyRows.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <vector>

QColor PXColor(TColor color)
{
    return ToQColor(color);
}

QColor PXFontColor(const TFontSpec& font)
{
    // A font left at DefaultFontColor draws in black.
    return font.Color == DefaultFontColor ? QColor(Qt::black) : ToQColor(font.Color);
}

TPXEditHooks& PXEditHooks()
{
    // One hook set for the whole program; every use checks a hook before calling it, so views work
    // while none is set.
    static TPXEditHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------

TPXFrame::TPXFrame(QWidget* parent) : QWidget(parent)
{
    // The shape only draws; pointer events belong to the instrument.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPXFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), PXColor(BrushColor));
    // The band is capped at half the shorter side plus one, so a thick frame on a small instrument
    // fills it rather than overflowing: PenWidth 10 on a 12 x 8 widget gives 8 / 2 + 1 = 5.
    const int w = std::min<int>(PenWidth, std::min(width(), height()) / 2 + 1);
    // With no pen only the fill is drawn.
    if (w <= 0)
        return;
    // The pen lies inside the bounds, as a band of w pixels along each edge.
    const QColor pen = PXColor(PenColor);
    p.fillRect(0, 0, width(), w, pen);
    p.fillRect(0, height() - w, width(), w, pen);
    p.fillRect(0, 0, w, height(), pen);
    p.fillRect(width() - w, 0, w, height(), pen);
}

// ---------------------------------------------------------------------------

namespace {

// The sheet model behind a sheet's widget, or null.
TSheetModel* SheetModelOf(QWidget* owner)
{
    // Only an owner that is a TModelHolder has a sheet model; any other owner, or none, gives
    // null.
    const auto* holder = dynamic_cast<TModelHolder*>(owner);
    return holder ? holder->SheetModel() : nullptr;
}

} // namespace

TPXElement::TPXElement(QWidget* owner, TPXModel& model) : QWidget(owner), FModel(&model)
{
    FModel->SetView(this);
    Init(owner);
}

// The view of a new model. With no sheet model behind the owner the view keeps the model in
// FOwnModel, and it dies with the view.
TPXElement::TPXElement(QWidget* owner, std::unique_ptr<TPXModel> model)
    : QWidget(owner), FModel(model.get())
{
    FModel->SetView(this);
    if (TSheetModel* sheet = SheetModelOf(owner))
        sheet->Adopt(std::move(model)); // the view is there: no second widget
    else
        FOwnModel = std::move(model);
    Init(owner);
}

void TPXElement::Init(QWidget* owner)
{
    FSheet = owner;
    setAutoFillBackground(false);
    // The frame is the first child and is lowered, so the parts the derived constructor adds draw
    // over it.
    Frame = new TPXFrame(this);
    Frame->lower();
    FollowModelLook();
    // Zero geometry until Start applies the model's bounds, so FollowModelBounds finds a
    // difference and lays out.
    setGeometry(0, 0, 0, 0);
}

// Virtual calls from the base constructor reach only the base's versions, so each derived
// constructor calls this after building its parts. Bounds come first so Layout has a size, then
// look, caption, look hook and value.
void TPXElement::Start()
{
    FollowModelBounds();
    FollowModelLook();
    CaptionChanged();
    LookChanged();
    Refresh();
    // The edit frame is made only if the edit layer installed its hook.
    if (PXEditHooks().MakeEditFrame)
        EditFrame = PXEditHooks().MakeEditFrame(*this);
    // A view without an owner widget stays hidden.
    if (FSheet)
        show();
}

TPXElement::~TPXElement()
{
    // The edit frame goes first, while the view is still whole.
    EditFrame.reset();
    // When the model's own destruction started this, FModel is already null and must not be
    // touched.
    if (FModelGone)
        return;
    // The view detaches only if the model still names it as its view.
    if (FModel->View() == this)
        FModel->SetView(nullptr);
    // The model goes with its widget.
    if (!FOwnModel && FModel->Sheet() && !FModel->IsAttached)
        FModel->Sheet()->Remove(FModel);
}

// The flag keeps the destructor away from the model that is going; the view deletes itself, so
// nothing may use it after this call.
void TPXElement::ModelDestroyed()
{
    FModelGone = true;
    FModel = nullptr;
    delete this;
}

TPXElement* ViewOf(const TPXModel* model)
{
    // Null for a null model or for a view that is not an instrument view.
    return model ? dynamic_cast<TPXElement*>(model->View()) : nullptr;
}

TPXElement* TPXElement::Duplicate()
{
    // The copy's view is found through its model; null if the copy has no instrument view.
    return ViewOf(FModel->Duplicate());
}

void TPXElement::ModelChanged(TPXAspect aspect)
{
    switch (aspect) {
    case TPXAspect::Bounds:
        FollowModelBounds();
        if (PXEditHooks().UpdateFrames)
            PXEditHooks().UpdateFrames();
        break;
    case TPXAspect::Look:
        // FrameWidth comes with the look and each kind's Layout insets its parts by it, so a look
        // change lays out again.
        FollowModelLook();
        LookChanged();
        Layout();
        break;
    case TPXAspect::Caption:
        CaptionChanged();
        break;
    case TPXAspect::Value:
        Refresh();
        break;
    case TPXAspect::Layout:
        FollowModelLook();
        Layout();
        break;
    case TPXAspect::Kind:
        KindChanged();
        break;
    }
    // A value drawn by the periodic refresh leaves the edit picture alone
    // outside edit mode: entering edit mode paints every picture anew, and
    // the refresh must not render pictures nobody sees.
    const TSheetModel* sheet = FModel->Sheet();
    if (aspect != TPXAspect::Value || !sheet || sheet->Project().EditModeOn())
        UpdateEditFrame();
}

void TPXElement::FollowModelBounds()
{
    const QRect bounds(FModel->Left(), FModel->Top(), FModel->Width(), FModel->Height());
    // Equal bounds return at once, so a model that merely echoes the widget's geometry causes no
    // second layout.
    if (geometry() == bounds)
        return;
    // FFollowing is set only while setGeometry runs, marking the change as coming from the model.
    FFollowing = true;
    setGeometry(bounds);
    FFollowing = false;
    // A hidden control gets its resize event only when shown; the parts and
    // the edit picture must fit right away.
    Frame->setGeometry(rect());
    Layout();
}

void TPXElement::FollowModelLook()
{
    Frame->BrushColor = FModel->GetBackColor();
    Frame->PenColor = FModel->PenColor();
    Frame->PenWidth = FModel->FrameWidth();
    Frame->update();
}

void TPXElement::UpdateEditFrame()
{
    if (EditFrame)
        EditFrame->FollowBounds();
}

void TPXElement::resizeEvent(QResizeEvent* event)
{
    // A resize that does not come through the model also keeps frame and parts fitted.
    QWidget::resizeEvent(event);
    Frame->setGeometry(rect());
    Layout();
}

// ---------------------------------------------------------------------------

namespace PXRows {

using E = TPXModel;

void Place(TPropertyEditor& editor)
{
    // Written against TPXModel, so these rows serve every kind's listing.
    TEEEIntPaar::Create<E>(editor, PXText("upxcontrols.spxpos", "Position", "Position"),
                           "X =", "Y =", &E::Left, &E::SetLeft, &E::Top, &E::SetTop);
    TEEEIntPaar::Create<E>(editor, PXText("upxcontrols.spxsize", "Abmaße", "Size"),
                           PXText("upxcontrols.spxwidth", "Breite", "Width"),
                           PXText("upxcontrols.spxheight", "Höhe", "Height"), &E::Width,
                           &E::SetWidth, &E::Height, &E::SetHeight);
}

void BackColor(TPropertyEditor& editor)
{
    TEEEFarbe::Create<E>(
        editor, PXText("upxcontrols.spxbackcol", "Hintergrundfarbe", "Background color"),
        [](E& e) { return e.GetBackColor(); }, [](E& e, TColor c) { e.SetBackColor(c); });
}

void Frame(TPropertyEditor& editor)
{
    TEEEFarbe::Create<E>(editor, PXText("upxcontrols.spxframecol", "Rahmenfarbe", "Frame color"),
                         &E::FrameColor, &E::SetFrameColor);
    TEEEIntFeld::Create<E>(editor,
                           PXText("upxcontrols.spxframewidth", "Rahmenbreite", "Frame width"),
                           &E::FrameWidth, &E::SetFrameWidth);
}

} // namespace PXRows

// ---------------------------------------------------------------------------

namespace {

std::vector<TPXWidgetKind>& WidgetKinds()
{
    // A function-local static is built on first use, so kinds can register from any file without
    // depending on initialisation order.
    static std::vector<TPXWidgetKind> kinds;
    return kinds;
}

} // namespace

void RegisterPXWidgetKind(TPXWidgetKind kind)
{
    // A repeated tag replaces the earlier entry in place, keeping its position in the list.
    for (TPXWidgetKind& known : WidgetKinds())
        if (known.ClassTag == kind.ClassTag) {
            known = std::move(kind);
            return;
        }
    WidgetKinds().push_back(std::move(kind));
}

bool HasPXWidgetKind(std::string_view classTag)
{
    for (const TPXWidgetKind& kind : WidgetKinds())
        if (kind.ClassTag == classTag && kind.MakeView)
            return true;
    // A kind counts only if it has a view maker; an entry with just a listing builder does not.
    return false;
}

TPXElement* MakeInstrumentView(QWidget* sheet, TPXModel& model)
{
    // A model that already has a view, or is attached, gets no new one; its present view is
    // returned, or null if that is not an instrument view.
    if (model.View() || model.IsAttached)
        return ViewOf(&model);
    // The first entry with the model's tag and a maker builds the view; an unknown tag gives null.
    for (const TPXWidgetKind& kind : WidgetKinds())
        if (kind.ClassTag == model.ClassTag && kind.MakeView)
            return kind.MakeView(sheet, model);
    return nullptr;
}

// Registry entries whose tag is missing from PXKinds get no listing here.
void BuildPXListings(TPropertyEditor& editor)
{
    // In the kinds' start-up order.
    for (const TPXKind& kind : PXKinds())
        for (const TPXWidgetKind& widget : WidgetKinds())
            if (widget.ClassTag == kind.ClassTag && widget.BuildListing)
                widget.BuildListing(editor);
}

// ---------------------------------------------------------------------------
// The send button's picture

namespace {

// A scale boundary this close to a pixel edge lies on it, so that ratios
// such as 100 / 3 do not leave slivers of weight behind.
constexpr double EdgeSnap = 0.000001;

double Snap(double x)
{
    // A value within EdgeSnap of an integer becomes that integer; any other passes unchanged.
    const double r = std::round(x);
    return std::fabs(x - r) < EdgeSnap ? r : x;
}

// One line of n pixels (four channels each, `stride` values apart) onto m
// pixels.
void ScaleLine(const double* src, int n, int stride, double* dst, int m, int dstStride)
{
    // q is source pixels per output pixel. Output pixel j covers the source span from j * q to (j
    // + 1) * q and takes the overlap-weighted sum of the pixels there divided by q, their average:
    // n = 3, m = 2 gives q = 1.5 and pixel 0 = (p0 + 0.5 * p1) / 1.5.
    const double q = double(n) / double(m);
    for (int j = 0; j < m; ++j) {
        const double from = Snap(j * q);
        // The span's end is capped at n, so no pixel past the line is read.
        const double to = std::min(Snap((j + 1) * q), double(n));
        double sum[4] = {0, 0, 0, 0};
        for (int i = int(std::floor(from)); i < n && i < to; ++i) {
            const double weight = std::min(to, i + 1.0) - std::max(from, double(i));
            if (weight <= 0)
                continue;
            // The stride lets one routine walk a row (4 doubles per pixel) or a column (a whole
            // row of doubles per pixel).
            const double* p = src + size_t(i) * size_t(stride);
            for (int c = 0; c < 4; ++c)
                sum[c] += weight * p[c];
        }
        double* d = dst + size_t(j) * size_t(dstStride);
        for (int c = 0; c < 4; ++c)
            d[c] = sum[c] / q;
    }
}

int ToChannel(double v)
{
    // Rounded to the nearest integer and clamped to the 0..255 channel range.
    return std::clamp(int(std::lround(v)), 0, 255);
}

} // namespace

// Resizes by area averaging, rows first and then columns, each output pixel being the mean of the
// source area it covers. A null source or a size below 1 gives a null image.
QImage AreaScale(const QImage& source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1)
        return {};
    // ARGB32 is not premultiplied, so the four channels are averaged independently, alpha
    // included.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    const int sw = src.width();
    const int sh = src.height();
    std::vector<double> in(size_t(sw) * size_t(sh) * 4);
    for (int y = 0; y < sh; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < sw; ++x) {
            double* p = &in[(size_t(y) * size_t(sw) + size_t(x)) * 4];
            p[0] = qRed(line[x]);
            p[1] = qGreen(line[x]);
            p[2] = qBlue(line[x]);
            p[3] = qAlpha(line[x]);
        }
    }
    // Rows first: sh rows of sw pixels become sh rows of width pixels.
    std::vector<double> rows(size_t(width) * size_t(sh) * 4);
    for (int y = 0; y < sh; ++y)
        ScaleLine(&in[size_t(y) * size_t(sw) * 4], sw, 4, &rows[size_t(y) * size_t(width) * 4],
                  width, 4);
    // Then columns: every column of sh pixels becomes height pixels.
    std::vector<double> out(size_t(width) * size_t(height) * 4);
    for (int x = 0; x < width; ++x)
        ScaleLine(&rows[size_t(x) * 4], sh, width * 4, &out[size_t(x) * 4], height, width * 4);

    QImage result(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double* p = &out[(size_t(y) * size_t(width) + size_t(x)) * 4];
            line[x] = qRgba(ToChannel(p[0]), ToChannel(p[1]), ToChannel(p[2]), ToChannel(p[3]));
        }
    }
    return result;
}

QImage TSendGlyph::Image()
{
    const int n = ImageSize;
    QImage image(n, n, QImage::Format_ARGB32);
    // The picture is drawn on KeyColor, which Apply later makes transparent.
    image.fill(ToQColor(KeyColor));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A bold arrow pointing out of the instrument, towards the device.
    QPainterPath arrow;
    arrow.moveTo(12, 38);
    arrow.lineTo(52, 38);
    arrow.lineTo(52, 16);
    arrow.lineTo(90, 50);
    arrow.lineTo(52, 84);
    arrow.lineTo(52, 62);
    arrow.lineTo(12, 62);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1F, 0x5F, 0xA8), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0x2D, 0x7D, 0xD2));
    p.drawPath(arrow);
    return image;
}

void TSendGlyph::Apply(QPushButton& button, int size)
{
    // A size below 1 clears the cached glyph as well as the icon, so a later positive size builds
    // it again.
    if (size < 1) {
        FGlyph = QImage();
        button.setIcon(QIcon());
        return;
    }
    if (FGlyph.width() == size)
        return; // scaled already; the picture never changes
    // The large picture is drawn once and kept; every size is scaled from it, never from an
    // earlier glyph.
    if (FImage.isNull())
        FImage = Image();
    FGlyph = AreaScale(FImage, size, size);
    // The key colour leaves the button face showing through.
    const QRgb key = ToQColor(KeyColor).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < FGlyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FGlyph.scanLine(y));
        for (int x = 0; x < FGlyph.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key)
                line[x] = 0;
    }
    button.setIcon(QIcon(QPixmap::fromImage(FGlyph)));
    // The icon size is the glyph's own, so the button shows it unscaled.
    button.setIconSize(FGlyph.size());
}
