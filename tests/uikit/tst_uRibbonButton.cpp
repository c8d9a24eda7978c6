/*
 * Tests TRibbonButton, a button whose look is chosen from its hover, pressed, key and focus states
 * and painted as a gradient with a frame, a caption and an optional picture. Pointer and focus
 * tests build a TFixture, which is a shown window holding the button and a line edit. They drive
 * it with synthetic enter and leave events and QTest mouse and key input, then check the state
 * flags, the colour fields and pixels taken from grab(). Tests that need focus first wait for the
 * window to become active. The drawing tests use a bare button and compare pixels with BlendColor
 * results, so the blend rules tested first also underpin the later pixel checks.
 */
#include "TestMain.h"

#include "uikit/uColors.h"
#include "uikit/uRibbonButton.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// Grabs the whole widget on each call, so the pixel shows the look after the latest state change.
// QColor built from a QRgb is opaque, so alpha never affects the comparison.
QColor PixelAt(QWidget& w, int x, int y)
{
    return QColor(w.grab().toImage().pixel(x, y));
}

// The bounding box of the caption's dark pixels on the light gradient.
QRect InkBox(const QImage& image, QRect area)
{
    // Starts as a null QRect, so an area with no pixel darker than grey 120 gives an empty box;
    // callers test for this with isEmpty. The threshold only works while the gradient stays
    // lighter than 120 throughout the area.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 120)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A button inside a window that is shown, so that real events reach it.
struct TFixture
{
    QWidget Window;
    TRibbonButton* Button;
    QLineEdit* Other;

    // The button spans x 0..99 in its own coordinates, so x 150 in button coordinates lies well
    // outside it.
    TFixture()
    {
        Window.resize(300, 120);
        Button = new TRibbonButton(&Window);
        Button->setGeometry(10, 10, 100, 50);
        Other = new QLineEdit(&Window);
        Other->setGeometry(150, 10, 100, 24);
        Window.show();
        // activateWindow only asks for activation; Ready waits until it has happened.
        Window.activateWindow();
    }

    // Focus only moves inside the active window.
    bool Ready() { return QTest::qWaitForWindowActive(&Window); }
};

// Sends the enter event directly instead of moving the real cursor, so hover does not depend on
// where the platform's pointer is. The local, scene and global positions are all (2, 2), which
// lies inside the button.
void Enter(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// slot of the same name.
class TestRibbonButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blendColor_data();
    void blendColor();
    void pointerStates();
    void leaveWhileHeld();
    void clickTakesFocus();
    void clickOnlyOnLeftReleaseInside_data();
    void clickOnlyOnLeftReleaseInside();
    void enterKey();
    void focusLostEndsKeyLook();
    void gradientAndFrame_data();
    void gradientAndFrame();
    void focusFrame();
    void captionPlacement_data();
    void captionPlacement();
    void picturePlacement_data();
    void picturePlacement();
    void disabledIgnoresPointer();
    void captionWidthFollowsCaptionAndFont();
};

void TestRibbonButton::initTestCase()
{
    // Fixing the application font makes the glyphs drawn by the button match the QFontMetrics used
    // in the caption checks.
    QApplication::setFont(QFont("DejaVu Sans", 10));
}

// BlendColor weights c1 by f and c2 by 1 − f, channel by channel, truncating each result.
// Out-of-range f is clamped to 0..1, NaN acts as 0, and the top byte of the inputs is not carried
// into the result.
void TestRibbonButton::blendColor_data()
{
    QTest::addColumn<uint>("c1");
    QTest::addColumn<uint>("c2");
    QTest::addColumn<double>("f");
    QTest::addColumn<uint>("expected");
    QTest::newRow("f = 1 gives c1") << 0x102030u << 0xF0E0D0u << 1.0 << 0x102030u;
    QTest::newRow("f = 0 gives c2") << 0x102030u << 0xF0E0D0u << 0.0 << 0xF0E0D0u;
    QTest::newRow("half, truncated") << 0x000001u << 0x000000u << 0.5 << 0x000000u;
    // Red: 255 × 0.5 + 0 × 0.5 = 127.5, which truncates to 0x7F. Blue works the same way from the
    // other side.
    QTest::newRow("half per channel") << 0xFF0000u << 0x0000FFu << 0.5 << 0x7F007Fu;
    // 0xEE = 238 and 0xE2 = 226: 238 × 0.9 + 226 × 0.1 = 236.8, which truncates to 236 = 0xEC.
    // This is the value painted on rows 2 and 3.
    QTest::newRow("0.9 of top") << 0xEEEEEEu << 0xE2E2E2u << 0.9 << 0xECECECu;
    QTest::newRow("below 0 clamps") << 0x102030u << 0xF0E0D0u << -3.0 << 0xF0E0D0u;
    QTest::newRow("above 1 clamps") << 0x102030u << 0xF0E0D0u << 7.0 << 0x102030u;
    QTest::newRow("NaN gives c2") << 0x102030u << 0xF0E0D0u
                                  << std::numeric_limits<double>::quiet_NaN() << 0xF0E0D0u;
    QTest::newRow("infinity clamps")
        << 0x102030u << 0xF0E0D0u << std::numeric_limits<double>::infinity() << 0x102030u;
    QTest::newRow("top byte dropped") << 0xFF102030u << 0xFF102030u << 0.5 << 0x102030u;
}

void TestRibbonButton::blendColor()
{
    QFETCH(uint, c1);
    QFETCH(uint, c2);
    QFETCH(double, f);
    QFETCH(uint, expected);
    // The uint column is converted to TColor so that both sides of the comparison have the same
    // type.
    QCOMPARE(BlendColor(c1, c2, f), TColor(expected));
}

// Walks through normal → hover → pressed → hover → normal. Each step checks both the colour field
// and the pixel at row 1, the first row inside the frame, which gradientAndFrame shows is painted
// in the top colour.
void TestRibbonButton::pointerStates()
{
    TFixture fx;
    TRibbonButton& b = *fx.Button;
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);

    Enter(&b);
    QVERIFY(b.IsHover);
    QCOMPARE(b.ColTop, TRibbonButton::HoverTop);
    QCOMPARE(b.ColBottom, TRibbonButton::HoverBottom);
    QCOMPARE(b.ColFrame, TRibbonButton::HoverFrame);
    QCOMPARE(PixelAt(b, 50, 1), ToQColor(TRibbonButton::HoverTop));

    // The press alone sets IsDown; no move is sent first.
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(50, 25));
    QVERIFY(b.IsDown);
    QCOMPARE(b.ColTop, TRibbonButton::PressedTop);
    QCOMPARE(PixelAt(b, 50, 1), ToQColor(TRibbonButton::PressedTop));

    // A release inside returns to the hover look, not the normal one, because IsHover is still
    // set.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(50, 25));
    QVERIFY(!b.IsDown);
    QCOMPARE(b.ColTop, TRibbonButton::HoverTop);

    Leave(&b);
    QVERIFY(!b.IsHover);
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);
    QCOMPARE(b.ColFrame, TRibbonButton::NormalFrame);
    QCOMPARE(PixelAt(b, 50, 1), ToQColor(TRibbonButton::NormalTop));
}

