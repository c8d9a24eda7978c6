/*
 * Checks TFormula as a whole: Compile tokenises a source and parses it only when asked, Evaluate
 * runs the program against a TTerminal channel table or nullptr, and Clear resets the object.
 * Summary puts all observable results in one line, so a row states them together and a reused
 * object can be compared with a fresh one. Evaluate returns NaN whenever nothing runnable was
 * compiled. The last slots run evaluations of one object, and compiles of separate objects, on
 * several threads and check that every result stays right.
 */
#include "FormulaFixture.h"
#include "TestMain.h"

#include "formula/uFormula.h"
#include "protocol/uTerminal.h"

#include <QtTest>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace FormulaTest;

namespace {

// Stands for rows whose expected result is not a number.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

QString ChannelText(const TChannelNumbers& channels)
{
    QStringList parts;
    for (int32_t c : channels)
        parts << QString::number(c);
    return parts.join(',');
}

// NaN compares unequal even to itself, so two NaNs count as the same value here while all other
// values must be equal.
bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b;
}

// "max(1;2;...;count)"
std::string MaxOf(int count)
{
    // MaxOf(3) gives "max(1;2;3)", so the result always equals count; used for long argument
    // lists.
    std::string text = "max(";
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + (i < count ? ";" : ")");
    return text;
}

// What a formula answers about itself, in one line, so that a row can state
// every observable result at once.
QString Summary(const TFormula& f)
{
    // Postfix comes from PostfixText on Program, so it stays empty when the parser did not run or
    // failed.
    return QString("ok=%1 empty=%2 tokens=%3 channels=[%4] postfix=[%5] error=[%6]")
        .arg(int(f.Ok()))
        .arg(int(f.Empty()))
        .arg(qulonglong(f.TokenCount()))
        .arg(ChannelText(f.Channels()))
        .arg(TStages::PostfixText(f.Program()))
        .arg(QString::fromStdString(f.Error()));
}

} // namespace

class TestFormula : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compile_data();
    void compile();
    void evaluate_data();
    void evaluate();
    void notEvaluable_data();
    void notEvaluable();
    void recompileForgetsTheOldFormula_data();
    void recompileForgetsTheOldFormula();
    void clearAndFreshState();
    void evaluateKeepsNoState();
    void concurrentEvaluations_data();
    void concurrentEvaluations();
    void formulasCompiledOnSeveralThreads();

private:
    // One channel table shared by every slot, filled once in initTestCase.
    std::unique_ptr<TTerminal> Terminal;
};

void TestFormula::initTestCase()
{
    InitTables();
    Terminal = std::make_unique<TTerminal>();
    // Evaluate reads these values: #1 + #2 * #3 gives 2 + 3.5 * -4 = -12.
    Terminal->Kanal(1).Value = 2.0;
    Terminal->Kanal(2).Value = 3.5;
    Terminal->Kanal(3).Value = -4.0;
    Terminal->Kanal(999).Value = 0.25;
}

