// The file recorder's model without a display: the file it writes over
// connections and resets, read back the way a spreadsheet import reads it;
// its time stamps; what it does when a burst arrives, when its file cannot
// be opened or written, and when two writers name the same file; its caption,
// its default name and its file block.
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uFileRecModel.h"
#include "models/uProjectModel.h"
#include "models/uRecordFile.h"
#include "protocol/uConvert.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using R = TFileRecModel;

// A port that opens unless told to refuse (a serial line that is gone).
class TRefusablePort : public TRecordingPort
{
public:
    void Connect() override
    {
        if (!Refuse) {
            TRecordingPort::Connect();
            return;
        }
        TPXPort::Connect();
    }
    bool Refuse = false;
};

// What a spreadsheet makes of a record file: "sep=X" on the first line
// chooses the separator (a blank otherwise), the "--- ... ---" lines are
// headers, every other line is a row of cells; an empty last cell (the csv
// variant's trailing ";") is no column.
struct TSheetImport
{
    int Headers = 0;
    QChar Separator = ' ';
    QList<QList<double>> Rows;
    bool AllNumbers = true;
};

TSheetImport ImportLikeASpreadsheet(const QString& path)
{
    TSheetImport sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sheet;
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty() && lines.first().startsWith("sep=") && lines.first().size() == 5)
        sheet.Separator = lines.takeFirst().at(4);
    const QLocale c = QLocale::c(); // "." is the decimal mark, nothing else
    for (const QString& line : lines) {
        if (line.startsWith("--- ") && line.endsWith(" ---")) {
            ++sheet.Headers;
            continue;
        }
        QStringList cells = line.split(sheet.Separator);
        if (sheet.Separator == ';' && !cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        QList<double> row;
        for (const QString& cell : cells) {
            bool ok = false;
            row << c.toDouble(cell, &ok);
            sheet.AllNumbers = sheet.AllNumbers && ok;
        }
        sheet.Rows << row;
    }
    return sheet;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFileRecModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaults();
    void nameFollowsLanguage();
    void caption_data();
    void caption();
    void lines_data();
    void lines();
    void importedLikeASpreadsheet_data();
    void importedLikeASpreadsheet();
    void laterConnectionsAppend();
    void resetStartsTheFileAnew();
    void timeStampsContinueAcrossConnections();
    void failedConnectionLeavesTheClock();
    void valueBeforeTheFileOpens();
    void burstBetweenRefreshesIsWritten();
    void beyondTheBoundIsCounted();
    void unopenableFile_data();
    void unopenableFile();
    void fullDisk();
    void twoWritersOneFile_data();
    void twoWritersOneFile();
    void receiveThreadAgainstRefresh();
    void emptyNameRecordsInTheProjectFolder();
    void pasteCopiesTheFileSettings();
    void fileBlock();

private:
    R& NewRecorder(const QString& source = QStringLiteral("#5"));
    void Connect();
    void Receive(const QList<double>& values);
    QString PathOf(const QString& name) const { return Dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> Dir;
    TRefusablePort* Gate = nullptr;
    // The test's clock, in milliseconds; read on the decoding thread too.
    std::shared_ptr<std::atomic<int64_t>> Clock;
    // What the status field was told: the short texts and the details.
    QStringList Texts;
    QStringList Reports;
};

void TestFileRecModel::init()
{
    Start();
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Files->ProjectDir = (Dir->path() + '/').toStdString();
    Gate = static_cast<TRefusablePort*>(&TPXPort::AddPort(std::make_unique<TRefusablePort>()));
    // Start and end of a connection reach the instruments as in the program.
    TTerminalHooks hooks;
    Project->InstallInstrumentHooks(hooks);
    Terminal->SetHooks(hooks);
    Clock = std::make_shared<std::atomic<int64_t>>(1000000);
    Texts.clear();
    Reports.clear();
    R::ReportStatus = [this](const QString& text, const QString& detail) {
        Texts << text;
        Reports << detail;
    };
}

void TestFileRecModel::cleanup()
{
    R::ReportStatus = nullptr;
    Gate = nullptr;
    Stop();
    Dir.reset();
}

R& TestFileRecModel::NewRecorder(const QString& source)
{
    auto& e = *static_cast<R*>(Project->NewInstrument("PXFileRec"));
    e.SetSource(source);
    e.Ticks = [clock = Clock] {
        return clock->load();
    };
    e.Now = [] {
        return QDateTime(QDate(2016, 3, 5), QTime(14, 5, 9));
    };
    return e;
}

void TestFileRecModel::Connect()
{
    Project->BindAll();
    Terminal->Connect();
}

// Numbers on channel 5, then one refresh.
void TestFileRecModel::Receive(const QList<double>& values)
{
    for (double v : values)
        Terminal->DecodeFrame("#5F" + FloatToText(v) + ";", nullptr, true);
    Terminal->RefreshTick();
}

void TestFileRecModel::defaults()
{
    auto* e = dynamic_cast<R*>(Project->NewInstrument("PXFileRec"));
    QVERIFY(e);
    QCOMPARE(e->TypeCode, int32_t(tcFileRec));
    QCOMPARE(e->IoKind, int32_t(ioNumberIn));
    QVERIFY(e->HideInRun);
    QVERIFY(e->WantsConnectEvents);
    QVERIFY(e->RefreshByTimer);
    QCOMPARE(e->Width(), 120);
    QCOMPARE(e->Height(), 40);
    QCOMPARE(e->FrameWidth(), 4);
    QCOMPARE(e->FrameColor(), TColor(0x00C0C0C0));
    QCOMPARE(e->GetBackColor(), TColor(0x00C0C0C0));
    QCOMPARE(e->Name(), QString("Rekorder"));
    QCOMPARE(e->FileName(), QString("record.dat"));
    QCOMPARE(e->FilePath(), PathOf("record.dat"));
}

void TestFileRecModel::nameFollowsLanguage()
{
    SetPXTextLookup([](const char* id, const char*, const char* english) {
        return QString(id) == "upxfilerec.srecdefname" ? QString(english) : QString();
    });
    const QString english = NewRecorder().Name();
    SetPXTextLookup(nullptr);
    QCOMPARE(english, QString("Recorder"));
    QCOMPARE(NewRecorder().Name(), QString("Rekorder"));
}

void TestFileRecModel::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("showSource");
    QTest::addColumn<QString>("caption");
    QTest::newRow("both") << "Tank" << true << "#5*2" << true << "Tank=#5*2";
    QTest::newRow("name only shown") << "Tank" << true << "#5*2" << false << "Tank";
    QTest::newRow("formula only shown") << "Tank" << false << "#5*2" << true << "=#5*2";
    QTest::newRow("empty name") << "" << true << "#5" << true << "=#5";
    QTest::newRow("empty formula") << "Tank" << true << "" << true << "Tank";
    QTest::newRow("neither") << "Tank" << false << "#5" << false << "";
}

