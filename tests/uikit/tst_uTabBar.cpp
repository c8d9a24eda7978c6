/*
 * Tests TTabBar, a bar of TTabElement widgets that Arrange lays out from TabCaptions and
 * TabWidths. One tab is active, and it is drawn larger and in front of its neighbours. The fixture
 * builds a five-tab bar 600 wide, records ActiveTab at each OnChange call, and shows the window.
 * The tests check tab positions and geometry, activation through SetActiveTab and mouse presses,
 * and pixels from the bar's Background and the tabs' ImgNormal and ImgActive images. After
 * changing captions or widths, the owner must call Arrange again.
 */
#include "TestMain.h"

#include "uikit/uTabBar.h"

#include <QtTest>

namespace {

// The ribbon's page tab bar: five tabs of 100 pixels on a bar 30 high.
struct TFixture
{
    QWidget Window;
    TTabBar* Bar;
    QList<int> Changes; // ActiveTab at each OnChange

    explicit TFixture(int height = 30)
    {
        Window.resize(700, 60);
        Bar = new TTabBar(&Window, 5);
        // The height parameter lets the pixel tests vary the tab height, which is always the bar
        // height minus 4.
        Bar->setGeometry(10, 0, 600, height);
        Bar->SetColor(0xC0C0C0);
        Bar->TabCaptions = {"Run", "Edit", "Console", "Terminal", "Interface"};
        Bar->Arrange();
        // OnChange is assigned after Arrange, so Changes records only the changes the tests make
        // themselves.
        Bar->OnChange = [this](TTabBar* sender) {
            QCOMPARE(sender, Bar);
            Changes << sender->ActiveTab();
        };
        Window.show();
    }
};

int Grey(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    // Returns the grey level only for neutral pixels. Any tinted pixel gives -1, which fails every
    // comparison with a grey value.
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? qRed(p) : -1;
}

// Bounding box of the caption's dark pixels.
QRect InkBox(const QImage& image)
{
    QRect box;
    // Skips the one-pixel outer ring, where the frame lines (grey 0x8F) would not count anyway
    // because the threshold is 110.
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (qGray(image.pixel(x, y)) < 110)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestTabBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout();
    void setActiveTab_data();
    void setActiveTab();
    void pressActivates_data();
    void pressActivates();
    void pressOnActiveTab();
    void backgroundPixels();
    void normalTabPixels_data();
    void normalTabPixels();
    void activeTabPixels();
    void captionCentred();
    void rearrangeAfterCaptionChange();
    void shortArrays();
};

void TestTabBar::initTestCase()
{
    QApplication::setFont(QFont("DejaVu Sans", 10));
}

void TestTabBar::layout()
{
    TFixture fx;
    // Tabs start at x 2 and step by 101: a width of 100 plus a one-pixel gap.
    const QList<int> lefts = {2, 103, 204, 305, 406};
    QCOMPARE(fx.Bar->TabCount(), 5);
    QCOMPARE(fx.Bar->ActiveTab(), 0);
    for (int i = 0; i < 5; ++i) {
        const TTabElement* tab = fx.Bar->Tabs[size_t(i)];
        QCOMPARE(fx.Bar->TabPositions[size_t(i)], lefts[i]);
        QCOMPARE(tab->Index, i);
        QCOMPARE(tab->Active, i == 0);
        QCOMPARE(tab->Caption, fx.Bar->TabCaptions[i]);
        // The active tab reaches 2 pixels further on each side (104 wide) and up to the top (30
        // high). Normal tabs start at y 4 and are 26 high.
        const QRect expected = i == 0 ? QRect(0, 0, 104, 30) : QRect(lefts[i], 4, 100, 26);
        QCOMPARE(tab->geometry(), expected);
        QVERIFY(tab->isVisible());
    }
}

void TestTabBar::setActiveTab_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("active");
    QTest::newRow("the active one") << 0 << 0;
    // Out-of-range indexes are ignored, and reselecting the active tab fires no OnChange; every
    // row expecting tab 0 expects no change at all.
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("TabCount") << 5 << 0;
    QTest::newRow("far out") << 1000 << 0;
    QTest::newRow("second") << 1 << 1;
    QTest::newRow("last") << 4 << 4;
}

void TestTabBar::setActiveTab()
{
    QFETCH(int, index);
    QFETCH(int, active);
    TFixture fx;
    fx.Bar->SetActiveTab(index);
    QCOMPARE(fx.Bar->ActiveTab(), active);
    QCOMPARE(fx.Changes, active == 0 ? QList<int>() : QList<int>{active});
    for (int i = 0; i < 5; ++i) {
        const TTabElement* tab = fx.Bar->Tabs[size_t(i)];
        const int left = fx.Bar->TabPositions[size_t(i)];
        QCOMPARE(tab->Active, i == active);
        QCOMPARE(tab->geometry(),
                 i == active ? QRect(left - 2, 0, 104, 30) : QRect(left, 4, 100, 26));
        QVERIFY(tab->isVisible());
    }
}

