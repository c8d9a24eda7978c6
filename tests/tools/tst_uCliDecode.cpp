// plexato-cli's output is a stable interface for scripts: these tests run the
// real executable and compare its output byte for byte.
#include "TestMain.h"

#include <QProcess>
#include <QtTest>

namespace {

struct TRun
{
    int Status = -1;
    QByteArray Out;
};

TRun RunCli(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(PLEXATO_CLI, args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decodeFile();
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
    QTest::newRow("part examples")
        << QStringList{"decode"} << QByteArray("#1F10;#5F12,3;#25STest;#0SEins\\n;")
        << QByteArray("#1F10;\tvalid\t1\tF\t10\tactive\n"
                      "#5F12,3;\tvalid\t5\tF\t12.3\tactive\n"
                      "#25STest;\tvalid\t25\tS\tTest\tactive\n"
                      "#0SEins\\\\n;\tconsole\tSEins\\\\n\n");
    QTest::newRow("rejected and silent")
        << QStringList{"decode"} << QByteArray("#1F1,000.5;x/#5F7;#12#5Finf;#7f1;")
        << QByteArray("#1F1,000.5;\trejected\n"
                      "#5F7;\tvalid\t5\tF\t7\tsilent\n"
                      "#5Finf;\tvalid\t5\tF\tinf\tactive\n"
                      "#7f1;\trejected\n");
    QTest::newRow("escapes") << QStringList{"decode"} << QByteArray("#3Sa\r\n\tb;#4S\x01\x7f;")
                             << QByteArray("#3Sa\\rb;\tvalid\t3\tS\ta\\rb\tactive\n"
                                           "#4S\x7f;\tvalid\t4\tS\t\x7f\tactive\n");
    QTest::newRow("datagrams") << QStringList{"decode", "--datagrams"}
                               << QByteArray("#1F1;#2F2\n;#3F3;\n/#4F4;")
                               << QByteArray("#1F1;\tvalid\t1\tF\t1\tactive\n"
                                             "#3F3;\tvalid\t3\tF\t3\tactive\n"
                                             "#4F4;\tvalid\t4\tF\t4\tsilent\n");
    QTest::newRow("stream across lines") << QStringList{"decode"} << QByteArray("#1F\n2;")
                                         << QByteArray("#1F\\n2;\tvalid\t1\tF\t2\tactive\n");
    QTest::newRow("nan and exponent") << QStringList{"decode"} << QByteArray("#9FNaN;#9F1e20;")
                                      << QByteArray("#9FNaN;\tvalid\t9\tF\tnan\tactive\n"
                                                    "#9F1e20;\tvalid\t9\tF\t1E20\tactive\n");
}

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

void TestCli::format_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("general") << QStringList{"format", "12,3", "0.000001", "1e14", "-inf", "NaN"}
                             << 0 << QByteArray("12.3\n1E-6\n100000000000000\n-inf\nnan\n");
    QTest::newRow("negative value") << QStringList{"format", "-5"} << 0 << QByteArray("-5\n");
    QTest::newRow("comma") << QStringList{"format", "--comma", "0.5", "3"} << 0
                           << QByteArray("0,5\n3\n");
    QTest::newRow("decimals cut") << QStringList{"format", "--decimals", "2", "3.999", "1.25E-7"}
                                  << 0 << QByteArray("3.99\n1.25E-7\n");
    QTest::newRow("decimals fixed")
        << QStringList{"format", "--decimals", "3", "--fixed", "2,5", "7"} << 0
        << QByteArray("2,500\n7.000\n");
    QTest::newRow("invalid in between")
        << QStringList{"format", "1", "1,2,3", "2"} << 1 << QByteArray("1\ninvalid\n2\n");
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

void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2;
    QTest::newRow("format without value") << QStringList{"format"} << 2;
    QTest::newRow("decimals without n") << QStringList{"format", "--decimals"} << 2;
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
