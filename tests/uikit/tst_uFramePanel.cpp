/*
 * Checks what TFramePanel paints on an 80x50 panel: an outer line round every edge, a white line
 * just inside it, and the SetColor fill beyond both, with child widgets drawn on top. Each data
 * row of frame names one pixel and its expected colour; childrenAbove checks a red child against
 * the frame.
 */
#include "TestMain.h"

#include "uikit/uFramePanel.h"

#include <QtTest>

class TestFramePanel : public QObject
{
    Q_OBJECT

private slots:
    void frame_data();
    void frame();
    void childrenAbove();
};

void TestFramePanel::frame_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("color");
    // The outer line colour the panel is expected to draw without any setting from the test.
    const QColor outer(0xAB, 0xAD, 0xB3);
    const QColor fill(0x20, 0x40, 0x60);
    QTest::newRow("top left") << QPoint(0, 0) << outer;
    // (79,49) is the last pixel of an 80x50 panel, so the outer line must reach both far edges.
    QTest::newRow("bottom right") << QPoint(79, 49) << outer;
    QTest::newRow("right edge") << QPoint(79, 20) << outer;
    QTest::newRow("bottom edge") << QPoint(40, 49) << outer;
    // The white line sits one pixel in: row and column 1 at the top and left, column 78 and row 48
    // at the right and bottom.
    QTest::newRow("inner top left") << QPoint(1, 1) << QColor(Qt::white);
    QTest::newRow("inner right") << QPoint(78, 30) << QColor(Qt::white);
    QTest::newRow("inner bottom") << QPoint(40, 48) << QColor(Qt::white);
    // The fill begins two pixels in, and (77,47) is its last pixel at the bottom right.
    QTest::newRow("inside") << QPoint(2, 2) << fill;
    QTest::newRow("middle") << QPoint(40, 25) << fill;
    QTest::newRow("inside bottom right") << QPoint(77, 47) << fill;
}

void TestFramePanel::frame()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, color);
    TFramePanel panel;
    panel.resize(80, 50);
    panel.SetColor(RGBToColor(0x20, 0x40, 0x60));
    QCOMPARE(QColor(panel.grab().toImage().pixel(at)), color);
}

void TestFramePanel::childrenAbove()
{
    TFramePanel panel;
    panel.resize(80, 50);
    auto* child = new QWidget(&panel);
    child->setGeometry(10, 10, 20, 20);
    child->setAutoFillBackground(true);
    QPalette pal = child->palette();
    pal.setColor(QPalette::Window, Qt::red);
    child->setPalette(pal);
    const QImage image = panel.grab().toImage();
    QCOMPARE(QColor(image.pixel(15, 15)), QColor(Qt::red));
    // The child covers (10..29, 10..29), so (15,15) is red, while (0,15) outside it still shows
    // the frame's outer line.
    QCOMPARE(QColor(image.pixel(0, 15)), QColor(0xAB, 0xAD, 0xB3));
}

PLEXATO_TEST_CLASS(TestFramePanel)
#include "tst_uFramePanel.moc"