void TestFormula::compile_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("parse");
    // The parse flag is passed as the second argument of Compile.
    QTest::addColumn<QString>("summary");

    QTest::newRow("one channel") << "#3" << true
                                 << "ok=1 empty=0 tokens=1 channels=[3] postfix=[#3] error=[]";
    QTest::newRow("one channel, not parsed")
        << "#3" << false << "ok=1 empty=0 tokens=1 channels=[3] postfix=[] error=[]";
    // The -1 the parser inserts is not counted.
    QTest::newRow("leading minus")
        << "-#1" << true << "ok=1 empty=0 tokens=2 channels=[1] postfix=[-1 #1 *] error=[]";
    QTest::newRow("leading minus, not parsed")
        << "-#1" << false << "ok=1 empty=0 tokens=2 channels=[1] postfix=[] error=[]";
    QTest::newRow("repeats kept, in order")
        << "#5+#2*#5" << true
        << "ok=1 empty=0 tokens=5 channels=[5,2,5] postfix=[#5 #2 #5 * +] error=[]";
    QTest::newRow("function") << "if(#1>0;#2;-#2)" << true
                              << "ok=1 empty=0 tokens=11 channels=[1,2,2] "
                                 "postfix=[#1 0 > #2 -1 #2 * if[3]] error=[]";
    QTest::newRow("trailing blanks")
        << "#1 \t\r\n"
        << true << "ok=1 empty=0 tokens=1 channels=[1] postfix=[#1] error=[]";
    // Empty input is not Ok, even though parsing was asked for and nothing failed.
    QTest::newRow("nothing") << "" << true
                             << "ok=0 empty=1 tokens=0 channels=[] postfix=[] error=[]";
    QTest::newRow("blanks only") << " \t " << false
                                 << "ok=0 empty=1 tokens=0 channels=[] postfix=[] error=[]";
    // The tokens read before the fault stay counted: "#1" and "+" make 2, and channel 1 is kept.
    QTest::newRow("tokeniser fails") << "#1+#1000" << true
                                     << "ok=0 empty=0 tokens=2 channels=[1] postfix=[] "
                                        "error=[Lexer: Highest allowed Channel number #999]";
    // A number that does not convert leaves no tokens at all.
    QTest::newRow("number does not convert")
        << "1.2.3" << false
        << "ok=0 empty=0 tokens=0 channels=[] postfix=[] error=[Lexer: Invalid number]";
    // The parser runs only when asked, so its faults show only then.
    QTest::newRow("incomplete, not parsed")
        << "#1+" << false << "ok=1 empty=0 tokens=2 channels=[1] postfix=[] error=[]";
    QTest::newRow("incomplete") << "#1+" << true
                                << "ok=0 empty=0 tokens=2 channels=[1] postfix=[] "
                                   "error=[Parser: Statement incomplete]";
    // A string literal tokenises, so the fault appears only once the parser runs.
    QTest::newRow("string literal, not parsed")
        << "'abc'" << false << "ok=1 empty=0 tokens=1 channels=[] postfix=[] error=[]";
    QTest::newRow("string literal") << "'abc'" << true
                                    << "ok=0 empty=0 tokens=1 channels=[] postfix=[] "
                                       "error=[Unclassifiable statement, expected operand]";
}

void TestFormula::compile()
{
    QFETCH(QString, source);
    QFETCH(bool, parse);
    QFETCH(QString, summary);
    TFormula f;
    f.Compile(source.toStdString(), parse);
    QCOMPARE(Summary(f), summary);
}

void TestFormula::evaluate_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<double>("result");

    // #1 = 2, #2 = 3.5, #3 = -4, #999 = 0.25 in the table.
    QTest::newRow("channels") << "#1+#2*#3" << true << -12.0;
    QTest::newRow("highest channel") << "#999*4" << true << 1.0;
    // Without a table every channel reads as 0, so 0 + 0 * 0 + 1 gives 1.
    QTest::newRow("channels without table") << "#1+#2*#3+1" << false << 1.0;
    QTest::newRow("constant without table") << "2^10" << false << 1024.0;
    // -#1^2 is (-1 * 2)^2 = 4, not -(2^2).
    QTest::newRow("leading minus") << "-#1^2" << true << 4.0;
    QTest::newRow("worked example") << "if(#1>0;#2;-#2)" << true << 3.5;
    // Division by zero yields NaN, which SameValue matches.
    QTest::newRow("not a number") << "#1/0" << true << NaN;
    // Only the expression before ";" runs, so the result is #1 = 2.
    QTest::newRow("ignored rest") << "#1;#2" << true << 2.0;
    QTest::newRow("max of 1001") << QString::fromStdString(MaxOf(1001)) << false << 1001.0;
    QTest::newRow("max of 1001 plus channel")
        << QString::fromStdString(MaxOf(1001)) + "+#1" << true << 1003.0;
}

