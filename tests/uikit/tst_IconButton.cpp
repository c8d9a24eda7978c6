/*
 * Qt Test case for TIconButton that drives it with synthetic enter, leave and mouse events and
 * checks both the colour it reports and the pixels it paints. Each slot builds its own TFixture, a
 * shown 200x100 window holding one 29x29 button coloured Face, so no state carries from slot to
 * slot. The expected cycle is: HoverColor on enter, PressedColor and a sunken border while the
 * left button is held, HoverColor again on release, and Face after leave. Clicks, raster pictures
 * with an Alpha colour, resizing and the disabled state are checked the same way.
 */
#include "TestMain.h"

#include "uikit/IconButton.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The face colour every fixture button starts with; a return to it shows that hover and pressed
// colours have been dropped.
const TColor Face = 0xF0F0F0;

struct TFixture
{
    QWidget Window;
    TIconButton* Button;

    TFixture()
    {
        Window.resize(200, 100);
        // The window is the button's Qt parent and deletes it, so the fixture needs no destructor.
        Button = new TIconButton(&Window);
        // At 29x29, point (14,14) is the button's middle, and x = 29 is one pixel past its last
        // column, 28.
        Button->setGeometry(10, 10, 29, 29);
        Button->SetColor(Face);
        Window.show();
    }

    // Top-left pixel of the button's own grab, which these tests expect to carry the current face
    // colour.
    QColor Corner() { return QColor(Button->grab().toImage().pixel(0, 0)); }
};

void Enter(QWidget* w)
{
    // Local, window and global positions are all (2,2), inside the button; sending the event
    // directly avoids moving a real cursor.
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void Leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestIconButton : public QObject
{
    Q_OBJECT

private slots:
    void hoverAndPress();
    void leaveWhileHeld();
    void secondButtonWhileHeld();
    void clicks_data();
    void clicks();
    void picture();
    void pictureFollowsSize();
    void disabled();
};

void TestIconButton::hoverAndPress()
{
    TFixture fx;
    TIconButton& b = *fx.Button;
    QCOMPARE(fx.Corner(), ToQColor(Face));
    Enter(&b);
    QCOMPARE(b.Color(), TIconButton::HoverColor);
    QCOMPARE(fx.Corner(), ToQColor(TIconButton::HoverColor));

    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(14, 14));
    QVERIFY(b.Lowered());
    QCOMPARE(b.Color(), TIconButton::PressedColor);
    // Sunk: dark top-left, light bottom-right.
    const QImage pressed = b.grab().toImage();
    // Pixel (5,0) lies on the top edge and (28,5) on the right edge, so a sunken look needs Dark
    // on top and Light on the right.
    QCOMPARE(QColor(pressed.pixel(5, 0)).rgb(), b.palette().color(QPalette::Dark).rgb());
    QCOMPARE(QColor(pressed.pixel(28, 5)).rgb(), b.palette().color(QPalette::Light).rgb());
    QCOMPARE(QColor(pressed.pixel(14, 14)), ToQColor(TIconButton::PressedColor));

    // The release happens inside the button while it is still hovered, so the colour goes back to
    // HoverColor rather than Face.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(14, 14));
    QVERIFY(!b.Lowered());
    QCOMPARE(b.Color(), TIconButton::HoverColor);
    QCOMPARE(fx.Corner(), ToQColor(TIconButton::HoverColor));

    Leave(&b);
    QCOMPARE(b.Color(), Face);
    QCOMPARE(fx.Corner(), ToQColor(Face));
}

void TestIconButton::leaveWhileHeld()
{
    TFixture fx;
    TIconButton& b = *fx.Button;
    Enter(&b);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(14, 14));
    // Moving to x = 60, well past the 29-pixel width, while the left button is held must drop the
    // colour to Face before any Leave event arrives.
    QTest::mouseMove(&b, QPoint(60, 14));
    QCOMPARE(b.Color(), Face);
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(60, 14));
    // The release must not bring back the hover or pressed colour.
    QCOMPARE(b.Color(), Face);
    QCOMPARE(fx.Corner(), ToQColor(Face));
}

