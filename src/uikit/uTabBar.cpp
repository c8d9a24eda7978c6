/*
 * Builds the ribbon's tab strip out of child tab widgets that paint pre-rendered images. The owner
 * fills TabWidths and TabCaptions and calls Arrange, which computes the left edges, gives each tab
 * its caption and press callback, and renders both looks through PreRender. A press on an inactive
 * tab goes through SetActiveTab to MakeActive, which moves tabs between their normal and active
 * bounds, and then to OnChange. The bar itself paints only its Background image, which is redrawn
 * on a colour change, a resize and each Arrange.
 */
#include "uTabBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const TColor TabLineColor = 0x8F8F8F;

QRgb Grey(int level)
{
    return qRgb(level, level, level);
}

// One row inside the tab's border, written straight into the image: the
// gradient has a row for every pixel of the tab's height.
void FillRow(QImage& image, int row, QRgb colour)
{
    // Writing the scanline directly assumes a 32-bit pixel format, and both tab images are RGB32.
    // Columns 0 and width-1 are skipped so the border stays.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    std::fill(line + 1, line + image.width() - 1, colour);
}

// The caption centred in an image of the tab's size, as the tab's font lays it out.
void DrawCaption(QImage& image, const QString& caption, const QFont& font, const QColor& color)
{
    if (caption.isEmpty())
        return;
    QPainter p(&image);
    p.setFont(font);
    p.setPen(color);
    const QFontMetrics fm(font);
    const int x = (image.width() - fm.horizontalAdvance(caption)) / 2;
    const int y = (image.height() - fm.height()) / 2;
    p.drawText(QRect(x, y, fm.horizontalAdvance(caption) + 1, fm.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
}

} // namespace

TTabElement::TTabElement(TTabBar* bar) : QWidget(bar)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTabElement::PreRender(int w, int h)
{
    const QColor text = palette().color(QPalette::Active, QPalette::WindowText);
    // A zero or negative size leaves ImgNormal null, so paintEvent fills the tab white instead.
    if (w > 0 && h > 0) {
        ImgNormal = QImage(w, h, QImage::Format_RGB32);
        ImgNormal.fill(Qt::white);
        QPainter p(&ImgNormal);
        p.setPen(ToQColor(TabLineColor));
        p.drawRect(0, 0, w - 1, h - 1);
        p.end();
        // Rows 2..10 fade quickly, the rest slowly down to the bottom border.
        // The slow part's divisor is at least 1 so that a tab 13 pixels high
        // still renders.
        for (int row = 2; row <= std::min(10, h - 2); ++row)
            FillRow(ImgNormal, row, Grey(245 - 3 * (row - 2)));
        const int span = std::max(1, h - 13);
        // For h = 20, span is 7, so rows 2..10 run from 245 down to 221 and rows 11..18 run from
        // 220 down to 205.
        for (int row = 11; row <= h - 2; ++row)
            FillRow(ImgNormal, row, Grey(220 - (15 * (row - 11)) / span));
        DrawCaption(ImgNormal, Caption, font(), text);
    } else {
        ImgNormal = QImage();
    }

    // The active look is 4 pixels larger each way, matching ActiveBounds, and has no bottom line,
    // so it opens onto the page below. The max keeps it drawable at zero size.
    ImgActive = QImage(std::max(w + 4, 1), std::max(h + 4, 1), QImage::Format_RGB32);
    ImgActive.fill(Qt::white);
    {
        QPainter p(&ImgActive);
        p.setPen(ToQColor(TabLineColor));
        const int right = ImgActive.width() - 1;
        const int bottom = ImgActive.height() - 1;
        p.drawLine(0, 0, 0, bottom);
        p.drawLine(0, 0, right, 0);
        p.drawLine(right, 0, right, bottom);
    }
    DrawCaption(ImgActive, Caption, font(), text);
    update();
}

void TTabElement::paintEvent(QPaintEvent*)
{
    const QImage& image = Active ? ImgActive : ImgNormal;
    QPainter p(this);
    if (image.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, image);
}

void TTabElement::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (OnPress)
        OnPress(this);
}