void TestFileRecModel::caption()
{
    QFETCH(QString, name);
    QFETCH(bool, showName);
    QFETCH(QString, source);
    QFETCH(bool, showSource);
    QFETCH(QString, caption);
    R& e = NewRecorder(source);
    e.SetName(name);
    TAspectLog log;
    e.SetView(&log);
    const auto detach = qScopeGuard([&e] { e.SetView(nullptr); });
    e.SetShowName(showName);
    e.SetShowSource(showSource);
    QCOMPARE(e.Caption(), caption);
    QVERIFY(std::count(log.Aspects.begin(), log.Aspects.end(), TPXAspect::Caption) > 0);
}

// The file of one connection, exactly: every option combination.
void TestFileRecModel::lines_data()
{
    QTest::addColumn<bool>("numbering");
    QTest::addColumn<bool>("timeStamp");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QByteArray>("file");
    const QByteArray header = "--- 5-3-16 14:05.09 ---\n";
    // Values 1, 2.5 and 12.5, at 0 s, 0.25 s and 1.5 s.
    QTest::newRow("defaults") << true << false << false << header + "1 1\n2 2.5\n3 12.5\n";
    QTest::newRow("number and stamp")
        << true << true << false << header + "1 0.00 1\n2 0.25 2.5\n3 1.50 12.5\n";
    QTest::newRow("stamp only") << false << true << false
                                << header + "0.00 1\n0.25 2.5\n1.50 12.5\n";
    QTest::newRow("value only") << false << false << false << header + "1\n2.5\n12.5\n";
    QTest::newRow("csv, number and stamp")
        << true << true << true << "sep=;\n" + header + "1;0.00;1;\n2;0.25;2.5;\n3;1.50;12.5;\n";
    QTest::newRow("csv, value only")
        << false << false << true << "sep=;\n" + header + "1;\n2.5;\n12.5;\n";
}