void TestTabBar::pressActivates_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("x"); // in bar coordinates
    QTest::addColumn<int>("tab");
    QTest::newRow("left on Edit") << int(Qt::LeftButton) << 150 << 1;
    QTest::newRow("right on Terminal") << int(Qt::RightButton) << 350 << 3;
    QTest::newRow("middle on Interface") << int(Qt::MiddleButton) << 500 << 4;
    QTest::newRow("left edge of Console") << int(Qt::LeftButton) << 204 << 2;
}

// Presses go to the tab under the pointer, as a real click would.
void TestTabBar::pressActivates()
{
    QFETCH(int, button);
    QFETCH(int, x);
    QFETCH(int, tab);
    TFixture fx;
    // childAt finds the widget a real click at this point would reach; 204 is exactly the left
    // edge of Console.
    QWidget* target = fx.Bar->childAt(x, 15);
    QCOMPARE(target, fx.Bar->Tabs[size_t(tab)]);
    QTest::mousePress(target, Qt::MouseButton(button), {}, target->mapFrom(fx.Bar, QPoint(x, 15)));
    // Activation happens on the press, for any mouse button, and the release adds no further
    // change.
    QCOMPARE(fx.Bar->ActiveTab(), tab);
    QCOMPARE(fx.Changes, QList<int>{tab});
    QTest::mouseRelease(target, Qt::MouseButton(button));
    QCOMPARE(fx.Changes.size(), 1);
}

void TestTabBar::pressOnActiveTab()
{
    TFixture fx;
    fx.Bar->SetActiveTab(2);
    fx.Changes.clear();
    // The active tab lies above its neighbours: 1 pixel into Terminal's normal
    // bounds still belongs to the active Console tab.
    QWidget* target = fx.Bar->childAt(305, 15);
    QCOMPARE(target, fx.Bar->Tabs[2]);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(fx.Changes, QList<int>());
    QCOMPARE(fx.Bar->ActiveTab(), 2);
}