void TestIconButton::secondButtonWhileHeld()
{
    TFixture fx;
    TIconButton& b = *fx.Button;
    Enter(&b);
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(14, 14));
    // A right press and release in the middle of a left hold must leave the button lowered until
    // the left release.
    QTest::mousePress(&b, Qt::RightButton, {}, QPoint(14, 14));
    QTest::mouseRelease(&b, Qt::RightButton, {}, QPoint(14, 14));
    QVERIFY(b.Lowered());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(14, 14));
    QVERIFY(!b.Lowered());
    QCOMPARE(b.Color(), TIconButton::HoverColor);
    Leave(&b);
    QCOMPARE(b.Color(), Face);
}

void TestIconButton::clicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(14, 14) << 1;
    // x = 29 is just outside the 0..28 columns, so releasing there cancels the click; a
    // right-button press and release never clicks.
    QTest::newRow("left outside") << int(Qt::LeftButton) << QPoint(29, 14) << 0;
    QTest::newRow("right inside") << int(Qt::RightButton) << QPoint(14, 14) << 0;
}

void TestIconButton::clicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, release);
    QFETCH(int, clicks);
    TFixture fx;
    QSignalSpy clicked(fx.Button, &TIconButton::clicked);
    QTest::mousePress(fx.Button, Qt::MouseButton(button), {}, QPoint(14, 14));
    QTest::mouseRelease(fx.Button, Qt::MouseButton(button), {}, release);
    QCOMPARE(clicked.count(), clicks);
}

// A raster picture is stretched over the button less its one-pixel border,
// and its Alpha colour lets the button's colour through.
void TestIconButton::picture()
{
    TFixture fx;
    TIconButton& b = *fx.Button;
    // A 9x9 blue picture with a white 3x3 square at x and y 3..5, small enough that stretching it
    // is visible.
    QImage picture(9, 9, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    b.SetPicture(TPicture(picture));
    // 29 pixels less one border pixel on each side gives 27, a scale of exactly 3, so the white
    // square covers image pixels 9..17, that is button pixels 10..18, which contain (14,14).
    QCOMPARE(b.Image.size(), QSize(27, 27));
    QImage image = b.grab().toImage();
    QCOMPARE(QColor(image.pixel(1, 1)), QColor(0, 0, 200));
    QCOMPARE(QColor(image.pixel(27, 27)), QColor(0, 0, 200));
    // Column 0 is the border, outside the stretched picture, so it keeps the button colour.
    QCOMPARE(QColor(image.pixel(0, 14)), ToQColor(Face));
    QCOMPARE(QColor(image.pixel(14, 14)), QColor(Qt::white));

    // Making white the Alpha colour lets Face through the centre, while button pixel (5,5), image
    // (4,4), source (1,1), stays blue.
    b.SetAlpha(RGBToColor(255, 255, 255));
    image = b.grab().toImage();
    QCOMPARE(QColor(image.pixel(14, 14)), ToQColor(Face));
    QCOMPARE(QColor(image.pixel(5, 5)), QColor(0, 0, 200));
}

void TestIconButton::pictureFollowsSize()
{
    TFixture fx;
    TIconButton& b = *fx.Button;
    b.SetPicture(IconPicture("save", 24));
    QCOMPARE(b.Image.size(), QSize(27, 27));
    b.resize(40, 30);
    // Resizing to 40x30 rescales the picture to 38x28, the new size less the border.
    QCOMPARE(b.Image.size(), QSize(38, 28));
    // An empty TPicture clears the stored image, and the middle then shows only the face colour.
    b.SetPicture(TPicture());
    QVERIFY(b.Image.isNull());
    QCOMPARE(QColor(b.grab().toImage().pixel(20, 15)), ToQColor(Face));
}

void TestIconButton::disabled()
{
    TFixture fx;
    TIconButton& b = *fx.Button;
    QSignalSpy clicked(&b, &TIconButton::clicked);
    Enter(&b);
    // Disabling while hovered must drop the hover colour at once, and a later click must neither
    // emit clicked nor recolour the button.
    b.setEnabled(false);
    QCOMPARE(b.Color(), Face);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(14, 14));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(b.Color(), Face);
}

PLEXATO_TEST_CLASS(TestIconButton)
#include "tst_IconButton.moc"
