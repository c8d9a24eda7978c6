// plexato-cli project: the real executable on project files, output compared
// byte for byte.
#include "TestMain.h"

#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>
#include <sys/stat.h>

namespace {

// Outcome of one CLI run. A default-constructed TRun (returned when the process cannot be started
// or does not finish) has Status -1 and empty output, so any test expecting status 0 or 1 fails on
// it.
struct TRun
{
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs the CLI with "project" put before the given arguments and gives back its exit code and both
// output streams. It allows 10 s to start and 20 s to finish; a run that overruns is killed and
// reported as Status -1.
TRun RunProject(const QStringList& args)
{
    QProcess p;
    p.start(PLEXATO_CLI, QStringList{"project"} + args);
    if (!p.waitForStarted(10000))
        return {};
    // Standard input is closed, so any read from it sees end of file instead of waiting until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        return {};
    }
    // The exit code only counts after a normal exit; a crash becomes -1, which no row expects.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Blocks as the program writes them, all keys in set order.
QByteArray SheetBlock(const char* name, const char* picMode = "fixWidth")
{
    // Only the name and picMode vary; every other key has the value the program writes for a new
    // sheet. For example, SheetBlock("B", "orig") gives the block the "a key twice" row expects.
    return QByteArray("PXSHEET\nname \"") + name + "\"\npicFile \"\"\npicMode " + picMode +
           "\npicWidth 0\npicHeight 0\nbckColor $00E9DCD1\neditColor $00D2EAEC\n";
}

// The denomination and source vary; the source defaults to an empty text, written as source "".
// Saved uses DisplayBlock("Level", "#5").
QByteArray DisplayBlock(const char* denom, const char* source = "")
{
    return QByteArray("PXNUMERICDISP\ndenom \"") + denom + "\"\nsource \"" + source +
           "\"\nunit \"\"\nposition x=0 y=0\nsize x=200 y=50\nshowName false\n"
           "showSource false\nshowUnit false\ndecimal 2\nfixedDecimal false\n"
           "font name=\"default\" size=16 color=$20000000\nbckGndColor $00FFFFFF\n"
           "frameColor $00C0C0C0\nframewidth 6\n";
}

// The general settings as a fresh project writes them.
const QByteArray General = "PXGENERAL\nshowCompileState true\n"
                           "consoleActive false\nconsoleRecActive false\n"
                           "consoleRecFile \"ConsoleLog.txt\"\n"
                           "consoleFont name=\"DejaVu Sans Mono\" size=13 color=$00ECFFFF\n"
                           "consoleBackColor $00474747\n";

// A project as the program writes it: general settings, two ports, two
// sheets with instruments.
const QByteArray Saved = "PXGENERAL\n"
                         "showCompileState false\n"
                         "consoleActive true\n"
                         "consoleRecActive false\n"
                         "consoleRecFile \"logs/console.txt\"\n"
                         "consoleFont name=\"DejaVu Sans\" size=11 color=$00000000 style=bold\n"
                         "consoleBackColor $00FFFFFF\n"
                         "PXCOMPORT\n"
                         "port \"/dev/ttyUSB0\"\n"
                         "baudrate 9600\n"
                         "databit 8\n"
                         "parity \"N\"\n"
                         "stopbit 0\n"
                         "filterActive true\n"
                         "filterBounds x=100 y=199\n"
                         "PXUDPPORT\n"
                         "ip \"127.0.0.1\"\n"
                         "port \"15005\"\n"
                         "clientIp \"127.0.0.2\"\n"
                         "clientPort \"15006\"\n"
                         "filterActive false\n"
                         "filterBounds x=50 y=999\n" +
                         SheetBlock("Tank") + DisplayBlock("Level", "#5") + SheetBlock("Pumpe") +
                         "PXNUMERICOUT\n"
                         "denom \"Soll\"\n"
                         "source \"#10\"\n"
                         "unit \"V\"\n"
                         "position x=24 y=204\n"
                         "size x=280 y=70\n"
                         "showName true\n"
                         "showSource false\n"
                         "showUnit true\n"
                         "intOnly false\n"
                         "font name=\"DejaVu Sans\" size=14 color=$00000000\n"
                         "bckGndColor $00FFFFFF\n"
                         "frameColor $00808080\n"
                         "framewidth 1\n"
                         "edittext \"0\"\n";

// Always writes p.plex inside dir, so a second call replaces the first file. Gives back an empty
// path if the file cannot be opened or is written short, which callers check with QVERIFY.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath("p.plex");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return {};
    return path;
}

} // namespace

// Each slot starts the real CLI on a file in a fresh temporary folder and compares its exit status
// and output exactly.
class TestCliProject : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void roundTripKeepsSavedProject();
    void roundTrip_data();
    void roundTrip();
    void pictureBesideTheProjectSetsTheSize();
    void unreadableFile_data();
    void unreadableFile();
};

