/*
 * Checks the formula pipeline end to end: TStages tokenises and parses each formula into a postfix
 * TProgram, and TInterpreter evaluates it against one shared TTerminal whose channels 1 to 5 init
 * resets before every test. Data tables pin down operator priority, the power rule, not-a-number
 * and infinity, comparisons, if, min, max and the other functions, while TTraceRecorder counts the
 * interpreter's trace messages. TUPNStack is also exercised directly, along with the depth
 * TInterpreter::StackDepth computes, too-small stacks, hand-built programs and sheet switching
 * through the static sheet hook.
 */
#include "FormulaFixture.h"
#include "TestMain.h"

#include "protocol/uTerminal.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

using namespace FormulaTest;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Sheet tabs as the user interface would offer them: Count sheets, requests
// out of range or for the current sheet ignored.
class TFakeSheets : public TSheetHook
{
public:
    explicit TFakeSheets(int32_t count) : Count(count) {}
    // Every request is logged, even ignored ones; Current changes only for an index inside
    // 0..Count-1 that differs from it.
    void SelectSheet(int32_t index) override
    {
        Requests << index;
        if (index >= 0 && index < Count && index != Current)
            Current = index;
    }
    int32_t CurrentSheet() const override { return Current; }

    int32_t Count;
    int32_t Current = 0;
    QList<int32_t> Requests;
};

// Not-a-number matches only not-a-number, and infinities or an expected zero must match exactly.
// Anything else may differ by 1e-12 of the expected value, e.g. at most 2e-12 around 2.
bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b) || b == 0.0)
        return a == b;
    return std::fabs(a - b) <= 1e-12 * std::fabs(b);
}

} // namespace

class TestInterpreter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void evaluate_data();
    void evaluate();
    void channelsAreReadAtEachEvaluation();
    void withoutTableChannelsReadZero();
    void stackRefusesPushOntoFullStack();
    void stackPopFromEmpty();
    void stackDepth_data();
    void stackDepth();
    void deepFormulas_data();
    void deepFormulas();
    void tooSmallStackGivesNaN_data();
    void tooSmallStackGivesNaN();
    void handMadePrograms();
    void sheetWithoutHook();
    void sheet_data();
    void sheet();

private:
    // Created once for the whole run: init resets only channels 1 to 5, so other channels a test
    // sets, like 7 and 8, keep their values for later tests.
    std::unique_ptr<TTerminal> Terminal;
};

void TestInterpreter::initTestCase()
{
    InitTables();
    Terminal = std::make_unique<TTerminal>();
}

void TestInterpreter::cleanupTestCase()
{
    // The hook is static, so it is cleared here as well, leaving no pointer to a test's local
    // TFakeSheets behind.
    TInterpreter::SetSheetHook(nullptr);
    Terminal.reset();
}

void TestInterpreter::init()
{
    Terminal->Kanal(1).Value = 2.0;
    Terminal->Kanal(2).Value = 3.5;
    Terminal->Kanal(3).Value = -4.0;
    // #4 equals #1 so that the comparison rows have an equal pair of channels.
    Terminal->Kanal(4).Value = 2.0;
    Terminal->Kanal(5).Value = NaN;
}