// While a mouse button is held the pointer is grabbed: leaving and
// re-entering arrive as moves and must still change the look.
void TestRibbonButton::leaveWhileHeld()
{
    TFixture fx;
    TRibbonButton& b = *fx.Button;
    QSignalSpy clicked(&b, &TRibbonButton::clicked);
    Enter(&b);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(50, 25));
    // Only a move is sent, no leave event. It must clear IsHover while IsDown stays set, and the
    // look drops to normal rather than staying pressed.
    QTest::mouseMove(&b, QPoint(150, 25));
    QVERIFY(!b.IsHover);
    QVERIFY(b.IsDown);
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);
    QCOMPARE(PixelAt(b, 50, 1), ToQColor(TRibbonButton::NormalTop));

    // Moving back inside while still held restores the pressed look.
    QTest::mouseMove(&b, QPoint(40, 20));
    QVERIFY(b.IsHover);
    QCOMPARE(b.ColTop, TRibbonButton::PressedTop);

    QTest::mouseMove(&b, QPoint(-5, 20));
    // Releasing outside the button gives the normal look and emits no click.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(-5, 20));
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);
    QCOMPARE(clicked.count(), 0);
}

void TestRibbonButton::clickTakesFocus()
{
    TFixture fx;
    QVERIFY(fx.Ready());
    TRibbonButton& b = *fx.Button;
    // The line edit takes focus first, so the button starts without focus.
    fx.Other->setFocus();
    QSignalSpy clicked(&b, &TRibbonButton::clicked);
    bool focusedAtClick = false;
    // The lambda records hasFocus at the moment clicked is emitted, so the button must take focus
    // before emitting, not after.
    connect(&b, &TRibbonButton::clicked, &b, [&] { focusedAtClick = b.hasFocus(); });
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(50, 25));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(focusedAtClick);
}