void TestFileRecModel::lines()
{
    QFETCH(bool, numbering);
    QFETCH(bool, timeStamp);
    QFETCH(bool, csv);
    QFETCH(QByteArray, file);
    R& e = NewRecorder();
    e.SetNumbering(numbering);
    e.SetTimeStamp(timeStamp);
    e.SetCsvFile(csv);
    Connect();
    QVERIFY(e.FileOpen());
    Receive({1});
    *Clock += 250;
    Receive({2.5});
    *Clock += 1250;
    Receive({12.5});
    Terminal->Disconnect();
    QCOMPARE(ReadAll(PathOf("record.dat")), file);
}

// Numbers of every size come back as the same numbers: "." as the decimal
// mark, no digit grouping, the exponent form a spreadsheet reads.
void TestFileRecModel::importedLikeASpreadsheet_data()
{
    QTest::addColumn<bool>("csv");
    QTest::newRow("plain") << false;
    QTest::newRow("csv") << true;
}

void TestFileRecModel::importedLikeASpreadsheet()
{
    QFETCH(bool, csv);
    R& e = NewRecorder();
    e.SetTimeStamp(true);
    e.SetCsvFile(csv);
    const QList<double> values{-2500000, 0.1, 1.0 / 3, 1e-6, 1.5e20, 123456.75, 0};
    Connect();
    Receive(values.mid(0, 4));
    Terminal->Disconnect();
    Terminal->Connect();
    *Clock += 2000;
    Receive(values.mid(4));
    Terminal->Disconnect();

    const TSheetImport sheet = ImportLikeASpreadsheet(PathOf("record.dat"));
    QCOMPARE(sheet.Separator, csv ? QChar(';') : QChar(' '));
    QCOMPARE(sheet.Headers, 2);
    QVERIFY(sheet.AllNumbers);
    QCOMPARE(sheet.Rows.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(sheet.Rows[i].size(), 3);
        QCOMPARE(sheet.Rows[i][0], double(i + 1));
        QCOMPARE(sheet.Rows[i][1], i < 4 ? 0.0 : 2.0);
        // 15 significant digits survive the trip.
        QVERIFY2(qAbs(sheet.Rows[i][2] - values[i]) <= qAbs(values[i]) * 1e-14,
                 qPrintable(QString::number(values[i])));
    }
}

void TestFileRecModel::laterConnectionsAppend()
{
    R& e = NewRecorder();
    Connect();
    Receive({1, 2, 3});
    Terminal->Disconnect();
    const QByteArray header = "--- 5-3-16 14:05.09 ---\n";
    QCOMPARE(ReadAll(PathOf("record.dat")), header + "1 1\n2 2\n3 3\n");
    e.Now = [] {
        return QDateTime(QDate(2016, 12, 24), QTime(9, 0, 1));
    };
    Terminal->Connect();
    Receive({4});
    Terminal->Disconnect();
    QCOMPARE(ReadAll(PathOf("record.dat")),
             header + "1 1\n2 2\n3 3\n--- 24-12-16 09:00.01 ---\n4 4\n");
    QCOMPARE(e.LineCounter(), int64_t(4));
}

void TestFileRecModel::resetStartsTheFileAnew()
{
    R& e = NewRecorder();
    e.SetCsvFile(true);
    Connect();
    Receive({1, 2});
    Terminal->Disconnect();
    e.SetValue(7); // a value the reset leaves alone
    Project->ResetAllValues();
    QCOMPARE(e.Value.load(), 7.0);
    Terminal->Connect();
    Receive({3});
    Terminal->Disconnect();
    // The queued 7 belongs to the new file's session; numbering starts at 1.
    QCOMPARE(ReadAll(PathOf("record.dat")), QByteArray("sep=;\n--- 5-3-16 14:05.09 ---\n"
                                                       "1;7;\n2;3;\n"));
}

