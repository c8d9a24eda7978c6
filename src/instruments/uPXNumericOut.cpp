#include "uPXNumericOut.h"

#include "uPXNumericDisp.h"

#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "uikit/uColors.h"
#include "uikit/uLangStrings.h"
#include "uikit/uSendAnim.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using O = TNumericOutModel;

// The panel keeps the kind's listing under this name.
constexpr char ListingKind[] = "PXNumericOut";

// The model answers with the indicator's own kinds.
static_assert(int(TNumericOutModel::SendSent) == TAnim::Sent);
static_assert(int(TNumericOutModel::SendNotSent) == TAnim::NotSent);
static_assert(int(TNumericOutModel::SendRejected) == TAnim::Rejected);

// A scale boundary this close to a pixel edge lies on it, so that ratios
// such as 100 / 3 do not leave slivers of weight behind.
constexpr double EdgeSnap = 0.000001;

double Snap(double x)
{
    const double r = std::round(x);
    return std::fabs(x - r) < EdgeSnap ? r : x;
}

// One line of n pixels (four channels each, `stride` values apart) onto m
// pixels.
void ScaleLine(const double* src, int n, int stride, double* dst, int m, int dstStride)
{
    const double q = double(n) / double(m);
    for (int j = 0; j < m; ++j) {
        const double from = Snap(j * q);
        const double to = std::min(Snap((j + 1) * q), double(n));
        double sum[4] = {0, 0, 0, 0};
        for (int i = int(std::floor(from)); i < n && i < to; ++i) {
            const double weight = std::min(to, i + 1.0) - std::max(from, double(i));
            if (weight <= 0)
                continue;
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
    return std::clamp(int(std::lround(v)), 0, 255);
}

} // namespace

// ---------------------------------------------------------------------------

QImage AreaScale(const QImage& source, int width, int height)
{
    if (source.isNull() || width < 1 || height < 1)
        return {};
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

QImage NumericOutButtonImage()
{
    const int n = TPXNumericOut::ButtonImageSize;
    QImage image(n, n, QImage::Format_ARGB32);
    image.fill(ToQColor(TPXNumericOut::GlyphKeyColor));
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

// ---------------------------------------------------------------------------

TPXNumericOut::TPXNumericOut(QWidget* owner)
    : TPXNumericOut(owner, std::make_unique<TNumericOutModel>())
{
}

TPXNumericOut::TPXNumericOut(QWidget* owner, std::unique_ptr<TNumericOutModel> model)
    : TPXElement(owner, std::unique_ptr<TPXModel>(model.release())),
      FModel(static_cast<TNumericOutModel&>(TPXElement::Model()))
{
    Build();
}

TPXNumericOut::TPXNumericOut(QWidget* owner, TNumericOutModel& model)
    : TPXElement(owner, model), FModel(model)
{
    Build();
}

void TPXNumericOut::Build()
{
    FUnitLabel = new QLabel(this);
    FUnitLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FCaptionLabel = new QLabel(this);
    FCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* label : {FUnitLabel, FCaptionLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setMargin(0);
    }
    FEdit = new QLineEdit(FModel.EditText(), this);
    FEdit->installEventFilter(this);
    // Typing, pasting and undoing all land in the model, which a send reads
    // and a save writes.
    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != FModel.EditText())
            FModel.SetEditText(text);
    });
    FButton = new QPushButton(this);
    // The edit field keeps the focus, so the next number can be typed at once.
    FButton->setFocusPolicy(Qt::NoFocus);
    connect(FButton, &QPushButton::clicked, this, [this] { Send(); });
    FButtonImage = NumericOutButtonImage();
    Start();
}

TPXNumericOut::~TPXNumericOut()
{
    if (FEdit)
        FEdit->removeEventFilter(this);
}

void TPXNumericOut::CaptionChanged()
{
    if (!FButton)
        return; // still inside the base's construction
    FCaptionLabel->setText(FModel.CaptionText());
    const QString unit = FModel.ShownUnit();
    FUnitWidth = PXTextWidth(*FUnitLabel, unit);
    if (unit.isEmpty())
        FUnitLabel->clear();
    else
        FUnitLabel->setText(unit);
    Layout();
}

void TPXNumericOut::LookChanged()
{
    if (!FButton)
        return;
    const TFontSpec font = FModel.Font();
    ApplyPXFont(*FUnitLabel, font);
    ApplyPXFont(*FCaptionLabel, font);
    ApplyPXFont(*FEdit, font);
    // The caption's and the unit's widths depend on the font.
    CaptionChanged();
}

void TPXNumericOut::KindChanged()
{
    // A load, a paste or a setter gave the model another edit text.
    if (FEdit && FEdit->text() != FModel.EditText())
        FEdit->setText(FModel.EditText());
}