void TestInterpreter::evaluate_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("result");
    const double pi = std::numbers::pi;

    // #1 = 2, #2 = 3.5, #3 = -4, #4 = 2, #5 = nan.
    QTest::newRow("channels") << "#1+#2*#3" << -12.0;
    QTest::newRow("priority") << "1+2*3" << 7.0;
    QTest::newRow("left grouping") << "10-2-3" << 5.0;
    QTest::newRow("division groups left") << "8/4/2" << 1.0;
    // 64 is (2^3)^2; grouping from the right would give 512.
    QTest::newRow("power groups left") << "2^3^2" << 64.0;
    // The minus applies to #1 alone: -2+2 = 0.
    QTest::newRow("leading minus") << "-#1+2" << 0.0;
    QTest::newRow("minus before bracket") << "-(#1+2)*3" << -12.0;
    QTest::newRow("minus in if") << "if(#3>0;#2;-#2)" << -3.5;
    // Whatever follows the first complete expression leaves the result at 1, and evaluate still
    // expects an empty stack.
    QTest::newRow("1;2") << "1;2" << 1.0;
    QTest::newRow("1)+5") << "1)+5" << 1.0;

    // Division and not-a-number.
    QTest::newRow("7/0") << "7/0" << NaN;
    QTest::newRow("0/0") << "0/0" << NaN;
    QTest::newRow("7/0+1") << "7/0+1" << NaN;
    // A comparison with not-a-number gives 0, so this is 0+3.
    QTest::newRow("nan compared") << "(7/0<1)+3" << 3.0;
    QTest::newRow("nan channel spreads") << "#5*0+1" << NaN;
    QTest::newRow("overflow") << "10^400" << Inf;
    QTest::newRow("negative overflow") << "-10^401" << -Inf;

    // Power rule.
    QTest::newRow("-2^2") << "-2^2" << 4.0;
    QTest::newRow("2^(-1)") << "2^(-1)" << 0.5;
    QTest::newRow("negative whole exponent") << "(-2)^(-3)" << -0.125;
    QTest::newRow("odd power of negative") << "(-2)^3" << -8.0;
    // A negative base with a non-whole exponent gives not-a-number.
    QTest::newRow("cube root of negative") << "(-8)^(1/3)" << NaN;
    QTest::newRow("fraction exponent") << "4^0.5" << 2.0;
    QTest::newRow("0^0") << "0^0" << 1.0;
    QTest::newRow("nan^0") << "(0/0)^0" << 1.0;
    QTest::newRow("0^positive") << "0^2.5" << 0.0;
    QTest::newRow("0^negative") << "0^(-1)" << Inf;
    QTest::newRow("exponent nan") << "2^(0/0)" << NaN;
    // 2147483647 is the largest int32 and the next row goes one past it; both must still give
    // ordinary results, and a whole exponent must agree with std::pow.
    QTest::newRow("largest whole exponent") << "1^2147483647" << 1.0;
    QTest::newRow("beyond whole range") << "0.5^2147483648.0" << 0.0;
    QTest::newRow("whole and real agree") << "1.0001^1000" << std::pow(1.0001, 1000.0);

    // Comparisons give 1 or 0; with not-a-number only /= gives 1.
    QTest::newRow("== same channels") << "#1==#4" << 1.0;
    QTest::newRow("== different") << "#1==#2" << 0.0;
    QTest::newRow("/= same") << "#1/=#4" << 0.0;
    QTest::newRow("/= different") << "#1/=#2" << 1.0;
    QTest::newRow("<") << "#1<#2" << 1.0;
    QTest::newRow("< equal") << "#1<#4" << 0.0;
    QTest::newRow("<= equal") << "#1<=#4" << 1.0;
    QTest::newRow(">") << "#2>#1" << 1.0;
    QTest::newRow("> equal") << "#1>#4" << 0.0;
    QTest::newRow(">= equal") << "#1>=#4" << 1.0;
    QTest::newRow("nan == nan") << "(0/0)==(0/0)" << 0.0;
    QTest::newRow("nan /= nan") << "(0/0)/=(0/0)" << 1.0;
    QTest::newRow("nan <") << "#5<1" << 0.0;
    QTest::newRow("nan <=") << "#5<=1" << 0.0;
    QTest::newRow("nan >") << "#5>1" << 0.0;
    QTest::newRow("nan >=") << "#5>=1" << 0.0;

    // if.
    QTest::newRow("if below threshold") << "if(0.0000005;1;2)" << 2.0;
    QTest::newRow("if above threshold") << "if(0.0000015;1;2)" << 1.0;
    QTest::newRow("if negative") << "if(-5;1;2)" << 2.0;
    QTest::newRow("if nan") << "if(#5;1;2)" << 2.0;
    // With two arguments, a false condition gives 0.
    QTest::newRow("if two true") << "if(1;7)" << 7.0;
    QTest::newRow("if two false") << "if(0;7)" << 0.0;
    // 2>3.5 is false, so the result is min(2;3.5;-4) = -4.
    QTest::newRow("if comparison") << "if(#1>#2;#1*2+#3/4;min(#1;#2;#3))" << -4.0;

    // min and max: the running value starts with the last argument and a
    // not-a-number argument never replaces it.
    QTest::newRow("min") << "min(3;1;2)" << 1.0;
    QTest::newRow("max") << "max(3;1;2)" << 3.0;
    QTest::newRow("max single channel") << "max(#1)" << 2.0;
    QTest::newRow("min negative") << "min(#1;#2;#3)" << -4.0;
    QTest::newRow("min skips nan") << "min(#5;7;9)" << 7.0;
    QTest::newRow("max skips nan") << "max(1;#5;0)" << 1.0;
    QTest::newRow("min starts with last nan") << "min(1;#5)" << NaN;
    QTest::newRow("many arguments") << "max(1;2;3;4;5;6;7;8;9;10;11;12)" << 12.0;

    // Every other function.
    QTest::newRow("pi") << "pi()" << pi;
    QTest::newRow("eule") << "eule()" << std::numbers::e;
    QTest::newRow("sin") << "sin(pi()/2)" << 1.0;
    QTest::newRow("cos") << "cos(pi())" << -1.0;
    QTest::newRow("tan") << "tan(pi()/4)" << std::tan(pi / 4);
    QTest::newRow("arcsin") << "arcsin(1)" << pi / 2;
    QTest::newRow("arcsin out of range") << "arcsin(1.5)" << NaN;
    QTest::newRow("arccos") << "arccos(-1)" << pi;
    QTest::newRow("arccos out of range") << "arccos(-2)" << NaN;
    QTest::newRow("arctan") << "arctan(1)" << pi / 4;
    QTest::newRow("deg") << "deg(pi())" << 180.0;
    QTest::newRow("rad") << "rad(90)" << pi / 2;
    QTest::newRow("sqrt") << "sqrt(16)" << 4.0;
    QTest::newRow("sqrt negative") << "sqrt(-1)" << NaN;
    // The first argument is the degree: here, the cube root of 8.
    QTest::newRow("nroot") << "nroot(3;8)" << 2.0;
    QTest::newRow("nroot of 0") << "nroot(2;0)" << 0.0;
    QTest::newRow("nroot negative") << "nroot(3;-8)" << NaN;
    QTest::newRow("log") << "log(100)" << 2.0;
    // log(0) gives not-a-number rather than an infinity.
    QTest::newRow("log 0") << "log(0)" << NaN;
    QTest::newRow("ln") << "ln(eule())" << 1.0;
    QTest::newRow("ln negative") << "ln(-1)" << NaN;
    QTest::newRow("abs") << "abs(#3)" << 4.0;
    QTest::newRow("abs nan") << "abs(#5)" << NaN;
}