void TestFormula::evaluate()
{
    QFETCH(QString, source);
    QFETCH(bool, withTable);
    QFETCH(double, result);
    TFormula f;
    f.Compile(source.toStdString(), true);
    QVERIFY2(f.Ok(), f.Error().c_str());
    // Created after Compile, so it sees only the trace lines Evaluate writes.
    const TTraceRecorder trace;
    const double value = f.Evaluate(withTable ? Terminal.get() : nullptr);
    QVERIFY2(SameValue(value, result),
             qPrintable(QString("%1 instead of %2").arg(value, 0, 'g', 17).arg(result)));
    // A correct program never pops from an empty stack.
    QCOMPARE(trace.Count("Cant perform pop operation from empty UPNstack!"), 0);
}

void TestFormula::notEvaluable_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("parse");

    QTest::newRow("empty") << "" << true;
    QTest::newRow("tokeniser fails") << "#1000" << true;
    QTest::newRow("parser fails") << "(#1+2" << true;
    QTest::newRow("valid, but not parsed") << "#1+2" << false;
}

void TestFormula::notEvaluable()
{
    QFETCH(QString, source);
    QFETCH(bool, parse);
    TFormula f;
    f.Compile(source.toStdString(), parse);
    // Both with a table and without one, a formula that cannot run answers NaN.
    QVERIFY(std::isnan(f.Evaluate(Terminal.get())));
    QVERIFY(std::isnan(f.Evaluate(nullptr)));
}

void TestFormula::recompileForgetsTheOldFormula_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("result"); // of the second

    QTest::newRow("valid, then valid") << "#1+#2"
                                       << "#3*2" << -8.0;
    QTest::newRow("valid, then invalid") << "#1+#2"
                                         << "#3*" << NaN;
    QTest::newRow("invalid, then valid") << "#3*"
                                         << "#1+#2" << 5.5;
    // max over 2000 arguments first, then a single channel, so what a deep program left behind
    // must not affect the shallow one.
    QTest::newRow("deep, then shallow") << QString::fromStdString(MaxOf(2000)) << "#1" << 2.0;
    QTest::newRow("shallow, then deep") << "#1" << QString::fromStdString(MaxOf(2000)) << 2000.0;
    QTest::newRow("empty, then failing") << " "
                                         << "#a" << NaN;
    QTest::newRow("failing, then empty") << "#a"
                                         << "" << NaN;
}

void TestFormula::recompileForgetsTheOldFormula()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, result);
    TFormula fresh;
    fresh.Compile(second.toStdString(), true);
    TFormula reused;
    reused.Compile(first.toStdString(), true);
    reused.Compile(second.toStdString(), true);
    QCOMPARE(Summary(reused), Summary(fresh));
    QVERIFY(SameValue(reused.Evaluate(Terminal.get()), result));
    QVERIFY(SameValue(fresh.Evaluate(Terminal.get()), result));
}

void TestFormula::clearAndFreshState()
{
    // A new object and a cleared one give the same summary.
    const QString cleared = "ok=0 empty=1 tokens=0 channels=[] postfix=[] error=[]";
    TFormula f;
    QCOMPARE(Summary(f), cleared);
    QVERIFY(std::isnan(f.Evaluate(Terminal.get())));

    f.Compile("-#1+#2", true);
    QVERIFY(f.Ok());
    f.Clear();
    QCOMPARE(Summary(f), cleared);
    QVERIFY(std::isnan(f.Evaluate(Terminal.get())));

    f.Compile("#1+", true);
    QVERIFY(!f.Ok());
    f.Clear();
    QCOMPARE(Summary(f), cleared);
    // Clearing twice is harmless, and the object compiles again afterwards.
    f.Clear();
    f.Compile("#2", true);
    // Compiling after Clear works again: #2 is 3.5.
    QCOMPARE(f.Evaluate(Terminal.get()), 3.5);
}