void TPXNumericOut::Layout()
{
    if (!FButton)
        return; // still inside the base's construction
    const int f = FModel.FrameWidth();
    const int W = width();
    const int H = height();
    const int w = PXTextWidth(*FCaptionLabel, FCaptionLabel->text());
    const int labelHeight = std::max(H - 2 * f - 3, 0);
    const int inner = std::max(H - 2 * f, 0);

    const int captionLeft = f + 3;
    FCaptionLabel->setGeometry(captionLeft, f + 3, w, labelHeight);

    const int buttonSize = inner;
    FButton->setGeometry(W - f - buttonSize, f, buttonSize, buttonSize);

    const int unitLeft = W - f - FUnitWidth - buttonSize - 3;
    FUnitLabel->setGeometry(unitLeft, f + 3, FUnitWidth, labelHeight);

    const int editLeft = w < 1 ? f : captionLeft + w + 5;
    int editWidth = FUnitWidth < 1 ? W - f - buttonSize - editLeft : unitLeft - editLeft - 5;
    FEdit->setGeometry(editLeft, f, std::max(editWidth, 0), inner);

    MakeGlyph(buttonSize - 4);
}

void TPXNumericOut::MakeGlyph(int size)
{
    if (size < 1) {
        FGlyph = QImage();
        FButton->setIcon(QIcon());
        return;
    }
    if (FGlyph.width() == size)
        return; // scaled already; the image never changes
    FGlyph = AreaScale(FButtonImage, size, size);
    // The key colour leaves the button face showing through.
    const QRgb key = ToQColor(GlyphKeyColor).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < FGlyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FGlyph.scanLine(y));
        for (int x = 0; x < FGlyph.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key)
                line[x] = 0;
    }
    FButton->setIcon(QIcon(QPixmap::fromImage(FGlyph)));
    FButton->setIconSize(FGlyph.size());
}

TEEListing* TPXNumericOut::GetListing(TPropertyEditor& editor)
{
    if (!editor.KindListing(ListingKind))
        BuildListing(editor);
    return editor.KindListing(ListingKind);
}

// ---------------------------------------------------------------------------
// Typing and sending

bool TPXNumericOut::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit && event->type() == QEvent::KeyPress)
        return FilterKey(static_cast<QKeyEvent&>(*event));
    return TPXElement::eventFilter(watched, event);
}

bool TPXNumericOut::FilterKey(QKeyEvent& key)
{
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        Send();
        return true;
    }
    const QString text = key.text();
    // Keys that type nothing (arrows, Home, Delete), control characters
    // (backspace) and shortcuts such as Ctrl+C are the edit field's business.
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    if (text.size() != 1)
        return true;
    return !FModel.AcceptsTyped(text.at(0));
}

int TPXNumericOut::Send()
{
    const int kind = FModel.Send();
    TAnim::Show(this, width(), IndicatorHeight, kind);
    return kind;
}

// ---------------------------------------------------------------------------
// The kind's listing

void TPXNumericOut::BuildListing(TPropertyEditor& editor)
{
    // Listings live on the property panel; without one there is nothing to build.
    TEEListing* listing = editor.StartListing(ListingKind);
    if (!listing)
        return;

    const QString show = PXText("upxcontrols.spxshow", "Zeigen", "Show");
    TEEETitel::Create(editor,
                      PXText("upxnumericout.snumotitel", "Numerische Ausgabe", "Numeric Out"));
    TEEELinie::Create(editor);
    TEEEZeichenUAuswahl::Create<O>(editor, PXText("upxcontrols.spxname", "Name", "Name"), show,
                                   &O::Name, &O::SetName, &O::ShowName, &O::SetShowName);
    TEEEAusgangUAuswahl::Create<O>(editor, &O::Source, &O::SetSource, &O::ShowSource,
                                   &O::SetShowSource);
    TEEEZeichenUAuswahl::Create<O>(editor, PXText("upxcontrols.spxunit", "Einheit", "Unit"), show,
                                   &O::UnitText, &O::SetUnitText, &O::ShowUnit, &O::SetShowUnit);
    TEEELinie::Create(editor);
    PXRows::Place(editor);
    TEEELinie::Create(editor);
    TEEEAuswahlFeld::Create<O>(
        editor, PXText("upxnumericout.snumonatval", "Nur Ganzzahlen", "Integer only"), QString(),
        &O::IntOnly, &O::SetIntOnly);
    TEEELinie::Create(editor);
    TEEEFont::Create<O>(editor, PXText("upxcontrols.spxfont", "Schriftart", "Font"), &O::Font,
                        &O::SetFont);
    PXRows::BackColor(editor);
    PXRows::Frame(editor);
    TEEELinie::Create(editor);
    TEEEBeschreibung::Create(
        editor, 140,
        PXText("upxnumericout.snumodescr",
               "Zur Ausgabe von Zahlenwerten an den angegebenen Kanal. Die Formatierung erfolgt "
               "als Zahlenwert (F). Bsp: Ausgang \"#5\" führt mit Eingabe von 12,3 zum Befehl "
               "\"#5F12,3;\".",
               "For sending numeric values to the given output channel. The command is formatted "
               "as numeric value (F). E.g.: Output \"#5\" and keyboard input of 12,3 in the edit "
               "field leads to an output of the command \"#5F12,3;\""));
    TEEELinie::Create(editor);
}

void TPXNumericOut::Register()
{
    RegisterPXWidgetKind({"PXNumericOut",
                          [](QWidget* sheet, TPXModel& model) -> TPXElement* {
                              return new TPXNumericOut(sheet,
                                                       static_cast<TNumericOutModel&>(model));
                          },
                          &TPXNumericOut::BuildListing});
}
