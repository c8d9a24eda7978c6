// plexato-cli eval: its output is a stable interface, so these tests run the
// real executable and compare its output byte for byte.
#include "TestMain.h"

#include <QProcess>
#include <QtTest>

namespace {

// Status is -1 when the tool did not start, timed out or ended abnormally.
struct TEvalRun
{
    int Status = -1;
    QByteArray Out;
};

// Prefixes "eval" to the arguments. Standard input is closed at once because eval takes everything
// from its arguments. On timeout the child is killed and awaited for up to 5 s before the run
// returns.
TEvalRun RunEval(const QStringList& args)
{
    QProcess p;
    p.start(PLEXATO_CLI, QStringList{"eval"} + args);
    if (!p.waitForStarted(10000))
        return {};
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
}

} // namespace

class TestCliEval : public QObject
{
    Q_OBJECT

private slots:
    void postfixExamples_data();
    void postfixExamples();
    void results_data();
    void results();
    void rejected_data();
    void rejected();
    void usageErrors_data();
    void usageErrors();
};

void TestCliEval::postfixExamples_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QByteArray>("postfix");
    // Postfix lists operands before their operator. A function ends as name[argument count], and
    // unary minus becomes -1 and a multiplication.
    QTest::newRow("1+2*3") << "1+2*3" << QByteArray("1 2 3 * +");
    QTest::newRow("1*2+3") << "1*2+3" << QByteArray("1 2 * 3 +");
    QTest::newRow("#1<#2+3") << "#1<#2+3" << QByteArray("#1 #2 3 + <");
    // 2^3^2 groups from the left, as (2^3)^2.
    QTest::newRow("2^3^2") << "2^3^2" << QByteArray("2 3 ^ 2 ^");
    QTest::newRow("-(#1+2)*3") << "-(#1+2)*3" << QByteArray("-1 #1 2 + * 3 *");
    QTest::newRow("min(#1;#2;3)") << "min(#1;#2;3)" << QByteArray("#1 #2 3 min[3]");
    QTest::newRow("if(#1>0;#2;-#2)") << "if(#1>0;#2;-#2)" << QByteArray("#1 0 > #2 -1 #2 * if[3]");
    QTest::newRow("reals in general format") << "0,5+1,250" << QByteArray("0.5 1.25 +");
    // Channel numbers lose their leading zeros (#007 gives #7), and numbers print in general
    // format.
    QTest::newRow("small real") << "0.0000005*#007" << QByteArray("5E-7 #7 *");
    QTest::newRow("no arguments") << "pi()" << QByteArray("pi[0]");
}

void TestCliEval::postfixExamples()
{
    QFETCH(QString, formula);
    QFETCH(QByteArray, postfix);
    // Channels 1 and 2 are set so each formula can be evaluated. Only the first line, the postfix,
    // is compared; the result follows it.
    const TEvalRun r = RunEval({"--postfix", formula, "1=1", "2=2"});
    QCOMPARE(r.Status, 0);
    const QList<QByteArray> lines = r.Out.split('\n');
    QCOMPARE(lines.size(), 3); // postfix, result, and the empty rest after the last newline
    QCOMPARE(lines[0], postfix);
    QVERIFY(lines[2].isEmpty());
}

