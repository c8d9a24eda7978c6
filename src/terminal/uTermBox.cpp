/*
 * Draws the terminal's character display. Each byte is appended as a cell to a deque, and the
 * cells wrap into lines of fixed width. Append keeps the line count and the next x position up to
 * date, drops the front line once MaxLines or MaxChars is passed, and adjusts the scroll bar.
 * Paints are paced by RequestPaint: PaintRequested stays set until TTermArea::paintEvent clears it
 * and restarts LastPaint. Render keeps a picture of each line on screen between paints, keyed by
 * an absolute line number and the width. It draws only cells added since the last paint, using
 * per-byte tiles cached for the whole program.
 */
#include "uTermBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

constexpr QRgb LineBandColor = 0xFFE0E0E0;
constexpr QRgb LineRuleColor = 0xFF808080;
constexpr QRgb SymbolCellColor = 0xFFF0F0F0;

// A cell's drawing reaches a little beyond its 14 px (wide control pictures,
// the hex digits above the line), so each cell is kept as a transparent tile
// with this margin around the cell and laid over the line background.
constexpr int TileLeft = -5;
// The tile spans 24 x 36 px. It reaches 5 px past the cell on each side, 4 px above it and 2 px
// below it.
constexpr int TileTop = -4;
constexpr int TileWidth = TTermBox::CellWidth + 10;
constexpr int TileHeight = TTermBox::LineHeight + 6;

QFont CellFont(const char* family, int points)
{
    QFont font(QString::fromLatin1(family), points);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Places text by its top edge rather than its baseline, by adding the font's ascent.
void DrawTop(QPainter& p, const QFont& font, qreal x, qreal top, const QString& text)
{
    p.setFont(font);
    p.drawText(QPointF(x, top + QFontMetricsF(font).ascent()), text);
}

// Tiles of every byte as a character cell and as a symbol cell, drawn once
// per box: painting a line is then a row of image copies.
class TCellTiles
{
public:
    // Plain bytes are cached in an array indexed by the byte. Symbol cells also show their byte's
    // hex digits, so their key combines the symbol (upper bits) with the code (low 8 bits); for
    // example, symbol 0x2400 with code 0 gives 0x240000.
    const QImage& Tile(const TTermChar& c)
    {
        if (!c.IsSymbol) {
            auto& slot = Chars[c.Code];
            if (slot.isNull())
                slot = Make(c);
            return slot;
        }
        const auto key = (std::uint32_t(c.Symbol) << 8) | c.Code;
        auto found = Symbols.find(key);
        if (found == Symbols.end())
            found = Symbols.emplace(key, Make(c)).first;
        return found->second;
    }

private:
    QImage Make(const TTermChar& c) const
    {
        QImage tile(TileWidth, TileHeight, QImage::Format_ARGB32_Premultiplied);
        // Transparent so that the line background shows through the margins of the tile.
        tile.fill(Qt::transparent);
        QPainter p(&tile);
        // After this shift, cell coordinates start at 0, which is pixel (5, 4) of the tile.
        p.translate(-TileLeft, -TileTop);
        p.setPen(Qt::black);
        if (c.IsSymbol) {
            // Shades the same band from y 9 to 29 that Render paints white on each line.
            p.fillRect(0, 9, TTermBox::CellWidth, 20, QColor::fromRgb(SymbolCellColor));
            const QString symbol(QChar(c.Symbol));
            QFontMetrics m(SymbolFont);
            // When the face lacks the symbol, the picture is drawn from letters instead.
            if (m.inFontUcs4(c.Symbol))
                DrawTop(p, SymbolFont, (15 - m.horizontalAdvance(symbol)) / 2,
                        8 + (20 - m.height()) / 2, symbol);
            else
                DrawControlPicture(p, c.Symbol);
        } else {
            // The byte is taken as a Unicode code point, so bytes 0 to 255 show as Latin-1.
            const QString glyph(QChar(char16_t(c.Code)));
            DrawTop(p, CharFont, (15 - QFontMetrics(CharFont).horizontalAdvance(glyph)) / 2, 11,
                    glyph);
        }
        // Two upper-case digits, zero-padded: code 10 gives "0A".
        const QString hex = QStringLiteral("%1").arg(c.Code, 2, 16, QLatin1Char('0')).toUpper();
        // The digits sit in the grey band above the line: their baseline is
        // where a face with more inner leading than this one would put it
        // with its top at y - 2.
        p.setFont(HexFont);
        p.drawText(QPointF((14 - QFontMetrics(HexFont).horizontalAdvance(hex)) / 2, 8), hex);
        return tile;
    }

    // Without a face that has the control pictures, the picture is drawn
    // the way those glyphs look: the abbreviation in small letters running
    // diagonally down the cell ("C" over "R" for carriage return).
    void DrawControlPicture(QPainter& p, char32_t symbol) const
    {
        static const char* const names[] = {
            "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",  "VT",
            "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
            "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP",  "DEL"};
        // char32_t is unsigned, so a symbol below 0x2400 wraps to a large index and draws nothing.
        const char32_t index = symbol - 0x2400;
        if (index >= std::size(names))
            return;
        const QString name = QString::fromLatin1(names[index]);
        p.setFont(PictureFont);
        const int n = static_cast<int>(name.size());
        // Three-letter names step 4 px across and 5 px down; two-letter names step 6 and 7. For
        // example, "CR" puts "C" at (2,16) and "R" at (8,23).
        const int step = n > 2 ? 4 : 6;
        const int left = n > 2 ? 1 : 2;
        for (int i = 0; i < n; ++i)
            p.drawText(QPointF(left + i * step, 16 + i * (n > 2 ? 5 : 7)), name.mid(i, 1));
    }

    QFont CharFont = CellFont("DejaVu Sans Mono", 11);
    QFont SymbolFont = CellFont("DejaVu Sans", 12);
    QFont HexFont = CellFont("DejaVu Sans", 6);
    QFont PictureFont = CellFont("DejaVu Sans Condensed", 6);
    std::array<QImage, 256> Chars;
    std::unordered_map<std::uint32_t, QImage> Symbols;
};

TCellTiles& Tiles()
{
    // Made on the first paint, which needs the application's fonts; lives
    // until the program ends.
    static auto* tiles = new TCellTiles;
    return *tiles;
}

} // namespace