// The "check" output has one line per recognised set, in file order: the set name, a tab and the
// number of key lines applied to it. In Saved, for example, PXCOMPORT has seven key lines (port,
// baudrate, databit, parity, stopbit, filterActive, filterBounds), so it reports 7.
void TestCliProject::check_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("output");
    // Every line in Saved is applied, so each count equals that block's number of key lines. A
    // sheet has 7; a numeric display or output has 14.
    QTest::newRow("saved project") << Saved
                                   << QByteArray("PXGENERAL\t6\nPXCOMPORT\t7\nPXUDPPORT\t6\n"
                                                 "PXSHEET\t7\nPXNUMERICDISP\t14\nPXSHEET\t7\n"
                                                 "PXNUMERICOUT\t14\n");
    // Values that do not parse never reach the port; unknown keys and lines
    // without a value are not applied either.
    QTest::newRow("bad values") << QByteArray("PXUDPPORT\nip 127.0.0.1\nfilterActive vielleicht\n"
                                              "clientPort \"1\"\nunknownKey 5\nport\n")
                                << QByteArray("PXUDPPORT\t1\n");
    // Only unit "V" applies: "yes" is not a boolean, "zwei" is not a number, and a position
    // without y does not parse. That gives 1.
    QTest::newRow("instrument values that do not parse")
        << QByteArray("PXNUMERICDISP\nshowName yes\ndecimal zwei\nposition x=5\nunit \"V\"\n")
        << QByteArray("PXNUMERICDISP\t1\n");
    // An empty file prints nothing at all, and check still expects status 0.
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    // "junk" before any set and the port line under an unknown set are skipped, and the unknown
    // set gets no output line. The CR LF ends still let PXGENERAL and its key be recognised, which
    // gives 1.
    QTest::newRow("unknown set and lines before any set")
        << QByteArray("junk\nPXNOSUCHSET\nport \"1\"\nPXGENERAL\r\nshowCompileState true\r\n")
        << QByteArray("PXGENERAL\t1\n");
    // A numbered picture file key such as picFile3 counts as a key of PXPICTURE, beside denom,
    // which gives 2.
    QTest::newRow("a picture instrument")
        << QByteArray("PXPICTURE\ndenom \"a\"\npicFile3 \"x.png\"\nPXGENERAL\n"
                      "showCompileState true\n")
        << QByteArray("PXPICTURE\t2\nPXGENERAL\t1\n");
    // The count is of applied lines, not of distinct keys.
    QTest::newRow("a key twice counts twice")
        << QByteArray("PXNUMERICDISP\ndenom \"a\"\ndenom \"b\"\n")
        << QByteArray("PXNUMERICDISP\t2\n");
}

// Status 0 is required for every row, so values that do not parse, unknown sets and an empty file
// never make the command fail.
void TestCliProject::check()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, output);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, file);
    QVERIFY(!path.isEmpty());
    const TRun run = RunProject({"check", path});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Out, output);
}

// Saved must come back byte for byte, so the writer keeps its key order and number formats.
// Feeding the output back in, through the same p.plex, must reproduce it again.
void TestCliProject::roundTripKeepsSavedProject()
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, Saved);
    QVERIFY(!path.isEmpty());
    const TRun first = RunProject({"roundtrip", path});
    QCOMPARE(first.Status, 0);
    QCOMPARE(first.Out, Saved);
    // Written again, the output reads back to itself.
    const QString again = WriteFile(dir, first.Out);
    const TRun second = RunProject({"roundtrip", again});
    QCOMPARE(second.Out, first.Out);
}