void TestInterpreter::evaluate()
{
    QFETCH(QString, formula);
    QFETCH(double, result);
    TStages f;
    QVERIFY2(f.Compile(formula.toStdString()), f.Error.c_str());
    // Created after Compile, so only messages from Evaluate are counted.
    const TTraceRecorder trace;
    const double value = f.Evaluate(Terminal.get());
    // 17 significant digits show the full double in the failure message.
    QVERIFY2(SameValue(value, result),
             qPrintable(QString("%1 instead of %2").arg(value, 0, 'g', 17).arg(result)));
    // A parsed formula never misuses a stack sized for it.
    QCOMPARE(trace.Count("Cant perform pop operation from empty UPNstack!"), 0);
    QVERIFY(!f.Overflowed);
    QCOMPARE(f.StackLeft, 0);
}

void TestInterpreter::channelsAreReadAtEachEvaluation()
{
    TStages f;
    QVERIFY(f.Compile("#7*10+#8"));
    Terminal->Kanal(7).Value = 1.5;
    Terminal->Kanal(8).Value = 1.0;
    TInterpreter interpreter(Terminal.get(), TInterpreter::StackDepth(f.Program));
    interpreter.Interpret(f.Program);
    // 1.5*10+1 = 16; after #7 changes to -2, the same interpreter gives -2*10+1 = -19.
    QCOMPARE(interpreter.Result(), 16.0);
    Terminal->Kanal(7).Value = -2.0;
    interpreter.Interpret(f.Program);
    QCOMPARE(interpreter.Result(), -19.0);
}

void TestInterpreter::withoutTableChannelsReadZero()
{
    TStages f;
    QVERIFY(f.Compile("#1+#2*10+1"));
    // Without a table every channel reads 0, leaving only the +1; the other table gives
    // 100+0.5*10+1 = 106 and the shared one gives 2+3.5*10+1 = 38.
    QCOMPARE(f.Evaluate(nullptr), 1.0);
    // Interpreters with different tables each read their own.
    TTerminal other;
    other.Kanal(1).Value = 100.0;
    other.Kanal(2).Value = 0.5;
    QCOMPARE(f.Evaluate(&other), 106.0);
    QCOMPARE(f.Evaluate(Terminal.get()), 38.0);
}