TTermArea::TTermArea(TTermBox& box) : QWidget(&box), Box(box)
{
    // Render covers every pixel of the area, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTermArea::paintEvent(QPaintEvent*)
{
    // Clearing PaintRequested lets the next appended cell ask for a paint. LastPaint times the
    // pace from this paint.
    Box.PaintRequested = false;
    Box.LastPaint.start();
    QPainter painter(this);
    Box.Render(painter, size());
}

void TTermArea::wheelEvent(QWheelEvent* event)
{
    Box.wheelEvent(event);
}

TTermBox::TTermBox(QWidget* owner) : QWidget(owner)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    ScrollBar->setSingleStep(1);
    ScrollBar->setPageStep(5);
    ScrollBar->setRange(1, 1);
    ScrollBar->setEnabled(false);
    Area = new TTermArea(*this);
    const int bar = ScrollBar->sizeHint().width();
    ScrollBar->setGeometry(width() - bar, 0, bar, height());
    Area->setGeometry(0, 0, std::max(0, width() - bar - 4), height());
    // TopLine reads the scroll bar value, so any change of value repaints the cells.
    connect(ScrollBar, &QScrollBar::valueChanged, Area, qOverload<>(&QWidget::update));
    PaintTimer = new QTimer(this);
    PaintTimer->setSingleShot(true);
    // Fires the paint that RequestPaint put off until PaintPaceMs had passed.
    connect(PaintTimer, &QTimer::timeout, Area, qOverload<>(&QWidget::update));
}

