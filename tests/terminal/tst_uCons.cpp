/*
 * Drives the console through a TConsStage, whose Receive hands texts to AcceptText and calls Drain
 * as the connection loop would, and then reads back the window lines and the log file. Each text
 * starts with a type letter, and a two-character backslash-n escape or a raw CR or LF breaks the
 * line. While recording, OnConnect opens the log and writes a header stamped with the stage's
 * fixed clock, and OnDisconnect closes it. The tests also check how the console and record marks
 * follow the check boxes, the connection and a log file that can't be written.
 */
#include "TerminalStage.h"
#include "TestMain.h"

#include "models/uRecordFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

#include <sys/stat.h>

class TestCons : public QObject
{
    Q_OBJECT

private slots:
    // A fresh console holds one line made of a single blank rather than an empty document; the
    // other checks fix its colours, its pixel font size and that it can't be typed into.
    void startsWithOneBlankLine()
    {
        TConsStage stage;
        QCOMPARE(stage.Lines(), QStringList{QStringLiteral(" ")});
        QCOMPARE(stage.Sheet.TextColor(), QColor(0xFF, 0xFF, 0xEC));
        QCOMPARE(stage.Sheet.BackColor(), QColor(0x47, 0x47, 0x47));
        QCOMPARE(stage.Sheet.Memo1->font().pixelSize(), 17);
        QVERIFY(stage.Sheet.Memo1->isReadOnly());
    }

