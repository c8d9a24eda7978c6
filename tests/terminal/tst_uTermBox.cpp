#include "TestMain.h"
#include "terminal/uTermBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// A box whose paint area is `areaWidth` wide and shows `lines` whole lines.
std::unique_ptr<TTermBox> MakeBox(int areaWidth, int lines = 5)
{
    auto box = std::make_unique<TTermBox>();
    const int bar = box->VerticalScrollBar()->sizeHint().width();
    box->resize(areaWidth + bar, lines * TTermBox::LineHeight);
    box->show();
    return box;
}

std::uint8_t Printable(int i)
{
    return static_cast<std::uint8_t>(32 + i % 95);
}

void AddBytes(TTermBox& box, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        box.AddChar(Printable(i));
}

int DarkPixels(const QImage& image, QRect r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

} // namespace

class TestTermBox : public QObject
{
    Q_OBJECT

private slots:
    void wrapsAtWidth_data()
    {
        QTest::addColumn<int>("areaWidth");
        QTest::addColumn<int>("perLine");
        QTest::newRow("140 px holds 10") << 140 << 10;
        QTest::newRow("one px short of 10") << 139 << 9;
        QTest::newRow("exactly one cell") << 14 << 1;
        QTest::newRow("narrower than a cell") << 9 << 1;
    }
    void wrapsAtWidth()
    {
        QFETCH(int, areaWidth);
        QFETCH(int, perLine);
        auto box = MakeBox(areaWidth);
        QCOMPARE(box->PaintArea()->width(), areaWidth);
        AddBytes(*box, 0, perLine);
        QCOMPARE(box->LineCount(), 1);
        QCOMPARE(box->NextX(), perLine * TTermBox::CellWidth);
        box->AddChar('x');
        QCOMPARE(box->LineCount(), 2);
        QCOMPARE(box->NextX(), TTermBox::CellWidth);
    }

    void keepsAtMost200Lines()
    {
        auto box = MakeBox(140);
        AddBytes(*box, 0, 200 * 10);
        QCOMPARE(box->LineCount(), 200);
        QCOMPARE(box->Cell(0).Code, Printable(0));
        AddBytes(*box, 2000, 5 * 10 + 3);
        QCOMPARE(box->LineCount(), 200);
        // Five full lines and the first of the sixth went: the oldest cells.
        QCOMPARE(box->CharCount(), 199 * 10 + 3);
        QCOMPARE(box->Cell(0).Code, Printable(60));
        QCOMPARE(box->Cell(box->CharCount() - 1).Code, Printable(2052));
    }

    void keepsAtMost35000Characters()
    {
        // 200 cells a line: 35000 characters fill 175 lines, well below the
        // line limit, so the character limit is the one that holds.
        auto box = MakeBox(200 * TTermBox::CellWidth);
        QCOMPARE(box->CellsPerLine(), 200);
        for (int i = 0; i < 50000; ++i) {
            box->AddChar(Printable(i));
            QVERIFY2(box->CharCount() <= TTermBox::MaxChars, qPrintable(QString::number(i)));
        }
        QVERIFY(box->CharCount() > TTermBox::MaxChars - 200);
        QCOMPARE(box->LineCount(), (box->CharCount() + 199) / 200);
        QCOMPARE(box->Cell(box->CharCount() - 1).Code, Printable(49999));
    }