// After a break of 10 s the stamps go on from where the last connection
// stopped.
void TestFileRecModel::timeStampsContinueAcrossConnections()
{
    R& e = NewRecorder();
    e.SetNumbering(false);
    e.SetTimeStamp(true);
    Connect();
    *Clock += 1500;
    Receive({1});
    *Clock += 500;
    Terminal->Disconnect(); // 2 s recorded
    *Clock += 10000;
    Terminal->Connect();
    *Clock += 250;
    Receive({2});
    Terminal->Disconnect();
    const TSheetImport sheet = ImportLikeASpreadsheet(PathOf("record.dat"));
    QCOMPARE(sheet.Rows.size(), 2);
    QCOMPARE(sheet.Rows[0][0], 1.5);
    QCOMPARE(sheet.Rows[1][0], 2.25);
}

// A connection that never came up (a port refused) is no recording time,
// and it does not touch the file.
void TestFileRecModel::failedConnectionLeavesTheClock()
{
    R& e = NewRecorder();
    e.SetNumbering(false);
    e.SetTimeStamp(true);
    Connect();
    *Clock += 1000;
    Receive({1});
    Terminal->Disconnect();
    const QByteArray before = ReadAll(PathOf("record.dat"));
    *Clock += 60000;
    Gate->Refuse = true;
    Terminal->Connect();
    QVERIFY(!Terminal->IsConnected());
    QCOMPARE(ReadAll(PathOf("record.dat")), before);
    *Clock += 60000;
    Gate->Refuse = false;
    Terminal->Connect();
    *Clock += 500;
    Receive({2});
    Terminal->Disconnect();
    const TSheetImport sheet = ImportLikeASpreadsheet(PathOf("record.dat"));
    QCOMPARE(sheet.Rows.size(), 2);
    QCOMPARE(sheet.Rows[1][0], 1.5);
}

// Values that were queued while no file was open (the receive simulation
// while disconnected, a receive thread that starts before the instruments)
// are stamped with the start of the session that writes them, not against
// the start of an earlier one.
void TestFileRecModel::valueBeforeTheFileOpens()
{
    R& e = NewRecorder();
    e.SetTimeStamp(true);
    Connect();
    *Clock += 3000;
    Receive({1});
    Terminal->Disconnect();
    *Clock += 5000;
    Terminal->DecodeFrame("#5F2;", nullptr, true);
    *Clock += 5000;
    Terminal->Connect();
    *Clock += 1000;
    Receive({3});
    Terminal->Disconnect();
    const TSheetImport sheet = ImportLikeASpreadsheet(PathOf("record.dat"));
    QCOMPARE(sheet.Rows.size(), 3);
    QCOMPARE(sheet.Rows[1][1], 3.0); // the session started at 3 s
    QCOMPARE(sheet.Rows[1][2], 2.0);
    QCOMPARE(sheet.Rows[2][1], 4.0);
}

// 115,200 baud bring 1,440 frames a second; one refresh may see thousands.
void TestFileRecModel::burstBetweenRefreshesIsWritten()
{
    R& e = NewRecorder();
    e.SetCsvFile(true);
    Connect();
    QList<double> burst;
    for (int i = 0; i < 5000; ++i)
        burst << i * 0.5;
    Receive(burst);
    // Written and handed to the system at the refresh, not at the close.
    const TSheetImport sheet = ImportLikeASpreadsheet(PathOf("record.dat"));
    QCOMPARE(sheet.Rows.size(), burst.size());
    for (int i = 0; i < burst.size(); ++i)
        QCOMPARE(sheet.Rows[i][1], burst[i]);
    QCOMPARE(e.LostValues(), uint64_t(0));
    QVERIFY(Reports.isEmpty());
    Terminal->Disconnect();
}

