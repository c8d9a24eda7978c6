#include "UInterpreter.h"

#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

std::atomic<TSheetHook*> TInterpreter::SheetHook{nullptr};

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// "if" and the like count a condition as true only above this.
constexpr double TrueThreshold = 0.000001;

std::string_view OperatorName(const TOperatorToken& op)
{
    return op.Index >= 1 && op.Index <= TableSlots ? OperatorTable[op.Index].Name
                                                   : std::string_view();
}

std::string_view FunctionName(const TFunctionToken& fn)
{
    return fn.Index >= 1 && fn.Index <= TableSlots ? FunctionTable[fn.Index].Name
                                                   : std::string_view();
}

void TraceOperands(const char* what, double left, double right)
{
    if (TraceOn())
        Trace(what, FloatToText(left), " ", FloatToText(right));
}

// Applies f to the one argument of a single-argument function.
template <class F> void Unary(TUPNStack& s, F f)
{
    s.Push(f(s.Pop()));
}

} // namespace

void TUPNStack::ReportOverflow()
{
    Lost = true;
    if (TraceOn())
        ReportError("-", "Overflow of UPNStack, max " + std::to_string(Capacity()) + " Items", 1);
}

double* TInterpreter::Allocate(int32_t capacity)
{
    Spill = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(capacity));
    return Spill.get();
}

int32_t TInterpreter::StackDepth(const TProgram& program)
{
    // Mirrors what Interpret does with each token, a pop from an empty stack
    // included (it takes nothing away). A routine pops as many values as its
    // token's argument count, which the parser sets, and pushes one.
    int64_t depth = 0;
    int64_t deepest = 0;
    for (const TToken* token : program) {
        switch (token->Kind) {
        case tkInteger:
        case tkReal:
        case tkChannel:
            ++depth;
            break;
        case tkOperator:
            if (static_cast<const TOperatorToken*>(token)->Operation)
                depth = std::max<int64_t>(depth - 2, 0) + 1;
            break;
        case tkFunction: {
            const auto* fn = static_cast<const TFunctionToken*>(token);
            if (fn->Operation)
                depth = std::max<int64_t>(depth - std::max<int32_t>(fn->ArgCount, 0), 0) + 1;
            break;
        }
        default:
            break;
        }
        deepest = std::max(deepest, depth);
    }
    return static_cast<int32_t>(std::min<int64_t>(deepest, std::numeric_limits<int32_t>::max()));
}

void TInterpreter::SetSheetHook(TSheetHook* hook)
{
    SheetHook.store(hook, std::memory_order_release);
}

void TInterpreter::Interpret(const TProgram& program)
{
    const bool tracing = TraceOn();
    if (tracing)
        Trace("## Interpreting");
    Values.Clear();
    for (const TToken* token : program) {
        switch (token->Kind) {
        case tkInteger: {
            const int32_t v = static_cast<const TIntToken*>(token)->Value;
            if (tracing)
                Trace("PUSH_Int(", std::to_string(v), ")");
            Values.Push(v);
            break;
        }
        case tkReal: {
            const double v = static_cast<const TRealToken*>(token)->Value;
            if (tracing)
                Trace("PUSH_Real(", FloatToText(v), ")");
            Values.Push(v);
            break;
        }
        case tkChannel: {
            const int32_t n = static_cast<const TChannelToken*>(token)->Channel;
            // A token list built by hand could name any number; never
            // index the table with it unchecked.
            const double v = Terminal && n >= 0 && n < ChannelCount
                                 ? Terminal->Kanal(n).Value.load(std::memory_order_relaxed)
                                 : 0.0;
            if (tracing)
                Trace("Channel(CH" + std::to_string(n) + ":", FloatToText(v), ")");
            Values.Push(v);
            break;
        }
        case tkOperator: {
            const auto* op = static_cast<const TOperatorToken*>(token);
            if (tracing)
                Trace("Oprt(", OperatorName(*op), ")");
            if (op->Operation)
                op->Operation(*this);
            else
                ReportError("-", "Unknown Operator " + std::string(OperatorName(*op)), 1);
            break;
        }
        case tkFunction: {
            const auto* fn = static_cast<const TFunctionToken*>(token);
            if (tracing)
                Trace("Fct(", FunctionName(*fn), ")");
            if (fn->Operation)
                fn->Operation(*this, fn->ArgCount);
            else
                ReportError("-", "Unknown Function " + std::string(FunctionName(*fn)), 1);
            break;
        }
        default:
            break;
        }
        if (tracing)
            Trace("/");
    }
    const double top = Values.Pop();
    // A dropped value would make any number computed after it wrong.
    Value = Values.Overflowed() ? NaN : top;
    if (tracing) {
        Trace("Result = ", FloatToText(Value));
        Trace("End Interpreting");
    }
}

// ---------------------------------------------------------------------------
// Operators

void TInterpreter::OpEqual(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    s.Push(l == r ? 1.0 : 0.0);
}

void TInterpreter::OpNotEqual(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    s.Push(l == r ? 0.0 : 1.0);
}

void TInterpreter::OpLess(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    s.Push(l < r ? 1.0 : 0.0);
}