void TestInterpreter::stackRefusesPushOntoFullStack()
{
    const TTraceRecorder trace;
    // One element more than the capacity, so a write past the stack's end would land in
    // storage[4].
    double storage[5];
    TUPNStack stack(storage, 4);
    QCOMPARE(stack.Capacity(), 4);
    for (int i = 1; i <= 4; ++i)
        stack.Push(i);
    QCOMPARE(stack.Count(), 4);
    QVERIFY(!stack.Overflowed());
    QCOMPARE(trace.Count("Overflow of UPNStack, max 4 Items"), 0);
    storage[4] = 99.0; // just past the end: must stay untouched
    for (int i = 0; i < 3; ++i)
        stack.Push(-1.0);
    QCOMPARE(stack.Count(), 4);
    QVERIFY(stack.Overflowed());
    // Each refused push traces once: three refusals, three messages.
    QCOMPARE(trace.Count("Overflow of UPNStack, max 4 Items"), 3);
    QCOMPARE(storage[4], 99.0);
    // Nothing was overwritten: every value comes back in order.
    for (int i = 4; i >= 1; --i)
        QCOMPARE(stack.Pop(), double(i));
    QCOMPARE(stack.Count(), 0);
    // Clearing forgets the overflow, so the next evaluation starts clean.
    stack.Clear();
    QVERIFY(!stack.Overflowed());
}

void TestInterpreter::stackPopFromEmpty()
{
    const TTraceRecorder trace;
    double storage[2];
    TUPNStack stack(storage, 2);
    // Popping an empty stack returns 0.0 and traces once per call, also after Clear.
    QCOMPARE(stack.Pop(), 0.0);
    QCOMPARE(stack.Count(), 0);
    QCOMPARE(trace.Count("Cant perform pop operation from empty UPNstack!"), 1);
    stack.Push(5.0);
    stack.Push(6.0);
    stack.Clear();
    QCOMPARE(stack.Count(), 0);
    QCOMPARE(stack.Pop(), 0.0);
    QCOMPARE(trace.Count("Cant perform pop operation from empty UPNstack!"), 2);
    // A stack without room refuses every push.
    TUPNStack none(nullptr, 0);
    none.Push(1.0);
    QVERIFY(none.Overflowed());
    QCOMPARE(none.Count(), 0);
}

namespace {

// "name(1;2;...;count)"
QString ArgumentList(const char* name, int count)
{
    // ArgumentList("max", 3) gives "max(1;2;3)"; a count below 1 leaves the bracket unclosed.
    QString text = QString::fromLatin1(name) + "(";
    for (int i = 1; i <= count; ++i)
        text += QString::number(i) + (i < count ? ";" : ")");
    return text;
}

// "1+(2+(3+ ... count)...)": every sum waits for the bracket after it.
QString RightNested(int count)
{
    // RightNested(3) gives "1+(2+(3))". Its value is count*(count+1)/2, and its depth equals count
    // because every operand stays on the stack until the innermost sum is done.
    QString text;
    for (int i = 1; i < count; ++i)
        text += QString::number(i) + "+(";
    text += QString::number(count);
    text += QString(count - 1, ')');
    return text;
}

} // namespace

void TestInterpreter::stackDepth_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("depth");

    QTest::newRow("one operand") << "#1" << 1;
    QTest::newRow("sum") << "1+2" << 2;
    // 1 waits on the stack while 2*3 is computed, so three values are held at once; in 1*2+3 the
    // product is done before 3 arrives.
    QTest::newRow("product waits on sum") << "1+2*3" << 3;
    QTest::newRow("product first") << "1*2+3" << 2;
    QTest::newRow("left chain stays shallow") << "1+2+3+4+5+6" << 2;
    // A leading minus needs one slot more than the operand alone.
    QTest::newRow("leading minus") << "-#1" << 2;
    QTest::newRow("no arguments") << "pi()" << 1;
    QTest::newRow("arguments all wait") << "max(1;2;3)" << 3;
    QTest::newRow("worked example") << "if(#1>0;#2;-#2)" << 4;
    QTest::newRow("right nesting") << RightNested(10) << 10;
    QTest::newRow("nested calls") << "max(1;min(2;3;4))" << 4;
}