void TestTabBar::backgroundPixels()
{
    TFixture fx;
    const QImage image = fx.Bar->grab().toImage();
    QCOMPARE(QColor(image.pixel(550, 0)), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(QColor(image.pixel(550, 28)), QColor(0xC0, 0xC0, 0xC0));
    // The bottom row of the bar is a 0x8F line under the 0xC0 background.
    QCOMPARE(QColor(image.pixel(550, 29)), QColor(0x8F, 0x8F, 0x8F));
    QCOMPARE(QColor(image.pixel(599, 29)), QColor(0x8F, 0x8F, 0x8F));
    // Between two tabs the background shows.
    QCOMPARE(QColor(image.pixel(203, 10)), QColor(0xC0, 0xC0, 0xC0));
    // The active tab covers the line.
    QCOMPARE(QColor(image.pixel(50, 29)), QColor(Qt::white));

    fx.Bar->resize(650, 30);
    // Resizing rebuilds Background to the new size, so the line reaches the new columns.
    QCOMPARE(fx.Bar->Background.size(), QSize(650, 30));
    QCOMPARE(QColor(fx.Bar->grab().toImage().pixel(640, 29)), QColor(0x8F, 0x8F, 0x8F));
}

void TestTabBar::normalTabPixels_data()
{
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("grey");
    // The expected values fall from 220 at row 11 to 205 on the row above the bottom line, using
    // integer steps.
    QTest::newRow("top line") << 30 << 0 << 0x8F;
    QTest::newRow("row 1 white") << 30 << 1 << 255;
    QTest::newRow("lightest") << 30 << 2 << 245;
    QTest::newRow("row 10") << 30 << 10 << 221;
    QTest::newRow("row 11") << 30 << 11 << 220;
    QTest::newRow("row 17") << 30 << 17 << 214;
    QTest::newRow("darkest") << 30 << 24 << 205;
    QTest::newRow("bottom line") << 30 << 25 << 0x8F;
    // A 40-high bar gives a 36-high tab: 15 × 9 / 23 = 135 / 23, which truncates to 5, so row 20
    // is 215.
    QTest::newRow("taller, truncated") << 40 << 20 << 220 - (15 * 9) / 23;
    QTest::newRow("taller, darkest") << 40 << 34 << 205;
    // A tab 13 high has a single slow row; it must render, not divide by zero.
    QTest::newRow("13 high, row 11") << 17 << 11 << 220;
    QTest::newRow("13 high, bottom line") << 17 << 12 << 0x8F;
}

void TestTabBar::normalTabPixels()
{
    QFETCH(int, barHeight);
    QFETCH(int, row);
    QFETCH(int, grey);
    TFixture fx(barHeight);
    TTabElement* tab = fx.Bar->Tabs[1];
    QCOMPARE(tab->ImgNormal.size(), QSize(100, barHeight - 4));
    const QImage image = tab->grab().toImage();
    // Column 3 lies left of any caption.
    QCOMPARE(Grey(image, 3, row), grey);
    // Columns 0 and 99 are the tab's side frame lines.
    QCOMPARE(Grey(image, 0, barHeight / 2), 0x8F);
    QCOMPARE(Grey(image, 99, barHeight / 2), 0x8F);
}

void TestTabBar::activeTabPixels()
{
    TFixture fx;
    const TTabElement* tab = fx.Bar->Tabs[0];
    QCOMPARE(tab->ImgActive.size(), QSize(104, 30));
    const QImage image = const_cast<TTabElement*>(tab)->grab().toImage();
    // Left, right and top edges are frame lines. The bottom row is white, so the active tab opens
    // onto the page below.
    QCOMPARE(Grey(image, 0, 15), 0x8F);
    QCOMPARE(Grey(image, 103, 15), 0x8F);
    QCOMPARE(Grey(image, 50, 0), 0x8F);
    QCOMPARE(Grey(image, 50, 29), 255);
    QCOMPARE(Grey(image, 1, 29), 255);
    QCOMPARE(Grey(image, 5, 5), 255);
}

void TestTabBar::captionCentred()
{
    TFixture fx;
    fx.Bar->SetActiveTab(4);
    // Tab 3 is a normal tab and tab 4 the active one, so both images are checked.
    for (int i : {3, 4}) {
        TTabElement* tab = fx.Bar->Tabs[size_t(i)];
        const QImage image = tab->grab().toImage();
        const QRect ink = InkBox(image);
        QVERIFY(!ink.isEmpty());
        const QFontMetrics fm(tab->font());
        // The ink width must be within 3 pixels of the caption's advance, and its centre within 2
        // pixels of the image's centre.
        QVERIFY(qAbs(ink.width() - fm.horizontalAdvance(tab->Caption)) <= 3);
        const int cx = ink.left() + ink.width() / 2;
        QVERIFY2(qAbs(cx - image.width() / 2) <= 2, qPrintable(QString::number(cx)));
        // Vertically the text cell, not the ink, is centred.
        const int cellTop = (image.height() - fm.height()) / 2;
        QVERIFY(ink.top() >= cellTop && ink.bottom() < cellTop + fm.height());
    }
}

// After a language switch the owner sets new captions and arranges again.
void TestTabBar::rearrangeAfterCaptionChange()
{
    TFixture fx;
    fx.Bar->SetActiveTab(3);
    fx.Changes.clear();
    const QImage before = fx.Bar->Tabs[1]->grab().toImage();
    fx.Bar->TabCaptions = {"Ausführen", "Bearbeiten", "Konsole", "Terminal", "Schnittstelle"};
    // Edit becomes 120 wide, so Console moves to 103 + 120 + 1 = 224 and Terminal to 325.
    fx.Bar->TabWidths = {100, 120, 100, 100, 100};
    fx.Bar->Arrange();
    QCOMPARE(fx.Bar->Tabs[1]->Caption, QString("Bearbeiten"));
    // Arrange must redraw the tab images with the new captions.
    QVERIFY(fx.Bar->Tabs[1]->grab().toImage() != before);
    QCOMPARE(fx.Bar->TabPositions[2], 224);
    QCOMPARE(fx.Bar->ActiveTab(), 3);
    QCOMPARE(fx.Bar->Tabs[3]->geometry(), QRect(325 - 2, 0, 104, 30));
    QCOMPARE(fx.Bar->Tabs[1]->geometry(), QRect(103, 4, 120, 26));
    // Arrange keeps the active tab and calls no OnChange.
    QCOMPARE(fx.Changes, QList<int>());
}

void TestTabBar::shortArrays()
{
    TFixture fx;
    fx.Bar->TabCaptions = {"Run"};
    fx.Bar->TabWidths = {80};
    fx.Bar->Arrange();
    QCOMPARE(fx.Bar->Tabs[4]->Caption, QString());
    // With only one width given, Edit starts at 2 + 80 + 1 = 83. Tabs without a caption get an
    // empty one.
    QCOMPARE(fx.Bar->TabPositions[1], 83);
    fx.Bar->SetActiveTab(4);
    // A tab with no caption or width of its own can still be activated and drawn.
    QCOMPARE(fx.Bar->ActiveTab(), 4);
    QVERIFY(!fx.Bar->grab().isNull());
}

PLEXATO_TEST_CLASS(TestTabBar)
#include "tst_uTabBar.moc"