void TInterpreter::OpLessEqual(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    s.Push(l <= r ? 1.0 : 0.0);
}

void TInterpreter::OpGreater(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    s.Push(l > r ? 1.0 : 0.0);
}

void TInterpreter::OpGreaterEqual(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    s.Push(l >= r ? 1.0 : 0.0);
}

void TInterpreter::OpAdd(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    TraceOperands("Add ", l, r);
    s.Push(l + r);
    if (TraceOn())
        Trace("Done");
}

void TInterpreter::OpSubtract(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    TraceOperands("Sub ", l, r);
    s.Push(l - r);
    if (TraceOn())
        Trace("Done");
}

void TInterpreter::OpMultiply(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    TraceOperands("Mul ", l, r);
    s.Push(l * r);
    if (TraceOn())
        Trace("Done");
}

void TInterpreter::OpDivide(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double r = s.Pop();
    const double l = s.Pop();
    if (r == 0.0) {
        if (TraceOn())
            Trace("Runtime error: Divide by zero");
        s.Push(NaN);
        return;
    }
    s.Push(l / r);
}

void TInterpreter::OpPower(TInterpreter& in)
{
    TUPNStack& s = in.Values;
    const double e = s.Pop();
    const double b = s.Pop();
    s.Push(Power(b, e));
}

double TInterpreter::Power(double b, double e)
{
    if (e == 0.0)
        return 1.0;
    if (b == 0.0 && e > 0.0)
        return 0.0;
    if (std::fabs(e) <= 2147483647.0 && e == std::trunc(e)) {
        uint64_t n = static_cast<uint64_t>(std::fabs(e));
        double result = 1.0;
        double square = b;
        while (n != 0) {
            if (n & 1u)
                result *= square;
            square *= square;
            n >>= 1;
        }
        return e < 0.0 ? 1.0 / result : result;
    }
    return std::exp(e * std::log(b));
}

// ---------------------------------------------------------------------------
// Functions

void TInterpreter::FnMin(TInterpreter& in, int32_t argCount)
{
    TUPNStack& s = in.Values;
    // A not-a-number argument never wins a comparison, so it never replaces
    // the running minimum.
    double m = s.Pop();
    for (int32_t i = 1; i < argCount; ++i) {
        const double v = s.Pop();
        if (v < m)
            m = v;
    }
    s.Push(m);
}

void TInterpreter::FnMax(TInterpreter& in, int32_t argCount)
{
    TUPNStack& s = in.Values;
    double m = s.Pop();
    for (int32_t i = 1; i < argCount; ++i) {
        const double v = s.Pop();
        if (v > m)
            m = v;
    }
    s.Push(m);
}

void TInterpreter::FnPi(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    s.Push(3.141592653589793);
}

void TInterpreter::FnEule(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    s.Push(2.718281828459045);
}

void TInterpreter::FnSheet(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    const double arg = s.Pop();
    TSheetHook* hook = SheetHook.load(std::memory_order_acquire);
    if (!hook) {
        s.Push(1.0);
        return;
    }
    // Only a sheet number from 1 up asks for a switch; the comparison also
    // keeps not-a-number and huge values away from the integer conversion.
    if (arg >= 1.0 && arg < 2147483648.0)
        hook->SelectSheet(static_cast<int32_t>(arg) - 1);
    s.Push(static_cast<double>(hook->CurrentSheet()) + 1.0);
}

void TInterpreter::FnIf(TInterpreter& in, int32_t argCount)
{
    TUPNStack& s = in.Values;
    if (argCount == 3) {
        const double no = s.Pop();
        const double yes = s.Pop();
        const double condition = s.Pop();
        s.Push(condition > TrueThreshold ? yes : no);
        return;
    }
    const double yes = s.Pop();
    const double condition = s.Pop();
    s.Push(condition > TrueThreshold ? yes : 0.0);
}

void TInterpreter::FnSin(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return std::sin(x); });
}

void TInterpreter::FnCos(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return std::cos(x); });
}

void TInterpreter::FnTan(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return std::tan(x); });
}

void TInterpreter::FnArcSin(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x >= -1.0 && x <= 1.0 ? std::asin(x) : NaN; });
}

void TInterpreter::FnArcCos(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x >= -1.0 && x <= 1.0 ? std::acos(x) : NaN; });
}

void TInterpreter::FnArcTan(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return std::atan(x); });
}

void TInterpreter::FnDeg(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x * 180.0 / std::numbers::pi; });
}

void TInterpreter::FnRad(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x * std::numbers::pi / 180.0; });
}

void TInterpreter::FnSqrt(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x >= 0.0 ? std::sqrt(x) : NaN; });
}

void TInterpreter::FnNRoot(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    const double x = s.Pop();
    const double n = s.Pop();
    s.Push(x >= 0.0 ? Power(x, 1.0 / n) : NaN);
}

void TInterpreter::FnLog(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x > 0.0 ? std::log10(x) : NaN; });
}

void TInterpreter::FnLn(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return x > 0.0 ? std::log(x) : NaN; });
}

void TInterpreter::FnAbs(TInterpreter& in, int32_t)
{
    TUPNStack& s = in.Values;
    Unary(s, [](double x) { return std::fabs(x); });
}