void TestFileRecModel::beyondTheBoundIsCounted()
{
    R& e = NewRecorder();
    e.SetNumbering(false);
    Connect();
    const size_t extra = 7;
    for (size_t i = 0; i < R::MaxQueuedRows + extra; ++i)
        e.SetValue(double(i));
    Terminal->RefreshTick();
    QCOMPARE(e.LostValues(), uint64_t(extra));
    QCOMPARE(Reports.size(), 1);
    QCOMPARE(Texts.first(), QString::fromUtf8("\u26A0 Verluste"));
    QVERIFY(Reports.first().startsWith("Rekorder: "));
    // The first MaxQueuedRows values are all there, in order.
    Terminal->Disconnect();
    const QByteArray file = ReadAll(PathOf("record.dat"));
    QCOMPARE(file.count('\n'), qsizetype(R::MaxQueuedRows + 1));
    QVERIFY(file.endsWith("\n" + QByteArray::number(qlonglong(R::MaxQueuedRows - 1)) + "\n"));
    // Told once per session; the next session starts with nothing lost.
    Terminal->Connect();
    QCOMPARE(e.LostValues(), uint64_t(0));
    Terminal->Disconnect();
}

void TestFileRecModel::unopenableFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prepare");
    QTest::newRow("missing folder") << "gone/record.dat"
                                    << "";
    QTest::newRow("a folder") << "folder"
                              << "mkdir";
    QTest::newRow("FIFO without a reader") << "pipe"
                                           << "fifo";
    QTest::newRow("a device") << "/dev/null"
                              << "";
    QTest::newRow("the full device") << "/dev/full"
                                     << "";
    QTest::newRow("no permission") << "locked/record.dat"
                                   << "readonly";
}