    // At the end the view follows the newest line; scrolled up it keeps
    // showing the same cells, also while the oldest lines go; back at the
    // end it follows again.
    void followsTheNewestBytesAtTheEnd()
    {
        auto box = MakeBox(140, 5);
        QScrollBar* bar = box->VerticalScrollBar();
        AddBytes(*box, 0, 20 * 10);
        QCOMPARE(bar->maximum(), 20 - 5 + 1);
        QCOMPARE(box->TopLine(), bar->maximum());

        // 51 lines, the last holding one cell: it is the bottom line in view.
        AddBytes(*box, 200, 30 * 10 + 1);
        QCOMPARE(box->TopLine(), 51 - 5 + 1);
        QImage view = box->PaintArea()->grab().toImage();
        QVERIFY(QDir().mkpath(QStringLiteral(PLEXATO_BINARY_DIR "/shots")));
        view.save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/termbox-following.png"));
        QVERIFY(DarkPixels(view, QRect(0, 4 * 30 + 11, 14, 18)) > 5);
        QCOMPARE(DarkPixels(view, QRect(14, 4 * 30 + 11, 126, 18)), 0);

        // The wheel over the cells scrolls up.
        const QPointF at(70, 70);
        QWheelEvent up(at, box->PaintArea()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box->PaintArea(), &up);
        const int top = box->TopLine();
        QVERIFY(top < bar->maximum());
        const QImage left = box->PaintArea()->grab().toImage();
        left.save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/termbox-scrolled-up.png"));

        AddBytes(*box, 501, 10 * 10);
        QCOMPARE(box->TopLine(), top);
        QCOMPARE(box->PaintArea()->grab().toImage(), left);
        // Past 200 lines the oldest go; the view moves up with its cells.
        AddBytes(*box, 601, 150 * 10);
        QCOMPARE(box->LineCount(), 200);
        QCOMPARE(box->TopLine(), top - 11);
        QCOMPARE(box->PaintArea()->grab().toImage(), left);

        QTest::keyClick(bar, Qt::Key_End);
        AddBytes(*box, 2101, 3 * 10);
        QCOMPARE(box->TopLine(), bar->maximum());
        view = box->PaintArea()->grab().toImage();
        view.save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/termbox-following-again.png"));
        QVERIFY(DarkPixels(view, QRect(0, 4 * 30 + 11, 14, 18)) > 5);
    }