// The button is 100 × 50, so inside means x 0..99 and y 0..49. The corner (99, 49) still clicks,
// while (100, 25) and (50, 50) are one pixel outside. Right and middle presses must also set
// IsDown (checked for every row) but never click.
void TestRibbonButton::clickOnlyOnLeftReleaseInside_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(50, 25) << 1;
    QTest::newRow("left at the corner") << int(Qt::LeftButton) << QPoint(99, 49) << 1;
    QTest::newRow("left right of it") << int(Qt::LeftButton) << QPoint(100, 25) << 0;
    QTest::newRow("left below it") << int(Qt::LeftButton) << QPoint(50, 50) << 0;
    QTest::newRow("right inside") << int(Qt::RightButton) << QPoint(50, 25) << 0;
    QTest::newRow("middle inside") << int(Qt::MiddleButton) << QPoint(50, 25) << 0;
}

void TestRibbonButton::clickOnlyOnLeftReleaseInside()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    TFixture fx;
    QSignalSpy clicked(fx.Button, &TRibbonButton::clicked);
    QTest::mousePress(fx.Button, Qt::MouseButton(button), {}, QPoint(50, 25));
    QVERIFY(fx.Button->IsDown);
    QTest::mouseRelease(fx.Button, Qt::MouseButton(button), {}, release);
    QVERIFY(!fx.Button->IsDown);
    QCOMPARE(clicked.count(), clicks);
}

void TestRibbonButton::enterKey()
{
    TFixture fx;
    QVERIFY(fx.Ready());
    TRibbonButton& b = *fx.Button;
    b.setFocus();
    QVERIFY(b.hasFocus());
    QSignalSpy clicked(&b, &TRibbonButton::clicked);

    // The click comes on the key press, before any release: the count is already 1.
    QTest::keyPress(&b, Qt::Key_Return);
    QVERIFY(b.KeyDown);
    QCOMPARE(clicked.count(), 1);
    // The colour fields keep the pointer's state; only the drawing is pressed.
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);
    // Row 2 is expected to hold the 0.9 blend of the pressed colours, matching the row 2 rule in
    // gradientAndFrame.
    QCOMPARE(PixelAt(b, 50, 2),
             ToQColor(BlendColor(TRibbonButton::PressedTop, TRibbonButton::PressedBottom, 0.9)));
    QTest::keyRelease(&b, Qt::Key_Return);
    QVERIFY(!b.KeyDown);
    QCOMPARE(PixelAt(b, 50, 2),
             ToQColor(BlendColor(TRibbonButton::NormalTop, TRibbonButton::NormalBottom, 0.9)));

    // Keypad Enter also clicks, while Space and other keys neither click nor set KeyDown.
    QTest::keyClick(&b, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(clicked.count(), 2);
    QTest::keyClick(&b, Qt::Key_Space);
    QTest::keyClick(&b, Qt::Key_A);
    QCOMPARE(clicked.count(), 2);
    QVERIFY(!b.KeyDown);
}

void TestRibbonButton::focusLostEndsKeyLook()
{
    TFixture fx;
    QVERIFY(fx.Ready());
    TRibbonButton& b = *fx.Button;
    b.setFocus();
    QTest::keyPress(&b, Qt::Key_Return);
    QVERIFY(b.KeyDown);
    // Focus moves away without any key release. This alone must clear KeyDown and redraw the
    // normal look.
    fx.Other->setFocus();
    QVERIFY(!b.hasFocus());
    QVERIFY(!b.KeyDown);
    QCOMPARE(PixelAt(b, 50, 1), ToQColor(TRibbonButton::NormalTop));
}

// At height 15, exactly ten rows (4 to 13) lie between the fixed rows and the bottom row inside
// the frame. The taller heights leave more rows than that.
void TestRibbonButton::gradientAndFrame_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("50 high") << 50;
    QTest::newRow("64 high") << 64;
    QTest::newRow("25 high") << 25;
    QTest::newRow("15 high") << 15;
}