void TestCliEval::results_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("constant") << QStringList{"1+2*3"} << QByteArray("7\n");
    // #1 = 2, #2 = 3.5 and #999 = 0.25 give 2 * 3.5 + 0.25 = 7.25.
    QTest::newRow("channels") << QStringList{"#1*#2+#999", "1=2", "2=3,5", "999=0.25"}
                              << QByteArray("7.25\n");
    QTest::newRow("unset channel is 0") << QStringList{"#42+1"} << QByteArray("1\n");
    QTest::newRow("last assignment wins") << QStringList{"#1", "1=1", "1=-8"} << QByteArray("-8\n");
    QTest::newRow("padded value") << QStringList{"#3", "3= 12 "} << QByteArray("12\n");
    // Division by zero gives nan here, and comparing a NaN channel with itself gives 0.
    QTest::newRow("nan") << QStringList{"7/0"} << QByteArray("nan\n");
    QTest::newRow("inf") << QStringList{"10^400"} << QByteArray("inf\n");
    QTest::newRow("-inf") << QStringList{"#1*2", "1=-inf"} << QByteArray("-inf\n");
    QTest::newRow("nan channel") << QStringList{"#1==#1", "1=NaN"} << QByteArray("0\n");
    QTest::newRow("general format") << QStringList{"1/3"} << QByteArray("0.333333333333333\n");
    QTest::newRow("exponent format") << QStringList{"10^20*1,5"} << QByteArray("1.5E20\n");
    // 5 > 1 picks the first branch: 5 * 2 + 8 / 4 = 12.
    QTest::newRow("if") << QStringList{"if(#1>#2;#1*2+#3/4;min(#1;#2;#3))", "1=5", "2=1", "3=8"}
                        << QByteArray("12\n");
    QTest::newRow("sheet without sheets") << QStringList{"sheet(3)"} << QByteArray("1\n");
    QTest::newRow("postfix and result")
        << QStringList{"--postfix", "-#1^2", "1=3"} << QByteArray("-1 #1 * 2 ^\n9\n");
    QTest::newRow("formula after --") << QStringList{"--", "-#1", "1=4"} << QByteArray("-4\n");
    // Everything after a top-level ';' is ignored.
    QTest::newRow("ignored rest") << QStringList{"1;2"} << QByteArray("1\n");
    // Every argument waits on the stack before max runs; none may be lost.
    QString deep = "max(";
    // Builds "max(1;2;...;1001)".
    for (int n = 1; n <= 1001; ++n)
        deep += QString::number(n) + (n < 1001 ? ";" : ")");
    QTest::newRow("1001 arguments") << QStringList{deep} << QByteArray("1001\n");
    // max gives 1001, then subtracting #1 = 1 gives 1000.
    QTest::newRow("1001 arguments and a channel")
        << QStringList{deep + "-#1", "1=1"} << QByteArray("1000\n");
}

void TestCliEval::results()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, output);
    const TEvalRun r = RunEval(args);
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.Out, output);
}

// A rejected formula prints "invalid", a tab and the message, or "empty" for blank input. "1e3" is
// refused here although format accepts exponents.
void TestCliEval::rejected_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("unclassifiable")
        << QStringList{"1e3"} << QByteArray("invalid\tLexer: Unclassifiable statement, \n");
    QTest::newRow("statement incomplete")
        << QStringList{"#1+"} << QByteArray("invalid\tParser: Statement incomplete\n");
    QTest::newRow("postfix not printed")
        << QStringList{"--postfix", "(#1+2"} << QByteArray("invalid\tClosing bracket expected\n");
    QTest::newRow("wrong arguments") << QStringList{"if(#1;2;3;4)"}
                                     << QByteArray("invalid\tParser: Wrong number of arguments!\n");
    QTest::newRow("lexer channel")
        << QStringList{"#1000"}
        << QByteArray("invalid\tLexer: Highest allowed Channel number #999\n");
    QTest::newRow("lexer string") << QStringList{"'abc"}
                                  << QByteArray("invalid\tLexer: Character string started but "
                                                "not ended, \n");
    QTest::newRow("string literal")
        << QStringList{"'abc'"}
        << QByteArray("invalid\tUnclassifiable statement, expected operand\n");
    QTest::newRow("two separators")
        << QStringList{"1.2.3"} << QByteArray("invalid\tLexer: Invalid number\n");
    QTest::newRow("empty") << QStringList{""} << QByteArray("empty\n");
    QTest::newRow("blanks") << QStringList{"--postfix", " \t "} << QByteArray("empty\n");
}

void TestCliEval::rejected()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, output);
    const TEvalRun r = RunEval(args);
    // Rejected and empty formulas exit with status 2 but still print exactly one line.
    QCOMPARE(r.Status, 2);
    QCOMPARE(r.Out, output);
}

// Each row misuses the call: a missing formula, an unknown option, a channel outside 0..999, an
// assignment without '=', or a missing or non-numeric value.
void TestCliEval::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no formula") << QStringList{};
    QTest::newRow("only option") << QStringList{"--postfix"};
    QTest::newRow("unknown option") << QStringList{"--infix", "1"};
    QTest::newRow("channel too high") << QStringList{"#1", "1000=1"};
    QTest::newRow("negative channel") << QStringList{"#1", "-1=1"};
    QTest::newRow("no equals sign") << QStringList{"#1", "1"};
    QTest::newRow("bad value") << QStringList{"#1", "1=abc"};
    QTest::newRow("empty value") << QStringList{"#1", "1="};
}

// Usage errors share status 2 with rejected formulas but leave standard output empty.
void TestCliEval::usageErrors()
{
    QFETCH(QStringList, args);
    const TEvalRun r = RunEval(args);
    QCOMPARE(r.Status, 2);
    QVERIFY(r.Out.isEmpty());
}

PLEXATO_TEST_CLASS(TestCliEval)
#include "tst_uCliEval.moc"
