// plexato-cli's output is a stable interface for scripts: these tests run the
// real executable and compare its output byte for byte.
#include "TestMain.h"

#include <QProcess>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Result of one run of the command line tool. A run that did not start, timed out or ended
// abnormally comes back default-built: Status -1 and empty Out and Err.
struct TRun
{
    // Exit code after a normal exit, otherwise -1. A crash or timeout therefore never matches an
    // expected status of 0, 1 or 2.
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

// Where the child's standard streams go besides the test's pipes.
struct TRedirect
{
    QString In;  // file for standard input
    QString Out; // file for standard output
};

// Starts PLEXATO_CLI with args, allowing 10 s to start and 20 s to finish; a child that runs too
// long is killed and the run comes back with Status -1. When to.Out names a file, standard output
// goes there and Out stays empty. Out and Err are read only after the child has ended.
TRun RunCli(const QStringList& args, const QByteArray& input = {}, const TRedirect& to = {})
{
    QProcess p;
    if (!to.In.isEmpty())
        p.setStandardInputFile(to.In);
    if (!to.Out.isEmpty())
        p.setStandardOutputFile(to.Out);
    p.start(PLEXATO_CLI, args);
    if (!p.waitForStarted(10000))
        return {};
    // Input is written only when no stdin file is set. Closing the write channel gives the child
    // end of input; without it decode would keep waiting until the 20 s timeout.
    if (to.In.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(20000)) {
        p.kill();
        return {};
    }
    // The exit code counts only after a normal exit; a child ended by a signal reports -1 instead.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// `count` valid frames, channel and value counting up from 1.
QByteArray ManyFrames(int count)
{
    QByteArray bytes;
    // The channel cycles through 1..999 while the value keeps counting. Frame 999 is "#999F999;"
    // and frame 1000 is "#1F1000;".
    for (int i = 1; i <= count; ++i)
        bytes += "#" + QByteArray::number((i - 1) % 999 + 1) + "F" + QByteArray::number(i) + ";";
    return bytes;
}

// What decode prints for ManyFrames(count).
QByteArray ManyLines(int count)
{
    QByteArray lines;
    for (int i = 1; i <= count; ++i) {
        // Uses the same channel formula as ManyFrames, so line i matches frame i. For i = 1000 the
        // line is "#1F1000;\tvalid\t1\tF\t1000\tactive\n": raw frame, verdict, channel, type
        // letter, value and state, separated by tabs.
        const QByteArray channel = QByteArray::number((i - 1) % 999 + 1);
        const QByteArray value = QByteArray::number(i);
        lines +=
            "#" + channel + "F" + value + ";\tvalid\t" + channel + "\tF\t" + value + "\tactive\n";
    }
    return lines;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decodeFile();
    void decodeLargeFile_data();
    void decodeLargeFile();
    void decodePrintsBeforeInputEnds_data();
    void decodePrintsBeforeInputEnds();
    void readErrors_data();
    void readErrors();
    void writeErrors_data();
    void writeErrors();
    void readerGoesAway();
    void format_data();
    void format();
    void usageErrors_data();
    void usageErrors();
};

void TestCli::decode_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // A decimal comma prints as a point (12,3 gives 12.3). A channel-0 frame prints "console" and
    // its text with no channel column, and each backslash in the raw text shows doubled.
    QTest::newRow("part examples")
        << QStringList{"decode"} << QByteArray("#1F10;#5F12,3;#25STest;#0SEins\\n;")
        << QByteArray("#1F10;\tvalid\t1\tF\t10\tactive\n"
                      "#5F12,3;\tvalid\t5\tF\t12.3\tactive\n"
                      "#25STest;\tvalid\t25\tS\tTest\tactive\n"
                      "#0SEins\\\\n;\tconsole\tSEins\\\\n\n");
    // As expected here: a '/' right before a frame marks it silent; "#12" gets no line because the
    // next '#' starts a new frame; "1,000.5", which holds both separators, and the lowercase type
    // letter in "#7f1;" are rejected.
    QTest::newRow("rejected and silent")
        << QStringList{"decode"} << QByteArray("#1F1,000.5;x/#5F7;#12#5Finf;#7f1;")
        << QByteArray("#1F1,000.5;\trejected\n"
                      "#5F7;\tvalid\t5\tF\t7\tsilent\n"
                      "#5Finf;\tvalid\t5\tF\tinf\tactive\n"
                      "#7f1;\trejected\n");
    // Inside a frame, CR shows as the two characters \r, while LF, TAB and 0x01 are dropped; 0x7F
    // is kept unchanged in both columns.
    QTest::newRow("escapes") << QStringList{"decode"} << QByteArray("#3Sa\r\n\tb;#4S\x01\x7f;")
                             << QByteArray("#3Sa\\rb;\tvalid\t3\tS\ta\\rb\tactive\n"
                                           "#4S\x7f;\tvalid\t4\tS\t\x7f\tactive\n");
    // With --datagrams each newline ends a datagram. "#2F2" is split across two datagrams and gets
    // no line; the last datagram still counts without a closing newline.
    QTest::newRow("datagrams") << QStringList{"decode", "--datagrams"}
                               << QByteArray("#1F1;#2F2\n;#3F3;\n/#4F4;")
                               << QByteArray("#1F1;\tvalid\t1\tF\t1\tactive\n"
                                             "#3F3;\tvalid\t3\tF\t3\tactive\n"
                                             "#4F4;\tvalid\t4\tF\t4\tsilent\n");
    // In stream mode a frame may span a newline; the raw column shows it as \n and the value still
    // reads as 2.
    QTest::newRow("stream across lines") << QStringList{"decode"} << QByteArray("#1F\n2;")
                                         << QByteArray("#1F\\n2;\tvalid\t1\tF\t2\tactive\n");
    // NaN prints lowercase and 1e20 prints in exponent form with a capital E.
    QTest::newRow("nan and exponent") << QStringList{"decode"} << QByteArray("#9FNaN;#9F1e20;")
                                      << QByteArray("#9FNaN;\tvalid\t9\tF\tnan\tactive\n"
                                                    "#9F1e20;\tvalid\t9\tF\t1E20\tactive\n");
}

// The status is 0 even for rows with rejected frames; only the output differs.
void TestCli::decode()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    const TRun r = RunCli(args, input);
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, output);
}