void TestInterpreter::stackDepth()
{
    QFETCH(QString, formula);
    QFETCH(int, depth);
    TStages f;
    QVERIFY2(f.Compile(formula.toStdString()), f.Error.c_str());
    QCOMPARE(TInterpreter::StackDepth(f.Program), depth);
    // Exactly that much room is enough, one less is not.
    TInterpreter fits(Terminal.get(), depth);
    fits.Interpret(f.Program);
    QVERIFY(!fits.Stack().Overflowed());
    TInterpreter tight(Terminal.get(), depth - 1);
    tight.Interpret(f.Program);
    QVERIFY(tight.Stack().Overflowed());
}

void TestInterpreter::deepFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("result");

    // Around the room an interpreter keeps inside itself, and far beyond it.
    const int inlineRoom = TInterpreter::InlineCapacity;
    QTest::newRow("max, fits inside") << ArgumentList("max", inlineRoom) << double(inlineRoom);
    QTest::newRow("max, one more") << ArgumentList("max", inlineRoom + 1) << double(inlineRoom + 1);
    QTest::newRow("max of 1001") << ArgumentList("max", 1001) << 1001.0;
    QTest::newRow("min of 5000") << ArgumentList("min", 5000) << 1.0;
    // The maximum of 1..5000 is 5000, and adding 1 gives 5001.
    QTest::newRow("long argument list inside a sum")
        << "abs(" + ArgumentList("max", 5000) + "+1)" << 5001.0;
    // 999*1000/2 = 499500, the sum of 1 to 999.
    QTest::newRow("right nesting of 999") << RightNested(999) << 999.0 * 1000.0 / 2.0;
}

void TestInterpreter::deepFormulas()
{
    QFETCH(QString, formula);
    QFETCH(double, result);
    TStages f;
    QVERIFY2(f.Compile(formula.toStdString()), f.Error.c_str());
    const TTraceRecorder trace;
    QCOMPARE(f.Evaluate(Terminal.get()), result);
    QVERIFY(!f.Overflowed);
    QCOMPARE(f.StackLeft, 0);
    QCOMPARE(trace.Count("Cant perform pop operation from empty UPNstack!"), 0);
}

void TestInterpreter::tooSmallStackGivesNaN_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<double>("result");

    // With too little room a value would be lost; the answer is then
    // not-a-number, never a number computed without it.
    QTest::newRow("max, one short") << ArgumentList("max", 1001) << 1000 << NaN;
    QTest::newRow("max, far short") << ArgumentList("max", 1001) << 3 << NaN;
    QTest::newRow("min, one short") << "min(5;4;3)" << 2 << NaN;
    QTest::newRow("sum, one short") << "1+2*3" << 2 << NaN;
    QTest::newRow("no room at all") << "1" << 0 << NaN;
    QTest::newRow("exactly enough") << ArgumentList("max", 1001) << 1001 << 1001.0;
    QTest::newRow("more than enough") << "1+2*3" << 1000 << 7.0;
}

void TestInterpreter::tooSmallStackGivesNaN()
{
    QFETCH(QString, formula);
    QFETCH(int, capacity);
    QFETCH(double, result);
    TStages f;
    QVERIFY2(f.Compile(formula.toStdString()), f.Error.c_str());
    const TTraceRecorder trace;
    TInterpreter interpreter(Terminal.get(), capacity);
    interpreter.Interpret(f.Program);
    QVERIFY(SameValue(interpreter.Result(), result));
    // Exactly the not-a-number rows are expected to overflow and to trace the message naming the
    // capacity.
    const bool overflows = std::isnan(result);
    QCOMPARE(interpreter.Stack().Overflowed(), overflows);
    QCOMPARE(trace.Count("Overflow of UPNStack, max " + std::to_string(capacity) + " Items") > 0,
             overflows);
    // The same interpreter starts the next evaluation from a clean stack.
    TStages small;
    QVERIFY(small.Compile("#1"));
    // With capacity 0 not even #1 fits, so that row skips the reuse check; #1 is 2 from init.
    if (capacity >= 1) {
        interpreter.Interpret(small.Program);
        QCOMPARE(interpreter.Result(), 2.0);
        QVERIFY(!interpreter.Stack().Overflowed());
    }
}