TTabBar::TTabBar(QWidget* owner, int tabCount) : QWidget(owner), FTabCount(std::max(0, tabCount))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    TabWidths.assign(size_t(FTabCount), 100);
    TabPositions.assign(size_t(FTabCount), 0);
    for (int i = 0; i < FTabCount; ++i) {
        TabCaptions << QString();
        auto* tab = new TTabElement(this);
        tab->Index = i;
        tab->Active = i == FActiveTab;
        // Until Arrange runs, tabs render at the default width of 100 and at the bar's current
        // height less 4, clamped at zero.
        tab->PreRender(TabWidths[size_t(i)], std::max(0, height() - 4));
        tab->show();
        Tabs.push_back(tab);
    }
    DrawBackground();
}

void TTabBar::SetColor(TColor color)
{
    FColor = color;
    DrawBackground();
    update();
}

void TTabBar::DrawBackground()
{
    Background = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    Background.fill(ToQColor(FColor));
    QPainter p(&Background);
    p.setPen(ToQColor(TabLineColor));
    p.drawLine(0, Background.height() - 1, Background.width() - 1, Background.height() - 1);
}

QRect TTabBar::NormalBounds(int i) const
{
    // Inactive tabs start 4 pixels down; the active one spans the full height and reaches 2 pixels
    // beyond both of its sides.
    return QRect(TabPositions[size_t(i)], 4, TabWidths[size_t(i)], height() - 4);
}

QRect TTabBar::ActiveBounds(int i) const
{
    return QRect(TabPositions[size_t(i)] - 2, 0, TabWidths[size_t(i)] + 4, height());
}

void TTabBar::Arrange()
{
    DrawBackground();
    // The owner may have left the arrays short; missing entries read as an
    // empty caption and a zero width instead of running past the end.
    TabWidths.resize(size_t(FTabCount), 0);
    while (TabCaptions.size() < FTabCount)
        TabCaptions << QString();
    TabPositions.assign(size_t(FTabCount), 0);
    // Tabs sit one pixel apart from x = 2, so widths 100 and 80 give left edges 2 and 103.
    for (int i = 0; i < FTabCount; ++i)
        TabPositions[size_t(i)] =
            i == 0 ? 2 : TabPositions[size_t(i - 1)] + TabWidths[size_t(i - 1)] + 1;

    for (int i = 0; i < FTabCount; ++i) {
        TTabElement* tab = Tabs[size_t(i)];
        tab->Index = i;
        tab->Caption = TabCaptions[i];
        // The callback is replaced on every Arrange, and a press on the tab that is already active
        // does nothing.
        tab->OnPress = [this](TTabElement* t) {
            if (!t->Active)
                SetActiveTab(t->Index);
        };
        // All tabs are first laid out as inactive, then the current one is promoted without
        // calling OnChange.
        tab->Active = false;
        tab->setGeometry(NormalBounds(i));
        tab->PreRender(TabWidths[size_t(i)], height() - 4);
    }
    if (FActiveTab >= 0 && FActiveTab < FTabCount) {
        TTabElement* tab = Tabs[size_t(FActiveTab)];
        tab->Active = true;
        tab->setGeometry(ActiveBounds(FActiveTab));
        tab->raise();
    }
    update();
}

void TTabBar::MakeActive(int index)
{
    // This is only reached from SetActiveTab, which has already checked index. FActiveTab is 0 or
    // an index accepted earlier, so both lookups stay in range.
    TTabElement* old = Tabs[size_t(FActiveTab)];
    old->hide();
    old->Active = false;
    old->setGeometry(NormalBounds(FActiveTab));
    old->show();
    FActiveTab = index;
    TTabElement* tab = Tabs[size_t(index)];
    tab->hide();
    tab->Active = true;
    tab->setGeometry(ActiveBounds(index));
    // Drawn 2 pixels wider on each side, the active tab must lie above its
    // neighbours to cover their edges.
    tab->raise();
    tab->show();
}

void TTabBar::SetActiveTab(int index)
{
    if (index == FActiveTab || index < 0 || index >= FTabCount)
        return;
    MakeActive(index);
    if (OnChange)
        OnChange(this);
}

void TTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Background);
}

void TTabBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the background follows the new size; tab geometry changes only in Arrange and
    // MakeActive.
    DrawBackground();
}