// Each fails at connection time without blocking; the box and the status
// field say why, once; what arrives is counted as lost, not written.
void TestFileRecModel::unopenableFile()
{
    QFETCH(QString, file);
    QFETCH(QString, prepare);
    const QString path = file.startsWith('/') ? file : PathOf(file);
    if (prepare == "mkdir")
        QVERIFY(QDir().mkpath(path));
    if (prepare == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (prepare == "readonly") {
        if (::geteuid() == 0)
            QSKIP("root may write into any folder");
        QVERIFY(QDir().mkpath(PathOf("locked")));
        QFile::setPermissions(PathOf("locked"), QFile::ReadOwner | QFile::ExeOwner);
    }
    R& e = NewRecorder();
    e.SetFileName(file);
    QCOMPARE(e.FilePath(), path);
    Connect(); // must come back, also for the FIFO
    QVERIFY(Terminal->IsConnected());
    QVERIFY(!e.FileOpen());
    QVERIFY(e.FileError().startsWith(path + ": "));
    QCOMPARE(Reports.size(), 1);
    QCOMPARE(Reports.first(), "Rekorder: " + e.FileError());
    QCOMPARE(Texts.first(), QString::fromUtf8("\u26A0 Dateifehler"));
    Receive({1, 2});
    Receive({3});
    QCOMPARE(e.LostValues(), uint64_t(3));
    QCOMPARE(Reports.size(), 1);
    Terminal->Disconnect();
    if (prepare == "mkdir")
        QVERIFY(QFileInfo(path).isDir());
}

// A disk that fills up under the recording: the write fails, the file is
// closed, the failure is told once and later values count as lost.
void TestFileRecModel::fullDisk()
{
    R& e = NewRecorder();
    e.SetNumbering(false);
    Connect();
    Receive({1});
    const QByteArray written = ReadAll(PathOf("record.dat"));
    // The process may not grow a file past what it holds now: writes fail
    // as on a full disk, with EFBIG instead of a signal.
    struct rlimit old = {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    {
        const auto restore = qScopeGuard([&old, oldSignal] {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        });
        struct rlimit tight = old;
        tight.rlim_cur = rlim_t(written.size());
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
        Receive({2, 3});
        Receive({4});
    }

    QVERIFY(!e.FileOpen());
    QVERIFY(e.FileError().startsWith(PathOf("record.dat") + ": "));
    QCOMPARE(Reports.size(), 1);
    QCOMPARE(e.LostValues(), uint64_t(3));
    Terminal->Disconnect();
    QCOMPARE(ReadAll(PathOf("record.dat")), written);
}

void TestFileRecModel::twoWritersOneFile_data()
{
    QTest::addColumn<QString>("second");
    QTest::newRow("same name") << "record.dat";
    QTest::newRow("absolute path") << "@/record.dat";
    QTest::newRow("through a link") << "@/link.dat";
    QTest::newRow("the console's file") << "";
}

// The second writer refuses; the first one's lines stay whole.
void TestFileRecModel::twoWritersOneFile()
{
    QFETCH(QString, second);
    second.replace('@', Dir->path());
    QVERIFY(QFile::link(PathOf("record.dat"), PathOf("link.dat")));
    R& first = NewRecorder("#5");
    TRecordFile console;
    R* other = nullptr;
    if (second.isEmpty()) {
        Connect();
        QVERIFY(!console.Open(PathOf("record.dat"), TRecordFile::TMode::Append));
        QCOMPARE(console.Failure(), TRecordFile::TFailure::InUse);
    } else {
        other = &NewRecorder("#5*10");
        other->SetFileName(second);
        Connect();
        QVERIFY(!other->FileOpen());
        QVERIFY(other->FileError().startsWith(other->FilePath() + ": "));
        QCOMPARE(Reports.size(), 1);
    }
    QVERIFY(first.FileOpen());
    Receive({1, 2});
    Terminal->Disconnect();
    QCOMPARE(ReadAll(PathOf("record.dat")), QByteArray("--- 5-3-16 14:05.09 ---\n1 1\n2 2\n"));
    // Once the first has let go, the file is free again.
    QVERIFY(console.Open(PathOf("record.dat"), TRecordFile::TMode::Append));
}

// Values decoded on another thread while the user-interface thread writes:
// every value once, in arrival order.
void TestFileRecModel::receiveThreadAgainstRefresh()
{
    R& e = NewRecorder();
    e.SetNumbering(false);
    Connect();
    const int count = 20000;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        for (int i = 1; i <= count; ++i)
            Terminal->DecodeFrame("#5F" + std::to_string(i) + ";", nullptr, true);
        done = true;
    });
    while (!done)
        Terminal->RefreshTick();
    receiver.join();
    Terminal->Disconnect();
    const TSheetImport sheet = ImportLikeASpreadsheet(PathOf("record.dat"));
    QCOMPARE(sheet.Rows.size(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(sheet.Rows[i][0], double(i + 1));
    QCOMPARE(e.LostValues(), uint64_t(0));
}

void TestFileRecModel::emptyNameRecordsInTheProjectFolder()
{
    R& e = NewRecorder();
    e.SetFileName(QString());
    QCOMPARE(e.FilePath(), PathOf("record.dat"));
    Connect();
    Receive({5});
    Terminal->Disconnect();
    QVERIFY(ReadAll(PathOf("record.dat")).endsWith("1 5\n"));
}

// A pasted recorder names the same file; it is the second writer, so it
// refuses instead of writing into the original's file.
void TestFileRecModel::pasteCopiesTheFileSettings()
{
    R& original = NewRecorder();
    original.SetFileName("tank.csv");
    original.SetNumbering(false);
    original.SetTimeStamp(true);
    original.SetCsvFile(true);
    auto* copy = dynamic_cast<R*>(original.Duplicate());
    QVERIFY(copy);
    QCOMPARE(copy->FileName(), QString("tank.csv"));
    QVERIFY(!copy->Numbering());
    QVERIFY(copy->TimeStamp());
    QVERIFY(copy->CsvFile());
    Connect();
    QVERIFY(original.FileOpen());
    QVERIFY(!copy->FileOpen());
    QCOMPARE(Reports.size(), 1);
    Terminal->Disconnect();
}

// A new recorder's block: every key, in file order, with its defaults.
void TestFileRecModel::fileBlock()
{
    NewRecorder(QString());
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(Project->SaveToDevice(buffer));
    const QList<QStringList> blocks = KeyBlocks(buffer.data(), "PXFILEREC");
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first(), (QStringList{"denom", "source", "showDenom", "showSource", "position",
                                          "size", "file", "ordinal", "timestamp", "csvfile"}));
    const QString text = QString::fromUtf8(buffer.data());
    QVERIFY(text.contains("\nfile \"record.dat\"\n"));
    QVERIFY(text.contains("\nordinal true\n"));
    QVERIFY(text.contains("\ntimestamp false\n"));
    QVERIFY(text.contains("\ncsvfile false\n"));
}

PLEXATO_TEST_CLASS(TestFileRecModel)
#include "tst_uFileRecModel.moc"