void TestCli::decodeFile()
{
    // The noise before and after the frame yields no line, and "-1,5" decodes to -1.5. A file that
    // cannot be opened gives status 1 and nothing on standard output.
    QTemporaryFile f;
    QVERIFY(f.open());
    f.write("noise #42F-1,5; more");
    f.close();
    TRun r = RunCli({"decode", f.fileName()});
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, QByteArray("#42F-1,5;\tvalid\t42\tF\t-1.5\tactive\n"));
    r = RunCli({"decode", f.fileName() + ".missing"});
    QCOMPARE(r.Status, 1);
    QVERIFY(r.Out.isEmpty());
}

// Files are read in chunks of 64 KiB; lines and frames must not care where
// a chunk ends.
void TestCli::decodeLargeFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    // 65530 bytes of padding put "#12F3,25;" at offsets 65530..65538, across the first 64 KiB
    // chunk end at 65536.
    const QByteArray pad(65530, 'x');
    QTest::newRow("frame across a chunk end")
        << QStringList{"decode"} << pad + "#12F3,25;"
        << QByteArray("#12F3,25;\tvalid\t12\tF\t3.25\tactive\n");
    // The padding line ends at 65530. The next line, "#1F1;#2F2;", then crosses the chunk end.
    QTest::newRow("line across a chunk end")
        << QStringList{"decode", "--datagrams"} << pad + "\n#1F1;#2F2;\n#3F3;"
        << QByteArray("#1F1;\tvalid\t1\tF\t1\tactive\n"
                      "#2F2;\tvalid\t2\tF\t2\tactive\n"
                      "#3F3;\tvalid\t3\tF\t3\tactive\n");
    // The longest datagram is 65535 bytes; a longer line is cut there, and the
    // frame the cut goes through is lost like a frame split over datagrams.
    QTest::newRow("line of the longest datagram")
        << QStringList{"decode", "--datagrams"} << QByteArray(65530, 'x') + "#1F1;\n#2F2;"
        << QByteArray("#1F1;\tvalid\t1\tF\t1\tactive\n"
                      "#2F2;\tvalid\t2\tF\t2\tactive\n");
    // 65533 bytes plus "#1" reach the 65535-byte cut, so frame 1 is split and lost. "#2F2;" lies
    // past the cut and still prints.
    QTest::newRow("longer line cut")
        << QStringList{"decode", "--datagrams"} << QByteArray(65533, 'x') + "#1F1;#2F2;\n#3F3;"
        << QByteArray("#2F2;\tvalid\t2\tF\t2\tactive\n"
                      "#3F3;\tvalid\t3\tF\t3\tactive\n");
    // At least five bytes per frame makes over 150000 bytes, spread over several chunks.
    QTest::newRow("many frames") << QStringList{"decode"} << ManyFrames(30000) << ManyLines(30000);
}