void TestFormula::evaluateKeepsNoState()
{
    // The same formula answers for whichever table it is given, every time.
    TFormula f;
    f.Compile("#1*10+#2", true);
    TTerminal other;
    other.Kanal(1).Value = -1.0;
    other.Kanal(2).Value = 0.5;
    for (int round = 0; round < 3; ++round) {
        // 2 * 10 + 3.5 = 23.5 with the shared table, -1 * 10 + 0.5 = -9.5 with the other one, and
        // 0 without a table.
        QCOMPARE(f.Evaluate(Terminal.get()), 23.5);
        QCOMPARE(f.Evaluate(&other), -9.5);
        QCOMPARE(f.Evaluate(nullptr), 0.0);
    }
    other.Kanal(1).Value = 4.0;
    // A changed table value shows up at once: 4 * 10 + 0.5 = 40.5.
    QCOMPARE(f.Evaluate(&other), 40.5);
}

void TestFormula::concurrentEvaluations_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("result");

    // #1 > #2 is false (2 > 3.5), so the result is min(2; 3.5; -4) = -4.
    QTest::newRow("shallow") << "if(#1>#2;#1*2+#3/4;min(#1;#2;#3))" << -4.0;
    // Deep enough for each evaluation to need a stack of its own on the heap.
    QTest::newRow("deep") << QString::fromStdString(MaxOf(300)) + "*#1" << 600.0;
}

void TestFormula::concurrentEvaluations()
{
    QFETCH(QString, source);
    QFETCH(double, result);
    TFormula f;
    f.Compile(source.toStdString(), true);
    QVERIFY2(f.Ok(), f.Error().c_str());

    // Several threads evaluate the one object at once; any shared stack
    // would mix their values up.
    constexpr int Threads = 4;
    constexpr int Rounds = 2000;
    std::atomic<int> wrong{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < Rounds; ++i)
                if (f.Evaluate(Terminal.get()) != result)
                    wrong.fetch_add(1, std::memory_order_relaxed);
            done.fetch_add(1, std::memory_order_relaxed);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Confirms each thread finished all its rounds before the counts are read.
    QCOMPARE(done.load(), Threads);
    QCOMPARE(wrong.load(), 0);
}

void TestFormula::formulasCompiledOnSeveralThreads()
{
    // The stages keep no shared state, so formulas of their own compile and
    // evaluate side by side on different threads.
    struct TJob
    {
        // Seen keeps the last postfix produced, and Right stays true until a round goes wrong.
        std::string Source;
        double Result;
        QString Postfix;
        QString Seen;
        bool Right = true;
    };
    // Expected values: -(2 + 2) * 3 = -12, max(2; 3.5; 7) = 7, and #3 = -4 is below 0 so if picks
    // sqrt(16) = 4.
    std::vector<TJob> jobs{
        {"#1+#2*#3", -12.0, "#1 #2 #3 * +", {}},
        {"-(#1+2)*3", -12.0, "-1 #1 2 + * 3 *", {}},
        {"max(#1;#2;7)", 7.0, "#1 #2 7 max[3]", {}},
        {"if(#3<0;sqrt(16);1)", 4.0, "#3 0 < 16 sqrt[1] 1 if[3]", {}},
    };
    constexpr int Rounds = 300;
    std::vector<std::thread> threads;
    for (TJob& job : jobs)
        threads.emplace_back([&job, this] {
            // Stops at the first wrong round, so Seen then holds the postfix that failed.
            for (int i = 0; i < Rounds && job.Right; ++i) {
                TFormula f;
                f.Compile(job.Source, true);
                job.Seen = TStages::PostfixText(f.Program());
                job.Right =
                    f.Ok() && job.Seen == job.Postfix && f.Evaluate(Terminal.get()) == job.Result;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const TJob& job : jobs) {
        // Compared first, so a failure shows the wrong postfix before the overall flag.
        QCOMPARE(job.Seen, job.Postfix);
        QVERIFY2(job.Right, job.Source.c_str());
    }
}

PLEXATO_TEST_CLASS(TestFormula)
#include "tst_uFormula.moc"