void TestInterpreter::handMadePrograms()
{
    const TTraceRecorder trace;
    TInterpreter interpreter(Terminal.get(), 8);
    // An empty program yields 0.0 and reports the empty stack.
    TProgram empty;
    QCOMPARE(TInterpreter::StackDepth(empty), 0);
    interpreter.Interpret(empty);
    QCOMPARE(interpreter.Result(), 0.0);
    QCOMPARE(trace.Count("Cant perform pop operation from empty UPNstack!"), 1);

    // An operator without a routine is reported and skipped; a channel
    // number outside the table reads 0; a string does nothing.
    TIntToken one(1);
    TChannelToken outside(5000);
    TOperatorToken bracket(OpBracketOpen, nullptr);
    TStringToken text("x");
    TProgram program{&one, &outside, &text, &bracket};
    // Only the integer and the channel take stack room, giving depth 2; the last value pushed is
    // the out-of-range channel's 0.
    QCOMPARE(TInterpreter::StackDepth(program), 2);
    interpreter.Interpret(program);
    QCOMPARE(interpreter.Result(), 0.0);
    QCOMPARE(trace.Count("Unknown Operator ("), 1);

    // An operator with too few operands takes what there is; the depth
    // count follows it, so the stack sized by it is enough.
    TIntToken two(2);
    TOperatorToken plus(12, TInterpreter::OpAdd);
    TProgram lonely{&plus, &two, &plus, &one, &one, &plus};
    const int32_t depth = TInterpreter::StackDepth(lonely);
    QCOMPARE(depth, 3);
    TInterpreter sized(Terminal.get(), depth);
    sized.Interpret(lonely);
    QVERIFY(!sized.Stack().Overflowed());
    QCOMPARE(sized.Result(), 2.0);
    // After Result, one value is still on the stack.
    QCOMPARE(sized.Stack().Count(), 1);
}

void TestInterpreter::sheetWithoutHook()
{
    TInterpreter::SetSheetHook(nullptr);
    TStages f;
    QVERIFY(f.Compile("sheet(2)"));
    // Without a hook, sheet(2) evaluates to 1.
    QCOMPARE(f.Evaluate(Terminal.get()), 1.0);
}

void TestInterpreter::sheet_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("current"); // before, from 0
    QTest::addColumn<double>("result");
    QTest::addColumn<QList<int32_t>>("requests");

    // The argument names a sheet counting from 1, so sheet(2) requests index 1. The result is the
    // current sheet after the call, counted from 1, which is why a refused request, or none at
    // all, gives current + 1.
    QTest::newRow("switch") << "sheet(2)" << 0 << 2.0 << QList<int32_t>{1};
    QTest::newRow("truncated") << "sheet(3.9)" << 0 << 3.0 << QList<int32_t>{2};
    // Index 8 is outside the three sheets, so sheet 1 stays current and the result is 2.
    QTest::newRow("beyond last") << "sheet(9)" << 1 << 2.0 << QList<int32_t>{8};
    QTest::newRow("current") << "sheet(2)" << 1 << 2.0 << QList<int32_t>{1};
    // Arguments that are below 1, negative, not-a-number or huge send no request at all.
    QTest::newRow("zero") << "sheet(0)" << 2 << 3.0 << QList<int32_t>{};
    QTest::newRow("below one") << "sheet(0.9)" << 2 << 3.0 << QList<int32_t>{};
    QTest::newRow("negative") << "sheet(-2)" << 1 << 2.0 << QList<int32_t>{};
    QTest::newRow("nan") << "sheet(0/0)" << 1 << 2.0 << QList<int32_t>{};
    QTest::newRow("huge") << "sheet(10^300)" << 1 << 2.0 << QList<int32_t>{};
    // #1+1 = 3 selects index 2, and the result 3 is multiplied by 10.
    QTest::newRow("in a formula") << "sheet(#1+1)*10" << 0 << 30.0 << QList<int32_t>{2};
}

void TestInterpreter::sheet()
{
    QFETCH(QString, formula);
    QFETCH(int, current);
    QFETCH(double, result);
    QFETCH(QList<int32_t>, requests);
    TFakeSheets sheets(3);
    sheets.Current = current;
    TInterpreter::SetSheetHook(&sheets);
    TStages f;
    QVERIFY(f.Compile(formula.toStdString()));
    const double value = f.Evaluate(Terminal.get());
    // Cleared before the comparisons, since a failing QCOMPARE returns at once and would leave the
    // static hook pointing at this local object.
    TInterpreter::SetSheetHook(nullptr);
    QCOMPARE(value, result);
    QCOMPARE(sheets.Requests, requests);
}

PLEXATO_TEST_CLASS(TestInterpreter)
#include "tst_UInterpreter.moc"
