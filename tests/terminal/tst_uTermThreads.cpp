// The hand-over between a receive thread and the user-interface thread, on
// their own: no window is painted here, so that a thread-checking build sees
// only the threads of the terminal and console.
#include "TerminalStage.h"
#include "TestMain.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

class TestTermThreads : public QObject
{
    Q_OBJECT

private slots:
    // A receive thread hands bytes and frames over while the user-interface
    // thread moves them; in chunks the buffers can hold, nothing is lost and
    // the order holds.
    void receiveThreadFeedsWhileDisplayDrains()
    {
        TTermStage stage;
        stage.Sheet.Display()->resize(2800 + 30, 300);
        constexpr int Chunks = 60;
        constexpr int ChunkBytes = 400;
        std::atomic<int> shownChunks{0};
        std::thread receiver([&] {
            for (int chunk = 0; chunk < Chunks; ++chunk) {
                for (int i = 0; i < ChunkBytes; ++i)
                    stage.Term.PushByte(char(32 + (chunk * ChunkBytes + i) % 95));
                stage.Term.AddFrame("'#" + std::to_string(chunk) + "F1;'", chunk % 3 == 0);
                while (shownChunks.load() <= chunk)
                    std::this_thread::yield();
            }
        });
        int cells = 0;
        QElapsedTimer clock;
        clock.start();
        while (shownChunks.load() < Chunks && clock.elapsed() < 20000) {
            stage.Term.Refresh();
            const int now = stage.Sheet.Display()->CharCount();
            if (now != cells && now % ChunkBytes == 0 &&
                stage.Term.FrameCounter() == now / ChunkBytes) {
                cells = now;
                shownChunks.store(now / ChunkBytes);
            }
        }
        shownChunks.store(Chunks); // let the thread end even after a failure
        receiver.join();
        QCOMPARE(stage.Term.FrameCounter(), Chunks);
        const TTermBox& box = *stage.Sheet.Display();
        QCOMPARE(box.CharCount(), Chunks * ChunkBytes);
        for (int i = 0; i < box.CharCount(); ++i)
            QCOMPARE(box.Cell(i).Code, std::uint8_t(32 + i % 95));
        QCOMPARE(stage.Row(50, 0), QStringLiteral("60 | '#59F1;'"));
    }
    // Receive threads hand texts over while the user-interface thread drains.
    void receiveThreadFeedsWhileConsoleDrains()
    {
        TConsStage stage;
        stage.Cons.SetActive(true);
        stage.Cons.SetRecording(true);
        stage.Cons.OnConnect();
        constexpr int Texts = 3000;
        std::atomic<int> taken{0};
        std::atomic<bool> done{false};
        std::thread receiver([&] {
            for (int i = 0; i < Texts; ++i) {
                // Never more texts in flight than a bank holds.
                while (i - taken.load() >= TCons::TextBufferSize / 2 && !done.load())
                    std::this_thread::yield();
                stage.Cons.AcceptText("S" + std::to_string(i) + "\\n");
            }
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            const bool finished = done.load();
            stage.Cons.Drain();
            const QString last = stage.Lines().value(stage.Lines().size() - 2);
            taken = last.toInt() + 1;
            if (finished)
                break;
        }
        done = true;
        receiver.join();
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Lines().value(199), QString::number(Texts - 1));
        QByteArray expected = Header;
        for (int i = 0; i < Texts; ++i)
            expected += QByteArray::number(i) + '\n';
        QCOMPARE(stage.Log(), expected);
    }
};

PLEXATO_TEST_CLASS(TestTermThreads)
#include "tst_uTermThreads.moc"