    // Cells that arrive sooner than the paint pace after a paint are
    // painted with the next paint, not dropped and not painted at once.
    void paintsAtMostOncePerFrame()
    {
        auto box = MakeBox(140, 5);
        struct TPaintCounter : QObject
        {
            int Paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                Paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        box->PaintArea()->installEventFilter(&counter);
        QTRY_VERIFY(counter.Paints > 0);
        const int before = counter.Paints;
        box->AddChar('a');
        QElapsedTimer sincePaint;
        for (sincePaint.start(); counter.Paints == before && sincePaint.elapsed() < 5000;)
            QCoreApplication::processEvents();
        QCOMPARE(counter.Paints, before + 1);
        sincePaint.start();
        box->AddChar('b');
        QCoreApplication::processEvents();
        // Only where this machine did not stall for a whole frame meanwhile.
        if (sincePaint.elapsed() < TTermBox::PaintPaceMs)
            QCOMPARE(counter.Paints, before + 1);
        QTRY_COMPARE(counter.Paints, before + 2);
    }

    // Clearing returns a scrolled-up view to following.
    void clearFollowsAgain()
    {
        auto box = MakeBox(140, 5);
        AddBytes(*box, 0, 20 * 10);
        QTest::keyClick(box->VerticalScrollBar(), Qt::Key_Home);
        QCOMPARE(box->TopLine(), 1);
        box->Clear();
        AddBytes(*box, 0, 20 * 10);
        QCOMPARE(box->TopLine(), 20 - 5 + 1);
    }

    void scrollBarIdleWhileAllLinesFit()
    {
        auto box = MakeBox(140, 5);
        AddBytes(*box, 0, 5 * 10);
        box->PaintArea()->grab();
        QVERIFY(!box->VerticalScrollBar()->isEnabled());
        box->AddChar('x');
        box->PaintArea()->grab();
        QVERIFY(box->VerticalScrollBar()->isEnabled());
        QCOMPARE(box->VerticalScrollBar()->maximum(), 2);
    }

    void rewrapsWhenWidened()
    {
        auto box = MakeBox(140, 2);
        AddBytes(*box, 0, 95);
        QCOMPARE(box->LineCount(), 10);
        QCOMPARE(box->VerticalScrollBar()->maximum(), 9);
        const int bar = box->VerticalScrollBar()->sizeHint().width();
        box->resize(280 + bar, box->height());
        QCOMPARE(box->CellsPerLine(), 20);
        QCOMPARE(box->LineCount(), 5);
        QCOMPARE(box->NextX(), 15 * TTermBox::CellWidth);
        QCOMPARE(box->VerticalScrollBar()->maximum(), 4);
        // Narrowing again rewraps back.
        box->resize(140 + bar, box->height());
        QCOMPARE(box->LineCount(), 10);
    }

    void clearEmptiesEverything()
    {
        auto box = MakeBox(140, 2);
        AddBytes(*box, 0, 95);
        box->Clear();
        QCOMPARE(box->CharCount(), 0);
        QCOMPARE(box->LineCount(), 1);
        QCOMPARE(box->NextX(), 0);
        QVERIFY(!box->VerticalScrollBar()->isEnabled());
        AddBytes(*box, 0, 11);
        QCOMPARE(box->LineCount(), 2);
    }

    // The look is the behaviour here: the line bands, a plain character
    // cell, a control character on its light grey cell and the hex digits.
    void drawsCells()
    {
        auto box = MakeBox(140, 2);
        box->AddChar('A');
        box->AddSymbol(0x0D, u'\u240D');
        box->AddChar(' ');
        const QImage image = box->PaintArea()->grab().toImage();
        // For a look by eye: the cells four times enlarged.
        QVERIFY(QDir().mkpath(QStringLiteral(PLEXATO_BINARY_DIR "/shots")));
        image.scaled(image.size() * 4)
            .save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/termbox-cells.png"));

        QCOMPARE(image.pixel(100, 2), qRgb(0xE0, 0xE0, 0xE0));  // band
        QCOMPARE(image.pixel(100, 20), qRgb(0xFF, 0xFF, 0xFF)); // line body
        QCOMPARE(image.pixel(100, 29), qRgb(0x80, 0x80, 0x80)); // rule
        QCOMPARE(image.pixel(14, 10), qRgb(0xF0, 0xF0, 0xF0));  // symbol cell corner
        QCOMPARE(image.pixel(27, 28), qRgb(0xF0, 0xF0, 0xF0));
        QCOMPARE(image.pixel(0, 28), qRgb(0xFF, 0xFF, 0xFF));   // character cell
        QCOMPARE(image.pixel(100, 45), qRgb(0xFF, 0xFF, 0xFF)); // second line is empty

        const QRect glyphA(0, 11, 14, 18), glyphCR(14, 9, 14, 20), glyphSpace(28, 9, 14, 20);
        QVERIFY(DarkPixels(image, glyphA) > 5);
        QVERIFY(DarkPixels(image, glyphCR) > 5);
        QCOMPARE(DarkPixels(image, glyphSpace), 0);
        // Every cell carries its code above it, also the blank.
        for (int cell = 0; cell < 3; ++cell)
            QVERIFY2(DarkPixels(image, QRect(cell * 14, 0, 14, 9)) > 2,
                     qPrintable(QString::number(cell)));
    }

    // Every control character shows a picture, also where no installed face
    // has the control pictures.
    void everyControlCharacterHasAPicture()
    {
        auto box = MakeBox(11 * TTermBox::CellWidth, 3);
        for (int code = 0; code < 32; ++code)
            box->AddSymbol(std::uint8_t(code), char16_t(0x2400 + code));
        box->AddSymbol(127, u'\u2421');
        const QImage image = box->PaintArea()->grab().toImage();
        image.scaled(image.size() * 3)
            .save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/termbox-control-pictures.png"));
        for (int i = 0; i < 33; ++i) {
            const QRect cell((i % 11) * 14, (i / 11) * 30 + 10, 14, 19);
            QVERIFY2(DarkPixels(image, cell) > 3, qPrintable(QString::number(i)));
        }
    }
};

PLEXATO_TEST_CLASS(TestTermBox)
#include "tst_uTermBox.moc"