// The "roundtrip" output is the whole project as written: PXGENERAL with its values, then the
// ports, then each sheet followed by its instruments.
void TestCliProject::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("output");
    // New leaves the general settings at their start values and one sheet.
    QTest::newRow("empty file") << QByteArray() << General + SheetBlock("Blatt 1");
    // Instruments before any sheet belong to the first sheet, which the first
    // sheet block then describes; ports go before the sheets.
    QTest::newRow("program order")
        << QByteArray("PXNUMERICDISP\ndenom \"x\"\nPXSHEET\nname \"A\"\nPXUDPPORT\n"
                      "clientPort \"9\"\n")
        << General +
               "PXUDPPORT\nip \"127.0.0.1\"\nport \"15005\"\nclientIp \"127.0.0.2\"\n"
               "clientPort \"9\"\nfilterActive false\nfilterBounds x=50 y=999\n" +
               SheetBlock("A") + DisplayBlock("x");
    // The later name "B" wins, while picMode orig, set between the two names, is kept.
    QTest::newRow("a key twice: the last value")
        << QByteArray("PXSHEET\nname \"A\"\npicMode orig\nname \"B\"\n")
        << General + SheetBlock("B", "orig");
    // A bare CR, CR LF and an empty line each end a line, so the result equals the same file with
    // LF ends.
    QTest::newRow("CR and CR LF line ends")
        << QByteArray("PXSHEET\rname \"A\"\r\n\r\nPXNUMERICDISP\rdenom \"x\"\r")
        << General + SheetBlock("A") + DisplayBlock("x");
    // A quoted text must end with its quote: blanks after it spoil the value.
    QTest::newRow("blanks after a quoted text")
        << QByteArray("PXSHEET\nname \"A\"  \nPXNUMERICDISP\ndenom \"x\"\t\n")
        << General + SheetBlock("Blatt 1") + DisplayBlock("");
    // A line beginning with P that names no set ends the block; what follows
    // up to the next set is not read.
    QTest::newRow("foreign block")
        << QByteArray("PXSHEET\nname \"A\"\nPfoo\nname \"B\"\nPXNUMERICDISP\ndenom \"x\"\n")
        << General + SheetBlock("A") + DisplayBlock("x");
    // With no sheet block in the file, the display lands on the default sheet "Blatt 1". Only its
    // parseable denom is kept; the other keys keep their defaults.
    QTest::newRow("values that do not parse keep the defaults")
        << QByteArray("PXNUMERICDISP\nshowName yes\ndecimal zwei\nposition x=5\ndenom \"x\"\n")
        << General + SheetBlock("Blatt 1") + DisplayBlock("x");
}

// Same harness as check, with the "roundtrip" action.
void TestCliProject::roundTrip()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, output);
    QTemporaryDir dir;
    const QString path = WriteFile(dir, file);
    QVERIFY(!path.isEmpty());
    const TRun run = RunProject({"roundtrip", path});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Out, output);
}

// A picture named without a folder lies beside the project; its header
// gives the height for a fixed width, as in the program.
void TestCliProject::pictureBesideTheProjectSetsTheSize()
{
    QTemporaryDir dir;
    QFile picture(dir.filePath("pic.png"));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    // The signature and the header chunk of a 400 × 200 PNG.
    picture.write(
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x90\0\0\0\xc8\x08\x02\0\0\0", 29));
    // Closing flushes the header to disk before the CLI reads it.
    picture.close();
    // The file gives the height as 50, but the expected output has y=112 with the width 212
    // unchanged. The height is therefore taken from the 400 × 200 picture header, not from the
    // file.
    const QString path =
        WriteFile(dir, "PXPICTURE\nviewMode fixWidth\nsize x=212 y=50\npicFile1 \"pic.png\"\n");
    const TRun run = RunProject({"roundtrip", path});
    QCOMPARE(run.Status, 0);
    // On failure, the whole output is printed.
    QVERIFY2(run.Out.contains("size x=212 y=112\n"), run.Out.constData());
    QVERIFY(run.Out.contains("picFile1 \"pic.png\"\n"));
}

// Status 1 means the named path is not a readable regular file; status 2 means a usage error. The
// reason only has to appear somewhere in the error output.
void TestCliProject::unreadableFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing file, check")
        << QStringList{"check", "/nonexistent/x.plex"} << 1 << QByteArray("does not exist");
    QTest::newRow("missing file, roundtrip")
        << QStringList{"roundtrip", "/nonexistent/x.plex"} << 1 << QByteArray("does not exist");
    QTest::newRow("a directory") << QStringList{"check", "/"} << 1
                                 << QByteArray("not a regular file");
    // Would never end, or wait for a writer for ever.
    QTest::newRow("a device") << QStringList{"check", "/dev/zero"} << 1
                              << QByteArray("not a regular file");
    // unreadableFile replaces the word FIFO with a named pipe it creates in its temporary folder.
    QTest::newRow("a named pipe") << QStringList{"roundtrip", "FIFO"} << 1
                                  << QByteArray("not a regular file");
    QTest::newRow("no file named") << QStringList{"check"} << 2 << QByteArray("usage");
    // An action other than check or roundtrip is a usage error, even with a file named.
    QTest::newRow("unknown action") << QStringList{"convert", "x.plex"} << 2 << QByteArray("usage");
}

// Standard output must stay empty in every failing case, so nothing partial is printed before the
// error.
void TestCliProject::unreadableFile()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    if (args.last() == "FIFO") {
        args.last() = dir.filePath("pipe.plex");
        // mkfifo returns 0 on success. The pipe is created with no writer, so the program has to
        // reject it without reading it.
        QCOMPARE(mkfifo(QFile::encodeName(args.last()).constData(), 0600), 0);
    }
    const TRun run = RunProject(args);
    QCOMPARE(run.Status, status);
    QCOMPARE(run.Out, QByteArray());
    QVERIFY2(run.Err.contains(reason), run.Err.constData());
}

PLEXATO_TEST_CLASS(TestCliProject)
#include "tst_uCliProject.moc"
