#pragma once

// The terminal's character display: received bytes as a grid of fixed cells,
// each with the character (or a picture of a control character) and its
// two-digit hexadecimal code above it. Lines wrap at the width; there are no
// line-break characters, so every line but the last is full and the first
// cell of any line follows from the line number alone. The cells live in a
// deque, which gives that cell directly and drops whole lines at the front.

#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <vector>

struct TTermChar
{
    std::uint8_t Code = 0;
    char16_t Symbol = 0; // shown instead of the byte on symbol cells
    bool IsSymbol = false;
};

class TTermBox;

// The custom-drawn part of the box, left of its scroll bar.
class TTermArea : public QWidget
{
    Q_OBJECT

public:
    explicit TTermArea(TTermBox& box);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Handled by the box, which owns the scroll bar.
    void wheelEvent(QWheelEvent* event) override;

private:
    TTermBox& Box;
};

class TTermBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CellWidth = 14;
    static constexpr int LineHeight = 30;
    static constexpr int MaxLines = 200;
    static constexpr int MaxChars = 35000;
    // The terminal's views paint at most once in this time (40 times a
    // second), however often data arrives: fast enough to look live, and
    // text changing faster cannot be read anyway.
    static constexpr int PaintPaceMs = 25;

    explicit TTermBox(QWidget* owner = nullptr);

    void AddChar(std::uint8_t code);
    void AddSymbol(std::uint8_t code, char16_t symbol);
    void Clear();

    int CharCount() const { return static_cast<int>(Cells.size()); }
    int LineCount() const { return Lines; }
    // Pixel position after the last cell of the last line.
    int NextX() const { return NextPos; }
    int CellsPerLine() const;
    const TTermChar& Cell(int index) const { return Cells[static_cast<size_t>(index)]; }
    // Number of the top line shown, from 1.
    int TopLine() const { return ScrollBar->value(); }
    QScrollBar* VerticalScrollBar() const { return ScrollBar; }
    TTermArea* PaintArea() const { return Area; }
    // Lines that fit into the paint area completely.
    int VisibleLines() const;

    // Draws the visible lines into `painter` over a paint area of `size`.
    // Each line on screen is kept as a picture: a paint draws only the cells
    // that arrived since, then copies the lines.
    void Render(QPainter& painter, QSize size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The wheel over the cells moves the scroll bar.
    void wheelEvent(QWheelEvent* event) override;

private:
    void Append(const TTermChar& cell);
    // Returns the number of lines removed (0 or 1).
    int RemoveFirstLine();
    void Recount();
    // The scroll bar shows the last line: the view follows new cells.
    bool AtEnd() const;
    // Range and enabled state of the scroll bar. A view that was at the end
    // (`follow`) moves to the new end; any other keeps showing the same
    // cells, moving up by the `removed` lines that went at the front.
    void UpdateScrollBar(bool follow, int removed = 0);
    // One repaint request per batch of cells rather than one per cell, and
    // at most one paint per PaintPaceMs however often cells arrive.
    void RequestPaint();
    friend class TTermArea;

    // The picture of one line on screen, with the number of its cells drawn.
    struct TLinePicture
    {
        std::int64_t Line = -1; // counted from the first line ever shown
        int Drawn = 0;
        QImage Image;
    };
    std::vector<TLinePicture> Pictures;
    // Number of lines dropped at the front since the box was made.
    std::int64_t LinesDropped = 0;

    std::deque<TTermChar> Cells;
    int Lines = 1;
    int NextPos = 0;
    int LastWidth = -1;
    bool PaintRequested = false;
    QElapsedTimer LastPaint;
    QTimer* PaintTimer;
    int WheelRest = 0;
    QScrollBar* ScrollBar;
    TTermArea* Area;
};