    // What the window shows and what the log holds for the same texts.
    void breaksLines_data()
    {
        // Each row gives the texts in the order they arrive, the window lines after Receive, and
        // the log bytes after the header. Window lines begin with the blank of the start-up line,
        // which the log never gets.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("log");
        QTest::newRow("escape ends the line")
            << QStringList{"SEins\\n"} << QStringList{" Eins", ""} << QByteArray("Eins\n");
        QTest::newRow("texts run together until a break")
            << QStringList{"SEins", "SZwei\\n"} << QStringList{" EinsZwei", ""}
            << QByteArray("EinsZwei\n");
        QTest::newRow("number shown as its text")
            << QStringList{"F12,3"} << QStringList{" 12,3"} << QByteArray("12,3");
        QTest::newRow("lower-case type letters")
            << QStringList{"sa", "f1"} << QStringList{" a1"} << QByteArray("a1");
        // A raw LF and a raw CR each make a break, so "A\n\rB" leaves an empty line between A and
        // B.
        QTest::newRow("raw LF then CR: two breaks")
            << QStringList{"SA\n\rB"} << QStringList{" A", "", "B"} << QByteArray("A\n\nB");
        QTest::newRow("one CR: one break")
            << QStringList{"SA\rB"} << QStringList{" A", "B"} << QByteArray("A\nB");
        // When a text holds the escape, a raw CR in it does not break: the window shows it as a
        // symbol and the log keeps the CR byte.
        QTest::newRow("escape is searched first")
            << QStringList{"SA\rB\\nC"} << QStringList{QStringLiteral(" A\u240DB"), "C"}
            << QByteArray("A\rB\nC");
        // A text whose first letter is no known type is dropped whole, escape included, so only
        // the next text "C" shows.
        QTest::newRow("unknown type letter ignored")
            << QStringList{"XAB\\n", "SC"} << QStringList{" C"} << QByteArray("C");
        QTest::newRow("type letter alone") << QStringList{"S"} << QStringList{" "} << QByteArray();
        // Two escapes with nothing before them give two breaks: the start-up blank line plus two
        // empty ones, and two LFs in the log.
        QTest::newRow("escape at the very end twice")
            << QStringList{"S\\n\\n"} << QStringList{" ", "", ""} << QByteArray("\n\n");
    }
    void breaksLines()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, log);
        TConsStage stage;
        // Both boxes are checked before OnConnect, so the connect already opens the log and writes
        // the header.
        QTest::mouseClick(&stage.ActiveBox, Qt::LeftButton);
        QTest::mouseClick(&stage.RecordBox, Qt::LeftButton);
        stage.Cons.OnConnect();
        stage.Receive(texts);
        QCOMPARE(stage.Lines(), lines);
        // The log is read only after OnDisconnect, so it holds everything Receive passed on.
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Log(), Header + log);
    }

    // Receiving 201 broken lines makes " L1" through L201 plus an empty last line, 202 blocks, so
    // the cap of 201 drops the oldest line.
    void keepsAtMost201Lines()
    {
        TConsStage stage;
        stage.Cons.SetActive(true);
        QStringList texts;
        for (int i = 1; i <= 201; ++i)
            texts << QStringLiteral("SL%1\\n").arg(i);
        stage.Receive(texts);
        // The start-up blank line went with the 201st break.
        QCOMPARE(stage.Sheet.Memo1->document()->blockCount(), 201);
        QCOMPARE(stage.Lines().first(), QStringLiteral("L2"));
        // One more break drops one more line: the count stays at 201, L202 sits at index 199 and
        // the empty line follows it at 200.
        stage.Receive({"SL202\\n"});
        QCOMPARE(stage.Sheet.Memo1->document()->blockCount(), 201);
        QCOMPARE(stage.Lines().first(), QStringLiteral("L3"));
        QCOMPARE(stage.Lines().at(199), QStringLiteral("L202"));
    }

    // At the end the window follows the newest line; scrolled up by the
    // wheel it keeps showing the same lines, also while the oldest go; back
    // at the end it follows again.
    void followsTheNewestLineAtTheEnd()
    {
        TConsStage stage;
        stage.Sheet.resize(500, 300);
        stage.Sheet.show();
        stage.Cons.SetActive(true);
        QPlainTextEdit* memo = stage.Sheet.Memo1;
        QScrollBar* bar = memo->verticalScrollBar();
        // lineAt reads the block under a point four pixels from the left; bottomLine looks 12
        // pixels above the bottom of the viewport.
        const auto lineAt = [memo](int y) {
            return memo->cursorForPosition(QPoint(4, y)).block().text();
        };
        const auto bottomLine = [&] {
            return lineAt(memo->viewport()->height() - 12);
        };
        const auto lines = [](int from, int to) {
            QStringList texts;
            for (int i = from; i <= to; ++i)
                texts << QStringLiteral("SL%1\\n").arg(i);
            return texts;
        };

        // Fifty lines overflow the 300-pixel window, so the scroll bar gets a range and sits at
        // its maximum.
        stage.Receive(lines(1, 50));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        // L51 comes without a break, so it is the last line and must stand at the bottom of the
        // view.
        stage.Receive({"SL51"});
        QCOMPARE(bottomLine(), QStringLiteral("L51"));
        // The screenshots are only saved for viewing; nothing compares them.
        QVERIFY(QDir().mkpath(QStringLiteral(PLEXATO_BINARY_DIR "/shots")));
        stage.Sheet.grab().save(QStringLiteral(PLEXATO_BINARY_DIR "/shots/console-following.png"));

        const QPointF at(100, 100);
        // An angle delta of +120 is one wheel notch upwards, sent straight to the viewport as a
        // user's wheel would.
        QWheelEvent up(at, memo->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(memo->viewport(), &up);
        QVERIFY(bar->value() < bar->maximum());
        const QString top = lineAt(4);
        stage.Receive({"S\\n"});
        stage.Receive(lines(52, 100));
        QCOMPARE(lineAt(4), top);
        // Past 201 lines the oldest go; the same lines stay in view.
        stage.Receive(lines(101, 230));
        QCOMPARE(memo->document()->blockCount(), TConsoleSheet::MaxLines);
        QCOMPARE(lineAt(4), top);
        stage.Sheet.grab().save(
            QStringLiteral(PLEXATO_BINARY_DIR "/shots/console-scrolled-up.png"));

        // The End key on the scroll bar goes back to the maximum, and from then on the view
        // follows the newest line again.
        QTest::keyClick(bar, Qt::Key_End);
        stage.Receive(lines(231, 240));
        stage.Receive({"SL241"});
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bottomLine(), QStringLiteral("L241"));
        stage.Sheet.grab().save(
            QStringLiteral(PLEXATO_BINARY_DIR "/shots/console-following-again.png"));
    }

    void takesTextOnlyWhenActiveOrRecording_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("recording");
        QTest::newRow("neither") << false << false;
        QTest::newRow("active") << true << false;
        QTest::newRow("recording") << false << true;
        QTest::newRow("both") << true << true;
    }
    void takesTextOnlyWhenActiveOrRecording()
    {
        QFETCH(bool, active);
        QFETCH(bool, recording);
        TConsStage stage;
        stage.Cons.SetActive(active);
        stage.Cons.SetRecording(recording);
        // AcceptText takes the text when either showing or recording is on, but only showing puts
        // it in the window.
        QCOMPARE(stage.Cons.AcceptText("SHallo\\n"), active || recording);
        stage.Cons.Drain();
        QCOMPARE(stage.Lines().first(), active ? QStringLiteral(" Hallo") : QStringLiteral(" "));
    }

    void marksFollowStateAndConnection_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<TColor>("outline");
        QTest::newRow("off") << false << true << MarkOffColor;
        QTest::newRow("on, disconnected") << true << false << MarkWaitingColor;
        QTest::newRow("on, connected") << true << true << MarkLiveColor;
    }
    void marksFollowStateAndConnection()
    {
        QFETCH(bool, on);
        QFETCH(bool, connected);
        QFETCH(TColor, outline);
        TConsStage stage;
        stage.ActiveBox.setChecked(on);
        // Only the console box is checked so far, so the record mark still shows off.
        QCOMPARE(stage.RecordMark.Outline(), MarkOffColor);
        stage.RecordBox.setChecked(on);
        if (connected)
            stage.Cons.OnConnect();
        QCOMPARE(stage.ConsoleMark.Outline(), outline);
        QCOMPARE(stage.RecordMark.Outline(), outline);
        stage.Cons.OnDisconnect();
        // After disconnecting, the console mark takes the colour MarkColorFor gives for the same
        // state without a connection.
        QCOMPARE(stage.ConsoleMark.Outline(), MarkColorFor(on, false));
    }

    void clearButtonLeavesOneBlankLine()
    {
        TConsStage stage;
        stage.Cons.SetActive(true);
        stage.Receive({"SA\\nB\\nC"});
        QTest::mouseClick(&stage.ClearButton, Qt::LeftButton);
        QCOMPARE(stage.Lines(), QStringList{QStringLiteral(" ")});
    }

    void headersOnEveryConnect()
    {
        TConsStage stage;
        stage.Cons.SetRecording(true);
        stage.Cons.OnConnect();
        stage.Receive({"SEins\\n"});
        stage.Cons.OnDisconnect();
        QVERIFY(!stage.Cons.FileOpen());
        // The clock moves on by 61 seconds, so the second header reads 14:06.34. The second
        // connect appends to the log, with an empty line before the new header.
        stage.Clock = stage.Clock.addSecs(61);
        stage.Cons.OnConnect();
        stage.Receive({"SZwei\\n"});
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Log(), Header + "Eins\n\n--- 5-3-24 14:06.34 ---\nZwei\n");

        // The next run of the program overwrites it at its first connect.
        stage.Clock = stage.Clock.addSecs(-61);
        {
            // A second TCons with the same project directory and clock acts as the next program
            // run; its first connect truncates the log to a fresh header. It is destroyed at the
            // end of the block, before the log is read.
            TConsoleSheet sheet;
            TCons nextRun(sheet);
            nextRun.ProjectDir = stage.Cons.ProjectDir;
            nextRun.Now = stage.Cons.Now;
            nextRun.SetRecording(true);
            nextRun.OnConnect();
            nextRun.OnDisconnect();
        }
        QCOMPARE(stage.Log(), Header);

        // Another file makes the next recording start afresh.
        stage.Cons.SetFileName(stage.Dir.filePath(QStringLiteral("other.txt")));
        // A path inside the project directory is kept as a name relative to it.
        QCOMPARE(stage.Cons.FileName(), QStringLiteral("other.txt"));
        stage.Cons.OnConnect();
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Log(), Header);
        // And choosing the first again overwrites it.
        stage.Cons.SetFileName(QStringLiteral("ConsoleLog.txt"));
        stage.Cons.OnConnect();
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Log(), Header);
    }

    void recordingSwitchedWhileConnected()
    {
        TConsStage stage;
        stage.Cons.OnConnect();
        // Checking the record box while connected opens the log at once and writes the header.
        QTest::mouseClick(&stage.RecordBox, Qt::LeftButton);
        QVERIFY(stage.Cons.FileOpen());
        stage.Receive({"Sa\\n"});
        // This text is accepted but not drained; switching recording off still writes it before
        // closing the file.
        QVERIFY(stage.Cons.AcceptText("Sstill buffered\\n"));
        QTest::mouseClick(&stage.RecordBox, Qt::LeftButton);
        QVERIFY(!stage.Cons.FileOpen());
        // With showing and recording both off, AcceptText refuses the text and it never reaches
        // the log.
        QVERIFY(!stage.Cons.AcceptText("Snot written\\n"));
        // Switching recording on again while connected appends an empty line and a new header.
        QTest::mouseClick(&stage.RecordBox, Qt::LeftButton);
        stage.Receive({"Sb\\n"});
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Log(), Header + "a\nstill buffered\n\n" + Header + "b\n");
    }

    void logPathFollowsTheProject()
    {
        TConsStage stage;
        QCOMPARE(stage.Cons.LogPath(), stage.Dir.filePath(QStringLiteral("ConsoleLog.txt")));
        // An empty file name falls back to record.dat in the project directory.
        stage.Cons.SetFileName(QString());
        QCOMPARE(stage.Cons.LogPath(), stage.Dir.filePath(QStringLiteral("record.dat")));
        stage.Cons.SetFileName(QStringLiteral("/tmp/elsewhere/x.log"));
        // A path outside the project directory is kept whole.
        QCOMPARE(stage.Cons.FileName(), QStringLiteral("/tmp/elsewhere/x.log"));
    }

    // Every pass of the connection loop leaves what it wrote on disk, so a
    // crash loses at most that pass.
    void eachPassReachesTheDisk()
    {
        TConsStage stage;
        stage.Cons.SetRecording(true);
        stage.Cons.OnConnect();
        // The log is read while the file is still open, so it shows what each Drain flushed: first
        // only the header, then the text of each pass.
        QCOMPARE(stage.Log(), Header);
        stage.Receive({"SMess", "F1,5\\n"});
        QVERIFY(stage.Cons.FileOpen());
        QCOMPARE(stage.Log(), Header + "Mess1,5\n");
        stage.Receive({"Sweiter"});
        QCOMPARE(stage.Log(), Header + "Mess1,5\nweiter");
    }

    void textBufferedAtDisconnectIsWritten()
    {
        TConsStage stage;
        stage.Cons.SetRecording(true);
        stage.Cons.OnConnect();
        // Nothing is drained here; OnDisconnect writes what is still in the buffer.
        QVERIFY(stage.Cons.AcceptText("Sletzte Zeile\\n"));
        stage.Cons.OnDisconnect();
        QCOMPARE(stage.Log(), Header + "letzte Zeile\n");
    }

    void unwritableLogShowsTheReason_data()
    {
        QTest::addColumn<QString>("file");
        // Each row names a file the log can't be written to; relative names are taken in the
        // project directory, so "." is that directory itself.
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/log.txt");
        QTest::newRow("a folder") << QStringLiteral(".");
        QTest::newRow("device full") << QStringLiteral("/dev/full");
        // Opening must not wait for a reader that never comes.
        QTest::newRow("FIFO without a reader") << QStringLiteral("fifo");
        // A file a recorder writes is not shared.
        QTest::newRow("a recorder's file") << QStringLiteral("record.dat");
    }
    void unwritableLogShowsTheReason()
    {
        QFETCH(QString, file);
        TConsStage stage;
        // The FIFO is created in the project directory with no process reading it.
        if (file == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(stage.Dir.filePath(file)).constData(), 0600), 0);
        // The recorder stays in scope for the whole test, so record.dat remains open in truncate
        // mode while the console tries to write it.
        TRecordFile recorder;
        if (file == "record.dat")
            QVERIFY(recorder.Open(stage.Dir.filePath(file), TRecordFile::TMode::Truncate));
        stage.Cons.SetActive(true);
        stage.Cons.SetFileName(file);
        QTest::mouseClick(&stage.RecordBox, Qt::LeftButton);
        stage.Cons.OnConnect();
        stage.Receive({"SA\\n"});
        // A failed log leaves the file closed and puts the reason into LogError and the record
        // mark's tool tip.
        QVERIFY(!stage.Cons.FileOpen());
        QVERIFY(!stage.Cons.LogError().isEmpty());
        QCOMPARE(stage.RecordMark.Outline(), MarkFailedColor);
        QVERIFY(stage.RecordMark.toolTip().contains(stage.Cons.LogError()));
        // The console goes on showing.
        QCOMPARE(stage.Lines().first(), QStringLiteral(" A"));
        QCOMPARE(stage.ConsoleMark.Outline(), MarkLiveColor);
        // Switching recording off takes the failure back.
        QTest::mouseClick(&stage.RecordBox, Qt::LeftButton);
        // Unchecking the record box clears the failed colour back to off.
        QCOMPARE(stage.RecordMark.Outline(), MarkOffColor);
    }
};

PLEXATO_TEST_CLASS(TestCons)
#include "tst_uCons.moc"
