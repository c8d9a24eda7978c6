/*
 * Tests TAnim, a short-lived coloured bar drawn on a control for kinds 1 to 3 (green, yellow,
 * red). TAnim::Show makes the animation a child of the control, starts a 25 ms timer and places a
 * 40-pixel bar. Each Tick moves the bar to the right, and after the sixth tick the animation stops
 * and frees itself and its bar. Most tests call Tick directly instead of waiting for the timer,
 * then run pending deferred deletions to see the self-deletion. TStrip gives the animation a
 * control with a plain background, so Run can find the bar by its colour.
 */
#include "TestMain.h"

#include "uikit/uSendAnim.h"

#include <QPointer>
#include <QtTest>

namespace {

// This background grey differs from all three bar colours, so Run never mistakes it for a bar.
const QColor Base(0xE0, 0xE0, 0xE0);

// A strip of 200 × 24 pixels, as the simulation rows of the ribbon have.
struct TStrip
{
    QWidget Control;

    TStrip()
    {
        Control.resize(200, 24);
        // Auto-filling the background with Base makes grab paint Base wherever no bar lies.
        Control.setAutoFillBackground(true);
        QPalette pal = Control.palette();
        pal.setColor(QPalette::Window, Base);
        Control.setPalette(pal);
    }

    QImage Shot() { return Control.grab().toImage(); }
};

// Left and right end of the coloured run on a row, -1 when there is none.
QPair<int, int> Run(const QImage& image, int y, const QColor& color)
{
    // Both ends stay -1 when no pixel in the row has the colour.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, y)) == color) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

void DeleteLaterNow()
{
    // Deletes objects that called deleteLater without running an event loop, so no timer tick can
    // slip in.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestSendAnim : public QObject
{
    Q_OBJECT

private slots:
    void colourAndPlace_data();
    void colourAndPlace();
    void movement();
    void narrowControlShowsTheBarAtOnce();
    void freesItselfAfterSixTicks();
    void runsOnItsOwn();
    void severalAtOnce();
    void unknownKind_data();
    void unknownKind();
    void controlGoesFirst();
};

void TestSendAnim::colourAndPlace_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("color");
    QTest::newRow("1 sent") << 1 << QColor(0x00, 0x80, 0x00);
    QTest::newRow("2 not sent") << 2 << QColor(0xFF, 0xFF, 0x00);
    QTest::newRow("3 rejected") << 3 << QColor(0xFF, 0x00, 0x00);
}

void TestSendAnim::colourAndPlace()
{
    QFETCH(int, kind);
    QFETCH(QColor, color);
    TStrip strip;
    // 200 is the control's width and 6 the bar's height, which is why rows 0 to 5 are coloured and
    // row 6 is not.
    TAnim* anim = TAnim::Show(&strip.Control, 200, 6, kind);
    QVERIFY(anim);
    QCOMPARE(anim->parent(), &strip.Control);
    QCOMPARE(anim->Timer().interval(), 25);
    QVERIFY(anim->Timer().isActive());
    const QImage image = strip.Shot();
    // 40 pixels from width − 80, rows 0 to 5.
    QCOMPARE(Run(image, 0, color), qMakePair(120, 159));
    QCOMPARE(Run(image, 5, color), qMakePair(120, 159));
    QCOMPARE(Run(image, 6, color), qMakePair(-1, -1));
    QCOMPARE(QColor(image.pixel(119, 0)), Base);
    QCOMPARE(QColor(image.pixel(160, 0)), Base);
}

void TestSendAnim::movement()
{
    TStrip strip;
    TAnim* anim = TAnim::Show(&strip.Control, 200, 6, TAnim::Sent);
    const QColor green(0x00, 0x80, 0x00);
    for (int tick = 1; tick <= 5; ++tick) {
        anim->Tick();
        QCOMPARE(anim->TicksDone(), tick);
        // Each tick moves the bar 13 pixels. At tick 5 the left end is 185 and the right end would
        // be 224, so it is clipped to the control's last column, 199.
        const int left = 120 + 13 * tick;
        QCOMPARE(Run(strip.Shot(), 2, green), qMakePair(left, std::min(left + 39, 199)));
    }
}

// A control narrower than 80 pixels (a vertical slider is 40 wide) shows the
// bar from its left edge instead of outside it.
void TestSendAnim::narrowControlShowsTheBarAtOnce()
{
    TStrip strip;
    strip.Control.resize(40, 24);
    TAnim::Show(&strip.Control, 40, 6, TAnim::NotSent);
    // In a 40-wide control the bar covers columns 0 to 39 at once.
    QCOMPARE(Run(strip.Shot(), 0, QColor(0xFF, 0xFF, 0x00)), qMakePair(0, 39));
}

void TestSendAnim::freesItselfAfterSixTicks()
{
    TStrip strip;
    QPointer<TAnim> anim = TAnim::Show(&strip.Control, 200, 6, TAnim::Rejected);
    QPointer<QWidget> bar = anim->Bar();
    for (int i = 0; i < 6; ++i)
        anim->Tick();
    // After the sixth tick the timer has stopped; the deletions run only when the deferred deletes
    // are flushed.
    QVERIFY(!anim->Timer().isActive());
    DeleteLaterNow();
    QVERIFY(anim.isNull());
    QVERIFY(bar.isNull());
    QCOMPARE(Run(strip.Shot(), 0, QColor(0xFF, 0, 0)), qMakePair(-1, -1));
    // No child object of any kind is left on the control.
    QVERIFY(strip.Control.findChildren<QObject*>().isEmpty());
}

void TestSendAnim::runsOnItsOwn()
{
    TStrip strip;
    strip.Control.show();
    QPointer<TAnim> anim = TAnim::Show(&strip.Control, 200, 6, TAnim::NotSent);
    QPointer<QWidget> bar = anim->Bar();
    // QTRY polls while running the event loop, so the real 25 ms timer drives all six ticks well
    // within the 5 s limit.
    QTRY_VERIFY_WITH_TIMEOUT(anim.isNull(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 5000);
}

void TestSendAnim::severalAtOnce()
{
    TStrip strip;
    QPointer<TAnim> first = TAnim::Show(&strip.Control, 200, 6, TAnim::Sent);
    first->Tick();
    first->Tick();
    first->Tick();
    QPointer<TAnim> second = TAnim::Show(&strip.Control, 200, 6, TAnim::Rejected);
    const QImage image = strip.Shot();
    // The new bar starts at 120..159. The older one has moved three ticks, 39 pixels, to 159..198,
    // and the red bar hides its first column.
    QCOMPARE(Run(image, 1, QColor(0xFF, 0, 0)), qMakePair(120, 159));
    // The newer bar lies above the older one where they overlap.
    QCOMPARE(Run(image, 1, QColor(0, 0x80, 0)), qMakePair(160, 198));
    for (int i = 0; i < 3; ++i)
        first->Tick();
    DeleteLaterNow();
    QVERIFY(first.isNull());
    QVERIFY(!second.isNull());
    QCOMPARE(Run(strip.Shot(), 1, QColor(0xFF, 0, 0)), qMakePair(120, 159));
}

void TestSendAnim::unknownKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("0") << 0;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
}

void TestSendAnim::unknownKind()
{
    QFETCH(int, kind);
    TStrip strip;
    // Unknown kinds give nullptr and create nothing on the control; a null control also gives
    // nullptr.
    QCOMPARE(TAnim::Show(&strip.Control, 200, 6, kind), nullptr);
    QVERIFY(strip.Control.findChildren<QObject*>().isEmpty());
    QCOMPARE(TAnim::Show(nullptr, 200, 6, TAnim::Sent), nullptr);
}

// The control may go away while its indicator still runs.
void TestSendAnim::controlGoesFirst()
{
    auto strip = std::make_unique<TStrip>();
    QPointer<TAnim> anim = TAnim::Show(&strip->Control, 200, 6, TAnim::Sent);
    anim->Tick();
    // The animation is the control's child, so destroying the control deletes it too and the
    // QPointer becomes null.
    strip.reset();
    QVERIFY(anim.isNull());
}

PLEXATO_TEST_CLASS(TestSendAnim)
#include "tst_uSendAnim.moc"