// Rows 1..3 are fixed, then ten steps lead down to the bottom colour on the
// last row inside the frame; the frame surrounds all.
void TestRibbonButton::gradientAndFrame()
{
    QFETCH(int, height);
    // A bare, unshown button has no hover, press or focus, so grab paints the normal colours.
    TRibbonButton b;
    b.resize(80, height);
    const QImage image = b.grab().toImage();
    const TColor top = TRibbonButton::NormalTop;
    const TColor bottom = TRibbonButton::NormalBottom;

    QCOMPARE(QColor(image.pixel(40, 1)), ToQColor(top));
    QCOMPARE(QColor(image.pixel(40, 2)), ToQColor(BlendColor(top, bottom, 0.9)));
    QCOMPARE(QColor(image.pixel(40, 3)), ToQColor(BlendColor(top, bottom, 0.9)));
    QCOMPARE(QColor(image.pixel(40, height - 2)), ToQColor(bottom));
    // Never lighter further down.
    for (int y = 2; y <= height - 2; ++y)
        QVERIFY(qGray(image.pixel(40, y)) <= qGray(image.pixel(40, y - 1)));
    // The four corners, the middle of the top and bottom edges, and one point on each side must
    // all be frame colour.
    for (QPoint p :
         {QPoint(0, 0), QPoint(79, 0), QPoint(0, height - 1), QPoint(79, height - 1), QPoint(40, 0),
          QPoint(40, height - 1), QPoint(0, height / 2), QPoint(79, height / 3)})
        QCOMPARE(QColor(image.pixel(p)), ToQColor(TRibbonButton::NormalFrame));
    // Column 1 matches the middle column, so each row inside the frame is a single colour across
    // its width.
    QCOMPARE(QColor(image.pixel(1, 10)), QColor(image.pixel(40, 10)));
}

void TestRibbonButton::focusFrame()
{
    TFixture fx;
    QVERIFY(fx.Ready());
    TRibbonButton& b = *fx.Button;
    b.setFocus();
    QVERIFY(b.hasFocus());
    const QImage image = b.grab().toImage();
    // With focus, the frame turns to FocusFrame. The ring just inside it is 30 % FocusFrame over
    // NormalTop, on the bottom side too (row 48), not over the bottom colour.
    QCOMPARE(QColor(image.pixel(0, 20)), ToQColor(TRibbonButton::FocusFrame));
    QCOMPARE(QColor(image.pixel(1, 20)),
             ToQColor(BlendColor(TRibbonButton::FocusFrame, TRibbonButton::NormalTop, 0.3)));
    QCOMPARE(QColor(image.pixel(50, 48)),
             ToQColor(BlendColor(TRibbonButton::FocusFrame, TRibbonButton::NormalTop, 0.3)));
    fx.Other->setFocus();
    // Once focus is lost, the frame returns to the normal colour.
    QCOMPARE(PixelAt(b, 0, 20), ToQColor(TRibbonButton::NormalFrame));
}

void TestRibbonButton::captionPlacement_data()
{
    // With AlignHorz the caption sits at TextLeft and is centred vertically. Without it the
    // caption sits at TextTop and is centred horizontally, so TextLeft must then be ignored.
    QTest::addColumn<bool>("alignHorz");
    QTest::addColumn<int>("height");
    QTest::newRow("small, picture left") << true << 26;
    QTest::newRow("small, 50 high") << true << 50;
    QTest::newRow("large, caption below") << false << 64;
}

void TestRibbonButton::captionPlacement()
{
    QFETCH(bool, alignHorz);
    QFETCH(int, height);
    TRibbonButton b;
    b.resize(120, height);
    b.AlignHorz = alignHorz;
    b.TextTop = 35;
    b.TextLeft = 30;
    b.SetCaption("Connect");
    const QImage image = b.grab().toImage();
    const QRect ink = InkBox(image, QRect(2, 2, 116, height - 4));
    QVERIFY(!ink.isEmpty());
    const QFontMetrics fm(b.font());
    // The cell top is where the caption's text cell starts. For example, a height of 50 and a font
    // 16 high give (50 − 16) / 2 = 17; without AlignHorz it is TextTop, 35.
    const int textTop = alignHorz ? (height - fm.height()) / 2 : 35;
    // Glyphs start below the top of the text cell, never above it, and the
    // capital reaches close to the ascent.
    QVERIFY2(ink.top() >= textTop && ink.top() <= textTop + fm.ascent() - fm.capHeight() + 2,
             qPrintable(QString("ink top %1, text top %2").arg(ink.top()).arg(textTop)));
    if (alignHorz) {
        // Up to 2 pixels of side bearing before the first glyph's ink are allowed.
        QVERIFY(ink.left() >= 30 && ink.left() <= 32);
    } else {
        // The middle of the ink span; for a button 120 wide it must lie within 2 pixels of 60.
        const int mid = (ink.left() + ink.right() + 1) / 2;
        QVERIFY2(qAbs(mid - 60) <= 2, qPrintable(QString("centre %1").arg(mid)));
    }
}

