/*
 * Drives the terminal through a TTermStage: Feed pushes raw bytes, AddFrame adds frames, and
 * Refresh paints both the raw byte view (TTermBox) and the frame list (CommandList). The tests
 * check how bytes become cells, that both views follow their newest entry unless scrolled up, and
 * that the list keeps 51 rows numbered by FrameCounter. They also check how the Active box, the
 * port choice and the clear button decide which port of the TPXPort list feeds the terminal.
 * Several checks compare grabbed pixels, and some save screenshots under the build directory.
 */
#include "TerminalStage.h"
#include "TestMain.h"

#include <QDir>
#include <QHeaderView>
#include <QScrollBar>

// Registering std::string lets it serve as a QTest data column.
Q_DECLARE_METATYPE(std::string)

class TestTerm : public QObject
{
    Q_OBJECT

private slots:
    // Each byte becomes one cell that keeps the byte as Code. Control bytes and DEL are drawn as
    // the symbol number the row gives; printable and high bytes stay character cells, marked 0 in
    // the list.
    void showsBytesAsCells_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QList<int>>("symbols"); // 0: a character cell
        QTest::newRow("A CR LF") << std::string("A\r\n") << QList<int>{0, 0x240D, 0x240A};
        // The explicit length of 2 keeps the leading NUL, which construction from a plain char
        // pointer would treat as the end.
        QTest::newRow("NUL and unit separator")
            << std::string("\0\x1F", 2) << QList<int>{0x2400, 0x241F};
        QTest::newRow("DEL") << std::string("\x7F") << QList<int>{0x2421};
        QTest::newRow("blank, tilde, high bytes")
            << std::string(" ~\x80\xFF") << QList<int>{0, 0, 0, 0};
    }
    void showsBytesAsCells()
    {
        QFETCH(std::string, bytes);
        QFETCH(QList<int>, symbols);
        TTermStage stage;
        stage.Feed(bytes);
        stage.Term.Refresh();
        const TTermBox& box = *stage.Sheet.Display();
        // One cell for each byte: none is dropped or merged.
        QCOMPARE(box.CharCount(), int(bytes.size()));
        for (int i = 0; i < box.CharCount(); ++i) {
            QCOMPARE(box.Cell(i).Code, std::uint8_t(bytes[size_t(i)]));
            QCOMPARE(box.Cell(i).IsSymbol, symbols[i] != 0);
            if (symbols[i])
                QCOMPARE(int(box.Cell(i).Symbol), symbols[i]);
        }
    }

    // The raw view follows what the connection loop brings: the newest
    // bytes stand in the bottom line of the view.
    void rawViewShowsTheNewestBytes()
    {
        TTermStage stage;
        const TTermBox& box = *stage.Sheet.Display();
        // There are 150 passes, each with its own Refresh, as the connection loop would bring
        // them; this is enough to need scrolling.
        for (int pass = 0; pass < 150; ++pass) {
            stage.Feed("#5F" + std::to_string(pass) + ",5;");
            stage.Term.Refresh();
        }
        stage.Feed("#99F1;");
        stage.Term.Refresh();
        QVERIFY(box.LineCount() > box.VisibleLines());
        QCOMPARE(box.TopLine(), box.LineCount() - box.VisibleLines() + 1);
        const QImage page = stage.Sheet.grab().toImage();
        QVERIFY(QDir().mkpath(QStringLiteral(PLEXATO_BINARY_DIR "/shots")));
        page.save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/terminal-following.png"));
        // The last cell, ";", is drawn in the bottom line of the view.
        const int perLine = box.CellsPerLine();
        // The last cell's column is its index modulo CellsPerLine, and its row in the view is the
        // bottom one, VisibleLines - 1.
        const int column = (box.CharCount() - 1) % perLine;
        const QImage view = box.PaintArea()->grab().toImage();
        const QRect lastCell(column * TTermBox::CellWidth,
                             (box.VisibleLines() - 1) * TTermBox::LineHeight + 11,
                             TTermBox::CellWidth, 18);
        // More than two pixels with a grey level below 128 in that rectangle show that the ";"
        // glyph was drawn there.
        int dark = 0;
        for (int y = lastCell.top(); y <= lastCell.bottom(); ++y)
            for (int x = lastCell.left(); x <= lastCell.right(); ++x)
                dark += qGray(view.pixel(x, y)) < 128;
        QVERIFY(dark > 2);
    }

    // Passes closer together than the paint pace are painted together; the
    // list then shows the same as after one pass with all the frames.
    void frameListCatchesUpAfterABurst()
    {
        // The stage refreshes after every frame while the reference refreshes once after all five;
        // even passes carry the mark.
        TTermStage stage;
        TTermStage reference;
        for (int pass = 1; pass <= 5; ++pass) {
            const std::string frame = "'#" + std::to_string(pass) + "F1;'";
            stage.Term.AddFrame(frame, pass % 2 == 0);
            stage.Term.Refresh();
            reference.Term.AddFrame(frame, pass % 2 == 0);
        }
        reference.Term.Refresh();
        QCOMPARE(stage.Rows(), 5);
        QWidget* view = stage.Sheet.CommandList()->viewport();
        // This polls until the viewport takes updates again, so the grab shows the list after the
        // burst was painted.
        QTRY_VERIFY(view->updatesEnabled());
        // Whichever window came up last has the focus mark on its list.
        for (TTermStage* s : {&stage, &reference})
            s->Sheet.CommandList()->selectionModel()->clearCurrentIndex();
        QCOMPARE(view->grab().toImage(),
                 reference.Sheet.CommandList()->viewport()->grab().toImage());
    }

    void listsFramesWithTheirMark()
    {
        TTermStage stage;
        // A row reads the frame number, " | " and the frame; the second column holds "x" for a
        // marked frame.
        stage.Term.AddFrame("'#5F1;'", true);
        stage.Term.AddFrame("'#x5F1;'", false);
        // An empty frame is neither listed nor counted, so FrameCounter ends at 2.
        stage.Term.AddFrame("", true); // nothing to list
        stage.Term.Refresh();
        QCOMPARE(stage.Rows(), 2);
        QCOMPARE(stage.Row(0, 0), QStringLiteral("1 | '#5F1;'"));
        QCOMPARE(stage.Row(0, 1), QStringLiteral("x"));
        QCOMPARE(stage.Row(1, 0), QStringLiteral("2 | '#x5F1;'"));
        QCOMPARE(stage.Row(1, 1), QString());
        QCOMPARE(stage.Term.FrameCounter(), 2);
    }

    // The list paints its rows from text laid out once per row; it must look
    // as the standard cell painter draws the same rows, also after the rows
    // moved up. A frame too long for the column shows its start, cut with an
    // ellipsis (where the standard painter would show only "2 | …").
    void frameListLooksAsStandardCells()
    {
        TTermStage stage;
        stage.Term.AddFrame("'#5F12,3;'", true);
        stage.Term.AddFrame("'#0SMessung \\n;'", true);
        stage.Term.AddFrame("'#x5F1;'", false);
        stage.Term.Refresh();
        QTableView* list = stage.Sheet.CommandList();
        // This plain table shares the model, font, row height and column widths, with no headers,
        // no selection and the same scroll bars, so it shows the standard painter's drawing at the
        // same geometry.
        QTableView plain;
        plain.setModel(list->model());
        plain.setFont(list->font());
        plain.horizontalHeader()->hide();
        plain.verticalHeader()->hide();
        plain.verticalHeader()->setDefaultSectionSize(list->verticalHeader()->defaultSectionSize());
        plain.setColumnWidth(0, list->columnWidth(0));
        plain.setColumnWidth(1, list->columnWidth(1));
        plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        plain.setSelectionMode(QAbstractItemView::NoSelection);
        plain.resize(list->size());
        plain.show();
        QVERIFY(QDir().mkpath(QStringLiteral(PLEXATO_BINARY_DIR "/shots")));
        // Two passes, then the same rows in a larger font.
        for (int pass = 0; pass < 3; ++pass) {
            // Passes 0 and 1 compare before and after a row is added; pass 2 first enlarges both
            // fonts by three points, so the rows must be laid out anew.
            if (pass == 2) {
                QFont larger = list->font();
                larger.setPointSize(larger.pointSize() + 3);
                list->setFont(larger);
                plain.setFont(larger);
            }
            QTRY_VERIFY(list->viewport()->updatesEnabled());
            for (QTableView* view : {list, &plain})
                view->selectionModel()->clearCurrentIndex();
            const QImage drawn = list->viewport()->grab().toImage();
            QCOMPARE(drawn, plain.viewport()->grab().toImage());
            stage.Term.AddFrame("'#6F1;'", false);
            stage.Term.Refresh();
        }

        // A frame of 120 letters is far too long for the text column.
        stage.Term.AddFrame("'#7S" + std::string(120, 'w') + ";'", false);
        stage.Term.Refresh();
        QTRY_VERIFY(list->viewport()->updatesEnabled());
        const QImage drawn = list->viewport()->grab().toImage();
        drawn.save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/terminal-frame-list.png"));
        const QRect row = list->visualRect(list->model()->index(stage.Rows() - 1, 0));
        int dark = 0;
        // Dark pixels are counted from the middle of the row to 20 pixels short of its right edge;
        // more than 100 means the frame's start reaches there instead of a short "2 | …". On
        // failure the count is printed.
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.center().x(); x < row.right() - 20; ++x)
                dark += qGray(drawn.pixel(x, y)) < 128;
        QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
    }

    // Like the raw view, the list follows its newest row while scrolled to
    // the end, keeps showing the same frames while scrolled up (also when
    // the oldest rows go), and follows again once back at the end.
    void frameListFollowsTheNewestRow()
    {
        TTermStage stage;
        QTableView* list = stage.Sheet.CommandList();
        QScrollBar* bar = list->verticalScrollBar();
        int n = 0;
        // n numbers the frames across calls; each addFrames call ends with one Refresh.
        const auto addFrames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                ++n;
                stage.Term.AddFrame("'#" + std::to_string(n) + "F0;'", false);
            }
            stage.Term.Refresh();
        };
        const auto topText = [&] {
            return list->indexAt(QPoint(2, 2)).data().toString();
        };
        // bottomShown is true only when the whole last row lies inside the viewport.
        const auto bottomShown = [&] {
            const QRect last = list->visualRect(list->model()->index(stage.Rows() - 1, 0));
            return list->viewport()->rect().contains(last);
        };
        addFrames(40);
        QVERIFY(bar->maximum() > 0);
        QVERIFY(bottomShown());
        addFrames(5);
        QVERIFY(bottomShown());

        // PageUp on the scroll bar leaves the end, so three new frames must neither move the top
        // row nor bring the last row into view.
        QTest::keyClick(bar, Qt::Key_PageUp);
        QVERIFY(bar->value() < bar->maximum());
        const QString top = topText();
        addFrames(3);
        QCOMPARE(topText(), top);
        QVERIFY(!bottomShown());

        // Back at the end, the last row shows again and carries the newest number n.
        QTest::keyClick(bar, Qt::Key_End);
        addFrames(2);
        QVERIFY(bottomShown());
        QCOMPARE(stage.Row(stage.Rows() - 1, 0), QStringLiteral("%1 | '#%1F0;'").arg(n));
    }

    void listKeeps51Rows_data()
    {
        QTest::addColumn<QList<int>>("batches");
        // The batch shapes differ (52 ones, one 52, 30 and 22, 150 in all), and every shape must
        // end with the same last 51 rows.
        QTest::newRow("one by one") << QList<int>(52, 1);
        QTest::newRow("in one pass") << QList<int>{52};
        QTest::newRow("in two passes") << QList<int>{30, 22};
        QTest::newRow("many more than fit") << QList<int>{60, 60, 30};
    }
    void listKeeps51Rows()
    {
        QFETCH(QList<int>, batches);
        TTermStage stage;
        int n = 0;
        for (int batch : batches) {
            for (int i = 0; i < batch; ++i) {
                ++n;
                stage.Term.AddFrame("'#" + std::to_string(n) + "F0;'", n % 2 == 0);
            }
            stage.Term.Refresh();
        }
        // FrameCounter counts every frame, but the list keeps only the newest 51, so the first row
        // is frame n - 50, frame 100 when n is 150.
        QCOMPARE(stage.Term.FrameCounter(), n);
        QCOMPARE(stage.Rows(), 51);
        const int first = n - 50;
        QCOMPARE(stage.Row(0, 0), QStringLiteral("%1 | '#%1F0;'").arg(first));
        // The mark column follows the even frame numbers, as they were added.
        QCOMPARE(stage.Row(0, 1), first % 2 == 0 ? QStringLiteral("x") : QString());
        QCOMPARE(stage.Row(50, 0), QStringLiteral("%1 | '#%1F0;'").arg(n));
    }

    void clearButtonEmptiesDisplayListAndCounter()
    {
        TTermStage stage;
        stage.Feed("#1F2;");
        stage.Term.AddFrame("'#1F2;'", false);
        stage.Term.Refresh();
        // These bytes come after the last Refresh and are never shown, yet the clear drops them
        // too.
        stage.Feed("lost"); // buffered, not yet shown: goes as well
        QTest::mouseClick(&stage.ClearButton, Qt::LeftButton);
        stage.Term.Refresh();
        QCOMPARE(stage.Sheet.Display()->CharCount(), 0);
        QCOMPARE(stage.Rows(), 0);
        QCOMPARE(stage.Term.FrameCounter(), 0);
        // After the clear, numbering restarts at 1.
        stage.Term.AddFrame("'#1F3;'", false);
        stage.Term.Refresh();
        QCOMPARE(stage.Row(0, 0), QStringLiteral("1 | '#1F3;'"));
    }

    void activeBoxChoosesTheFeedingPort()
    {
        TTermStage stage;
        stage.Term.RefreshPortList();
        QCOMPARE(stage.PortChoice.count(), 2);
        // The combo box lists each port with its position from 1, its name and 115200.
        QCOMPARE(stage.PortChoice.itemText(1), QStringLiteral("2: /dev/plexato-b | 115200"));
        QCOMPARE(TTermStage::FeedingPort(), 0);
        QCOMPARE(stage.Mark.Outline(), MarkOffColor);

        QTest::mouseClick(&stage.ActiveBox, Qt::LeftButton);
        QVERIFY(stage.Term.Active());
        QCOMPARE(stage.Mark.Outline(), MarkWaitingColor);
        // The feeding port is set some time after the click, so the check polls for it.
        QTRY_COMPARE(TTermStage::FeedingPort(), 1);

        QTest::mouseClick(&stage.ActiveBox, Qt::LeftButton);
        QVERIFY(!stage.Term.Active());
        QCOMPARE(stage.Mark.Outline(), MarkOffColor);
        QCOMPARE(TTermStage::FeedingPort(), 0);
        // Waiting twice SettleMs checks that no delayed switch feeds a port after the terminal was
        // turned off.
        QTest::qWait(2 * TTerm::SettleMs);
        QCOMPARE(TTermStage::FeedingPort(), 0);
    }

    void statusMark_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<TColor>("outline");
        // The mark is off whenever the box is unchecked, waiting while checked but unconnected,
        // and live only when both hold.
        QTest::newRow("off, disconnected") << false << false << MarkOffColor;
        QTest::newRow("off, connected") << false << true << MarkOffColor;
        QTest::newRow("on, disconnected") << true << false << MarkWaitingColor;
        QTest::newRow("on, connected") << true << true << MarkLiveColor;
    }
    void statusMark()
    {
        QFETCH(bool, active);
        QFETCH(bool, connected);
        QFETCH(TColor, outline);
        TTermStage stage;
        stage.ActiveBox.setChecked(active);
        stage.Term.UpdateStatusMark(connected);
        QCOMPARE(stage.Mark.Outline(), outline);
    }

    void choosingAnotherPortClears()
    {
        TTermStage stage;
        stage.ActiveBox.setChecked(true);
        stage.Term.RefreshPortList();
        QTRY_COMPARE(TTermStage::FeedingPort(), 1);
        stage.Feed("abc");
        stage.Term.AddFrame("'#1F2;'", true);
        stage.Term.Refresh();
        QCOMPARE(stage.Term.FrameCounter(), 1);

        stage.PortChoice.setFocus();
        // Key_Down moves to the second port: SelectedPort counts from 0 while FeedingPort counts
        // from 1.
        QTest::keyClick(&stage.PortChoice, Qt::Key_Down);
        QCOMPARE(stage.Term.SelectedPort(), 1);
        // While the old port settles nothing feeds the terminal, and what
        // still arrives is dropped.
        QCOMPARE(TTermStage::FeedingPort(), 0);
        // Until the new port feeds, no port does, and these bytes are dropped; display, list and
        // numbering start afresh.
        stage.Feed("late");
        QTRY_COMPARE(TTermStage::FeedingPort(), 2);
        stage.Term.Refresh();
        QCOMPARE(stage.Sheet.Display()->CharCount(), 0);
        QCOMPARE(stage.Rows(), 0);
        stage.Term.AddFrame("'#7F1;'", false);
        stage.Term.Refresh();
        QCOMPARE(stage.Row(0, 0), QStringLiteral("1 | '#7F1;'"));

        // Choosing the same port again changes nothing.
        stage.Feed("xy");
        stage.Term.Refresh();
        // On the last entry, Key_Down changes nothing, so the two bytes "xy" stay shown.
        QTest::keyClick(&stage.PortChoice, Qt::Key_Down); // already the last one
        QCOMPARE(stage.Sheet.Display()->CharCount(), 2);
    }

    void portListKeepsAValidChoice()
    {
        TTermStage stage;
        stage.ActiveBox.setChecked(true);
        stage.Term.RefreshPortList();
        // After the chosen second port is deleted, RefreshPortList falls back to the first entry
        // and that port feeds instead.
        stage.Term.PortChosen(1);
        QTRY_COMPARE(TTermStage::FeedingPort(), 2);
        TPXPort::DeletePort(TPXPort::PortList().back().get());
        stage.Term.RefreshPortList();
        QCOMPARE(stage.Term.SelectedPort(), 0);
        QCOMPARE(stage.PortChoice.currentIndex(), 0);
        QTRY_COMPARE(TTermStage::FeedingPort(), 1);
    }

    void windowLaysOutDisplayBesideList()
    {
        TTermStage stage;
        stage.Sheet.resize(1000, 500);
        const QRect display = stage.Sheet.Display()->geometry();
        const QRect list = stage.Sheet.CommandList()->geometry();
        // In a 1000 by 500 window, the display starts at (16, 16), is 468 high and 48 pixels
        // narrower than the space the list leaves. The list ends at the right edge, x = 999, and
        // is at least as wide as its two columns.
        QCOMPARE(display.topLeft(), QPoint(16, 16));
        QCOMPARE(display.height(), 500 - 32);
        QCOMPARE(display.width(), 1000 - list.width() - 48);
        QCOMPARE(list.right(), 999);
        QVERIFY(list.width() >= TTerminalSheet::TextColumnWidth + TTerminalSheet::MarkColumnWidth);
    }
};

PLEXATO_TEST_CLASS(TestTerm)
#include "tst_uTerm.moc"
