// The growing hand-over of sample rows: rows keep their width, a late
// reader gets every row, the bound drops and counts, a new width discards
// what waited, and a writer thread loses nothing to a reader that swaps.
#include "TestMain.h"

#include "protocol/uRowQueue.h"

#include <QtTest>

#include <thread>
#include <vector>

class TestRowQueue : public QObject
{
    Q_OBJECT

private slots:
    // Each row is appended to a queue of width 3 and read back. A short row is padded with zeros
    // and a long one is cut, so every row Take hands out has exactly the queue's width.
    void rowsKeepTheirWidth_data()
    {
        QTest::addColumn<std::vector<double>>("row");
        QTest::addColumn<std::vector<double>>("read");
        QTest::newRow("exact") << std::vector<double>{1, 2, 3} << std::vector<double>{1, 2, 3};
        QTest::newRow("short: padded") << std::vector<double>{1} << std::vector<double>{1, 0, 0};
        QTest::newRow("long: cut")
            << std::vector<double>{1, 2, 3, 4} << std::vector<double>{1, 2, 3};
    }
    void rowsKeepTheirWidth()
    {
        QFETCH(std::vector<double>, row);
        QFETCH(std::vector<double>, read);
        TRowQueue queue(3);
        queue.Append(row);
        std::vector<double> rows;
        int width = 0;
        // Take writes the rows one after another into rows, width values each, sets width and
        // answers the row count; the second Take finds nothing left.
        QCOMPARE(queue.Take(rows, width), size_t(1));
        QCOMPARE(width, 3);
        QCOMPARE(rows, read);
        QCOMPARE(queue.Take(rows, width), size_t(0));
    }

    void lateReaderGetsEveryRowUpToTheBound()
    {
        // The second argument bounds the rows that wait. With 1005 appended and a bound of 1000,
        // the first 1000 are kept, and the 5 that find no room are counted in Dropped.
        TRowQueue queue(2, 1000);
        for (int i = 0; i < 1005; ++i)
            queue.Append(std::vector<double>{double(i), 0});
        std::vector<double> rows;
        int width = 0;
        QCOMPARE(queue.Take(rows, width), size_t(1000));
        QCOMPARE(rows[2 * 999], 999.0);
        QCOMPARE(queue.Dropped(), uint64_t(5));
        // Room again after the read.
        queue.Append(std::vector<double>{1, 2});
        QCOMPARE(queue.Take(rows, width), size_t(1));
    }

    void newWidthDiscardsWaitingRows()
    {
        TRowQueue queue(2);
        queue.Append(std::vector<double>{1, 2});
        // SetWidth with the current width keeps the waiting row, and 0 is ignored, so one row is
        // still there to take.
        queue.SetWidth(2); // the same: kept
        queue.SetWidth(0); // ignored
        std::vector<double> rows;
        int width = 0;
        QCOMPARE(queue.Take(rows, width), size_t(1));
        queue.Append(std::vector<double>{1, 2});
        // A different width discards the waiting row; Take then answers zero rows but still
        // reports the new width.
        queue.SetWidth(4);
        QCOMPARE(queue.Take(rows, width), size_t(0));
        QCOMPARE(width, 4);
    }

    void writerThreadLosesNothing()
    {
        constexpr int Rows = 200000;
        // The bound equals the total, so no row can be dropped even if the reader falls behind.
        TRowQueue queue(2, Rows);
        std::thread writer([&queue] {
            for (int i = 0; i < Rows; ++i)
                queue.Append(std::vector<double>{double(i), 1});
        });
        std::vector<double> rows;
        int width = 0;
        int expected = 0;
        bool ordered = true;
        while (expected < Rows) {
            const size_t n = queue.Take(rows, width);
            for (size_t r = 0; r < n; ++r)
                ordered = ordered && rows[r * 2] == double(expected++);
            std::this_thread::yield();
        }
        writer.join();
        QVERIFY(ordered);
        QCOMPARE(queue.Dropped(), uint64_t(0));
    }
};

PLEXATO_TEST_CLASS(TestRowQueue)
#include "tst_uRowQueue.moc"