// The caption's width is measured once and kept: a new caption, a font of the
// button's own or one it takes from its parent must each measure it anew, or
// a centred caption drifts off centre.
void TestRibbonButton::captionWidthFollowsCaptionAndFont()
{
    QWidget parent;
    auto* b = new TRibbonButton(&parent);
    b->resize(200, 60);
    b->AlignHorz = false;
    b->TextTop = 30;
    const auto centred = [b](const char* step) {
        // The stored CaptionWidth must equal a fresh measurement with the current font and caption
        // at every step.
        QCOMPARE(b->CaptionWidth(), QFontMetrics(b->font()).horizontalAdvance(b->Caption()));
        const QRect ink = InkBox(b->grab().toImage(), QRect(2, 2, 196, 56));
        QVERIFY2(!ink.isEmpty(), step);
        const int mid = (ink.left() + ink.right() + 1) / 2;
        QVERIFY2(qAbs(mid - 100) <= 2, qPrintable(QString("%1: centre %2").arg(step).arg(mid)));
    };
    b->SetCaption("Connect");
    centred("first caption");
    b->SetCaption("Disconnect all");
    centred("new caption");
    b->setFont(QFont("DejaVu Sans", 16));
    centred("own font");
    // A default QFont resolves no attributes, so the button goes back to inheriting the parent's
    // font. The parent's change must then reach the button and update the stored width.
    b->setFont(QFont());
    parent.setFont(QFont("DejaVu Sans", 6));
    centred("parent's font");
}

void TestRibbonButton::picturePlacement_data()
{
    QTest::addColumn<bool>("alignHorz");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("left") << true << QPoint(3, 5);
    // Centred horizontally: (100 − 9) / 2 = 45, with PicTop still giving the row.
    QTest::newRow("centred") << false << QPoint((100 - 9) / 2, 5);
}

// A raster picture keyed with Alpha: the key colour lets the gradient through.
void TestRibbonButton::picturePlacement()
{
    QFETCH(bool, alignHorz);
    QFETCH(QPoint, at);
    QImage picture(9, 7, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 0));
    // The single key-coloured pixel sits at (4, 3) inside the picture.
    picture.setPixel(4, 3, qRgb(255, 0, 255));
    TRibbonButton b;
    b.resize(100, 50);
    b.AlignHorz = alignHorz;
    b.PicLeft = 3;
    b.PicTop = 5;
    b.SetAlpha(RGBToColor(255, 0, 255));
    b.SetPicture(TPicture(picture));
    // The stored image keeps the picture's own size, so the picture is not scaled.
    QCOMPARE(b.PicImage.size(), QSize(9, 7));

    const QImage image = b.grab().toImage();
    // The picture's top-left and bottom-right corners are red. One pixel past its right edge and
    // one pixel before its left edge are not.
    QCOMPARE(QColor(image.pixel(at)), QColor(200, 0, 0));
    QCOMPARE(QColor(image.pixel(at + QPoint(8, 6))), QColor(200, 0, 0));
    QVERIFY(QColor(image.pixel(at + QPoint(9, 3))) != QColor(200, 0, 0));
    QVERIFY(QColor(image.pixel(at - QPoint(1, 0))) != QColor(200, 0, 0));
    // The key pixel shows the same gradient colour as a pixel 20 columns further along the same
    // row.
    QCOMPARE(QColor(image.pixel(at + QPoint(4, 3))), QColor(image.pixel(at + QPoint(20, 3))));
}

void TestRibbonButton::disabledIgnoresPointer()
{
    TFixture fx;
    TRibbonButton& b = *fx.Button;
    QSignalSpy clicked(&b, &TRibbonButton::clicked);
    Enter(&b);
    QVERIFY(b.IsHover);
    // Disabling must clear the hover state and the hover look at once, not on the next leave.
    b.setEnabled(false);
    QVERIFY(!b.IsHover);
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);
    // Later enter events and clicks must change neither the look nor the click count while the
    // button is disabled.
    Enter(&b);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(50, 25));
    QCOMPARE(b.ColTop, TRibbonButton::NormalTop);
    QCOMPARE(clicked.count(), 0);
}

PLEXATO_TEST_CLASS(TestRibbonButton)
#include "tst_uRibbonButton.moc"