void TestCli::decodeLargeFile()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QTemporaryFile f;
    QVERIFY(f.open());
    QCOMPARE(f.write(input), input.size());
    f.close();
    // The file name is appended to the fetched copy of args and given as FILE.
    const TRun r = RunCli(args << f.fileName());
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, output);
}

// A frame prints when it is complete, while the input is still open.
void TestCli::decodePrintsBeforeInputEnds_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("stream") << QStringList{"decode"} << QByteArray("#1F1;#2F")
                            << QByteArray("#1F1;\tvalid\t1\tF\t1\tactive\n");
    QTest::newRow("datagrams") << QStringList{"decode", "--datagrams"} << QByteArray("#1F1;\n#2F2;")
                               << QByteArray("#1F1;\tvalid\t1\tF\t1\tactive\n");
}

// Standard input stays open while standard output is polled, up to 50 times 100 ms, until a
// newline arrives. The process must still be running at that point, which proves the line came
// before end of input. Out holds only what had arrived by then, so the unfinished second frame
// must not have printed.
void TestCli::decodePrintsBeforeInputEnds()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QProcess p;
    p.start(PLEXATO_CLI, args);
    QVERIFY(p.waitForStarted(10000));
    p.write(input);
    QByteArray out;
    for (int i = 0; i < 50 && !out.contains('\n'); ++i) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    QCOMPARE(p.state(), QProcess::Running);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(out, output);
}

// stdinFile, when set, becomes the child's standard input in place of the test's pipe.
void TestCli::readErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stdinFile");
    QTest::addColumn<QByteArray>("message");
    const QString dir = QDir::tempPath();
    QTest::newRow("directory as FILE") << QStringList{"decode", dir} << QString()
                                       << "plexato-cli: decode: cannot read " + dir.toUtf8();
    QTest::newRow("directory as input") << QStringList{"decode", "--datagrams"} << dir
                                        << QByteArray("plexato-cli: decode: cannot read "
                                                      "standard input");
    // Only the prefix up to dir is compared, so the full missing path may follow it.
    QTest::newRow("missing file") << QStringList{"decode", dir + "/plexato-none"} << QString()
                                  << "plexato-cli: decode: cannot read " + dir.toUtf8();
}

// Every read failure must give status 1, an empty standard output and a message on standard error
// that begins with the expected text.
void TestCli::readErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stdinFile);
    QFETCH(QByteArray, message);
    const TRun r = RunCli(args, {}, {stdinFile, {}});
    QCOMPARE(r.Status, 1);
    QVERIFY(r.Out.isEmpty());
    QVERIFY2(r.Err.startsWith(message), r.Err.constData());
}

// Output that cannot be written is an error, however small.
void TestCli::writeErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::newRow("decode") << QStringList{"decode"} << QByteArray("#1F1;") << 1;
    // 20000 frames give many writes that fail, yet the check in writeErrors still allows only one
    // message.
    QTest::newRow("decode much") << QStringList{"decode"} << ManyFrames(20000) << 1;
    QTest::newRow("format") << QStringList{"format", "1"} << QByteArray() << 1;
    QTest::newRow("eval") << QStringList{"eval", "1+2"} << QByteArray() << 1;
    // The worse status of the command stays.
    QTest::newRow("eval invalid") << QStringList{"eval", "1+"} << QByteArray() << 2;
    // "-" is replaced by a temporary file holding the input in writeErrors.
    QTest::newRow("project roundtrip")
        << QStringList{"project", "roundtrip", "-"} << QByteArray("PXGENERAL\n") << 1;
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 1;
}

void TestCli::writeErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    // "-" stands for a file holding the input.
    QTemporaryFile project;
    if (args.contains("-")) {
        QVERIFY(project.open());
        project.write(input);
        project.close();
        args.replace(args.indexOf("-"), project.fileName());
    }
    // Standard output goes to /dev/full, where every write fails with no space left. The input
    // still goes to standard input.
    const TRun r = RunCli(args, input, {{}, "/dev/full"});
    QCOMPARE(r.Status, status);
    QVERIFY2(r.Err.contains("plexato-cli: cannot write to standard output"), r.Err.constData());
    // One message, not one per failed write.
    QCOMPARE(r.Err.count("cannot write"), 1);
}