int TTermBox::CellsPerLine() const
{
    // At least 1, so the divisions and modulos by the cells per line never divide by zero on a
    // narrow area.
    return std::max(1, Area->width() / CellWidth);
}

int TTermBox::VisibleLines() const
{
    return Area->height() / LineHeight;
}

void TTermBox::AddChar(std::uint8_t code)
{
    Append(TTermChar{code, 0, false});
}

void TTermBox::AddSymbol(std::uint8_t code, char16_t symbol)
{
    Append(TTermChar{code, symbol, true});
}

void TTermBox::Append(const TTermChar& cell)
{
    Cells.push_back(cell);
    const int perLine = CellsPerLine();
    const int column = (CharCount() - 1) % perLine;
    NextPos = (column + 1) * CellWidth;
    if (CharCount() > 1 && column == 0) {
        // Taken before Lines grows, because the scroll maximum moves with it.
        const bool follow = AtEnd();
        ++Lines;
        int removed = 0;
        if (Lines > MaxLines)
            removed += RemoveFirstLine();
        if (CharCount() > MaxChars)
            removed += RemoveFirstLine();
        UpdateScrollBar(follow, removed);
    }
    RequestPaint();
}

void TTermBox::RequestPaint()
{
    if (PaintRequested)
        return;
    PaintRequested = true;
    // With no paint yet, the elapsed time counts as a full pace, so the first request paints at
    // once. If the last paint was 10 ms ago, the timer waits 15 ms.
    const qint64 since = LastPaint.isValid() ? LastPaint.elapsed() : PaintPaceMs;
    if (since >= PaintPaceMs)
        Area->update();
    else
        PaintTimer->start(static_cast<int>(PaintPaceMs - since));
}

int TTermBox::RemoveFirstLine()
{
    // Lines before the last are always full, so the first line is exactly
    // one line's worth of cells, and with three lines or more the chain
    // keeps cells after it.
    if (Lines < 3 || Cells.empty())
        return 0;
    // The min guards the erase in case the deque holds less than one full line.
    const auto n = std::min(Cells.size(), static_cast<size_t>(CellsPerLine()));
    Cells.erase(Cells.begin(), Cells.begin() + static_cast<std::ptrdiff_t>(n));
    --Lines;
    // Render adds LinesDropped to each line index, so kept pictures still match their lines after
    // front lines go.
    ++LinesDropped;
    return 1;
}

void TTermBox::Clear()
{
    // LinesDropped is not reset. Old pictures would otherwise match the new lines' numbers and
    // skip drawing their first cells.
    Pictures.clear();
    Cells.clear();
    Lines = 1;
    NextPos = 0;
    Area->update();
    UpdateScrollBar(true);
}

void TTermBox::Recount()
{
    // The lines wrap anew.
    Pictures.clear();
    LastWidth = Area->width();
    if (Cells.empty()) {
        Lines = 1;
        NextPos = 0;
        return;
    }
    const int perLine = CellsPerLine();
    // Ceiling division: 25 cells at 10 per line make 3 lines, and NextPos = (24 % 10 + 1) * 14 =
    // 70.
    Lines = (CharCount() + perLine - 1) / perLine;
    NextPos = ((CharCount() - 1) % perLine + 1) * CellWidth;
}

void TTermBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Taken before the area changes size, because the new height changes the scroll maximum.
    const bool follow = AtEnd();
    const int bar = ScrollBar->sizeHint().width();
    Area->setGeometry(0, 0, std::max(0, width() - bar), height());
    ScrollBar->setGeometry(width() - bar, 0, bar, height());
    // A change of height alone keeps the wrapping; only a change of width rewraps.
    if (Area->width() != LastWidth)
        Recount();
    UpdateScrollBar(follow);
    Area->update();
}