// A reader that closes its end makes the next write fail; the command ends
// with status 1 instead of being killed by SIGPIPE.
void TestCli::readerGoesAway()
{
    // The read end is closed at once, so the child's standard output is a pipe with no reader.
    // O_CLOEXEC keeps both descriptors from being inherited; dup2 gives the child a standard
    // output without the flag.
    int out[2];
    QCOMPARE(::pipe2(out, O_CLOEXEC), 0);
    ::close(out[0]);
    QProcess p;
    // Runs in the child before exec and replaces the standard output that QProcess set up with the
    // pipe's write end.
    p.setChildProcessModifier([w = out[1]] { ::dup2(w, STDOUT_FILENO); });
    p.start(PLEXATO_CLI, {"decode"});
    ::close(out[1]);
    QVERIFY(p.waitForStarted(10000));
    p.write(ManyFrames(20000));
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
    // A child killed by SIGPIPE would end with CrashExit, not NormalExit.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().startsWith("plexato-cli: cannot write to standard output"));
}

void TestCli::format_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    // 0.000001 prints as 1E-6, 1e14 as plain digits, and NaN as lowercase nan.
    QTest::newRow("general") << QStringList{"format", "12,3", "0.000001", "1e14", "-inf", "NaN"}
                             << 0 << QByteArray("12.3\n1E-6\n100000000000000\n-inf\nnan\n");
    QTest::newRow("negative value") << QStringList{"format", "-5"} << 0 << QByteArray("-5\n");
    QTest::newRow("comma") << QStringList{"format", "--comma", "0.5", "3"} << 0
                           << QByteArray("0,5\n3\n");
    // --decimals cuts rather than rounds: 3.999 gives 3.99, not 4.00. Exponent form such as
    // 1.25E-7 is kept.
    QTest::newRow("decimals cut") << QStringList{"format", "--decimals", "2", "3.999", "1.25E-7"}
                                  << 0 << QByteArray("3.99\n1.25E-7\n");
    QTest::newRow("decimals fixed")
        << QStringList{"format", "--decimals", "3", "--fixed", "2,5", "7"} << 0
        << QByteArray("2,500\n7.000\n");
    // An invalid value prints "invalid" and makes the status 1, but the values after it are still
    // formatted.
    QTest::newRow("invalid in between")
        << QStringList{"format", "1", "1,2,3", "2"} << 1 << QByteArray("1\ninvalid\n2\n");
    // 100 decimals is accepted: "1," then 5 and 99 zeros, 100 digits after the separator.
    QTest::newRow("most decimals") << QStringList{"format", "--decimals", "100", "--fixed", "1,5"}
                                   << 0 << "1," + QByteArray(1, '5') + QByteArray(99, '0') + "\n";
    QTest::newRow("invalid with decimals")
        << QStringList{"format", "--decimals", "1", "x"} << 1 << QByteArray("invalid\n");
}

void TestCli::format()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    const TRun r = RunCli(args);
    QCOMPARE(r.Status, status);
    QCOMPARE(r.Out, output);
}

// Misuse exits with 2; --help alone exits with 0.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
    QTest::newRow("format without value") << QStringList{"format"} << 2;
    QTest::newRow("decimals without n") << QStringList{"format", "--decimals"} << 2;
    // 101 decimals is one more than the 100 accepted in format_data.
    QTest::newRow("too many decimals") << QStringList{"format", "--decimals", "101", "1"} << 2;
    // The largest int value must also be refused as a decimal count.
    QTest::newRow("decimals past int")
        << QStringList{"format", "--decimals", "2147483647", "--fixed", "1"} << 2;
    QTest::newRow("comma and decimals")
        << QStringList{"format", "--comma", "--decimals", "1", "2"} << 2;
    QTest::newRow("decode unknown option") << QStringList{"decode", "--frobnicate"} << 2;
    QTest::newRow("help") << QStringList{"--help"} << 0;
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QCOMPARE(RunCli(args).Status, status);
}

PLEXATO_TEST_CLASS(TestCli)
#include "tst_uCliDecode.moc"