void TTermBox::wheelEvent(QWheelEvent* event)
{
    // A notch (120) moves by the desktop's wheel lines; finer wheels add up.
    WheelRest += event->angleDelta().y();
    // The division truncates toward zero, so a leftover in either direction carries over: two
    // deltas of 60 make one notch. A positive delta scrolls up by lowering the value.
    const int notches = WheelRest / 120;
    WheelRest -= notches * 120;
    if (notches != 0)
        ScrollBar->setValue(ScrollBar->value() - notches * QApplication::wheelScrollLines());
    event->accept();
}

bool TTermBox::AtEnd() const
{
    // When everything fits, the range is 1..1, so this is true.
    return ScrollBar->value() >= ScrollBar->maximum();
}

void TTermBox::UpdateScrollBar(bool follow, int removed)
{
    const int visible = VisibleLines();
    // Disables the bar with range 1..1, which also makes AtEnd true.
    if (Cells.empty() || Lines <= visible) {
        ScrollBar->setRange(1, 1);
        ScrollBar->setValue(1);
        ScrollBar->setEnabled(false);
        return;
    }
    // Keeps the same cells in view: at value 50 with one line removed, the value becomes 49.
    const int top = ScrollBar->value() - removed;
    const int maximum = std::max(1, Lines - visible + 1);
    ScrollBar->setRange(1, maximum);
    // setValue keeps the position within the range.
    ScrollBar->setValue(follow ? maximum : top);
    ScrollBar->setEnabled(true);
}

void TTermBox::Render(QPainter& painter, QSize size)
{
    if (Cells.empty()) {
        Pictures.clear();
        painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
        return;
    }
    // The height may have changed since the last update of the range, and a view at the end stays
    // pinned there.
    UpdateScrollBar(AtEnd());
    const auto perLine = static_cast<size_t>(CellsPerLine());
    const int width = size.width();
    std::vector<TLinePicture> shown;
    int y = 0;
    // TopLine counts from 1; line is a 0-based index. A partial line at the bottom is drawn too.
    for (auto line = static_cast<size_t>(TopLine() - 1);
         y < size.height() && line * perLine < Cells.size(); ++line, y += LineHeight) {
        const auto number = LinesDropped + static_cast<std::int64_t>(line);
        auto kept = std::find_if(Pictures.begin(), Pictures.end(), [&](const TLinePicture& p) {
            // A picture made at another width has the wrong size, so it is made anew.
            return p.Line == number && p.Image.width() == width;
        });
        TLinePicture picture;
        if (kept != Pictures.end()) {
            // Moved out of Pictures. Pictures of lines no longer on screen are dropped at the swap
            // below.
            picture = std::move(*kept);
        } else {
            picture.Line = number;
            picture.Image = QImage(width, LineHeight, QImage::Format_RGB32);
            QPainter background(&picture.Image);
            // The grey band takes rows 0 to 9 for the hex digits, white covers rows 9 to 28, and
            // the rule sits on row 29.
            background.fillRect(0, 0, width, 10, QColor::fromRgb(LineBandColor));
            background.fillRect(0, 9, width, 20, Qt::white);
            background.fillRect(0, 29, width, 1, QColor::fromRgb(LineRuleColor));
        }
        const size_t first = line * perLine;
        const size_t end = std::min(Cells.size(), first + perLine);
        // Only cells arrived since the last paint are drawn: with Drawn 7 and 10 cells now in the
        // line, cells 7 to 9 are drawn.
        if (first + static_cast<size_t>(picture.Drawn) < end) {
            QPainter cells(&picture.Image);
            for (size_t i = first + static_cast<size_t>(picture.Drawn); i < end; ++i)
                cells.drawImage(static_cast<int>(i - first) * CellWidth + TileLeft, TileTop,
                                Tiles().Tile(Cells[i]));
            picture.Drawn = static_cast<int>(end - first);
        }
        painter.drawImage(0, y, picture.Image);
        shown.push_back(std::move(picture));
    }
    // Needed because the area is marked as opaque, so nothing else paints below the last line.
    if (y < size.height())
        painter.fillRect(0, y, width, size.height() - y, Qt::white);
    Pictures = std::move(shown);
}
