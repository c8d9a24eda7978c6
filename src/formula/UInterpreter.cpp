#include "UInterpreter.h"

#include "protocol/uConvert.h"
#include "protocol/uTerminal.h"

#include <cmath>
#include <limits>
#include <numbers>

TUPNStack TInterpreter::Stack;
const TProgram* TInterpreter::Program = nullptr;
const TTerminal* TInterpreter::Terminal = nullptr;
double TInterpreter::Result = 0.0;
std::atomic<TSheetHook*> TInterpreter::SheetHook{nullptr};

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// "if" and the like count a condition as true only above this.
constexpr double TrueThreshold = 0.000001;

TUPNStack& S()
{
    return TInterpreter::Stack;
}

void TraceOperands(const char* what, double left, double right)
{
    if (TraceOn())
        Trace(what, FloatToText(left), " ", FloatToText(right));
}

// Applies f to the one argument of a single-argument function.
template <class F> void Unary(F f)
{
    S().Push(f(S().Pop()));
}

} // namespace

void TInterpreter::Init(const TTerminal* terminal)
{
    Stack.Clear();
    Terminal = terminal;
}

void TInterpreter::SetSheetHook(TSheetHook* hook)
{
    SheetHook.store(hook, std::memory_order_release);
}

void TInterpreter::Interpret()
{
    const bool tracing = TraceOn();
    if (tracing)
        Trace("## Interpreting");
    Stack.Clear();
    if (Program) {
        for (const TToken* token : *Program) {
            switch (token->Kind) {
            case tkInteger: {
                const int32_t v = static_cast<const TIntToken*>(token)->Value;
                if (tracing)
                    Trace("PUSH_Int(", std::to_string(v), ")");
                Stack.Push(v);
                break;
            }
            case tkReal: {
                const double v = static_cast<const TRealToken*>(token)->Value;
                if (tracing)
                    Trace("PUSH_Real(", FloatToText(v), ")");
                Stack.Push(v);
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
                Stack.Push(v);
                break;
            }
            case tkOperator: {
                const auto* op = static_cast<const TOperatorToken*>(token);
                const std::string_view name = op->Index >= 1 && op->Index <= TableSlots
                                                  ? OperatorTable[op->Index].Name
                                                  : std::string_view();
                if (tracing)
                    Trace("Oprt(", name, ")");
                if (op->Operation)
                    op->Operation();
                else
                    ReportError("-", "Unknown Operator " + std::string(name), 1);
                break;
            }
            case tkFunction: {
                const auto* fn = static_cast<const TFunctionToken*>(token);
                const std::string_view name = fn->Index >= 1 && fn->Index <= TableSlots
                                                  ? FunctionTable[fn->Index].Name
                                                  : std::string_view();
                if (tracing)
                    Trace("Fct(", name, ")");
                if (fn->Operation)
                    fn->Operation(fn->ArgCount);
                else
                    ReportError("-", "Unknown Function " + std::string(name), 1);
                break;
            }
            default:
                break;
            }
            if (tracing)
                Trace("/");
        }
    }
    Result = Stack.Pop();
    if (tracing) {
        Trace("Result = ", FloatToText(Result));
        Trace("End Interpreting");
    }
}

// ---------------------------------------------------------------------------
// Operators

void TInterpreter::OpEqual()
{
    const double r = S().Pop();
    const double l = S().Pop();
    S().Push(l == r ? 1.0 : 0.0);
}

void TInterpreter::OpNotEqual()
{
    const double r = S().Pop();
    const double l = S().Pop();
    S().Push(l == r ? 0.0 : 1.0);
}

void TInterpreter::OpLess()
{
    const double r = S().Pop();
    const double l = S().Pop();
    S().Push(l < r ? 1.0 : 0.0);
}

void TInterpreter::OpLessEqual()
{
    const double r = S().Pop();
    const double l = S().Pop();
    S().Push(l <= r ? 1.0 : 0.0);
}

void TInterpreter::OpGreater()
{
    const double r = S().Pop();
    const double l = S().Pop();
    S().Push(l > r ? 1.0 : 0.0);
}

void TInterpreter::OpGreaterEqual()
{
    const double r = S().Pop();
    const double l = S().Pop();
    S().Push(l >= r ? 1.0 : 0.0);
}

void TInterpreter::OpAdd()
{
    const double r = S().Pop();
    const double l = S().Pop();
    TraceOperands("Add ", l, r);
    S().Push(l + r);
    if (TraceOn())
        Trace("Done");
}

void TInterpreter::OpSubtract()
{
    const double r = S().Pop();
    const double l = S().Pop();
    TraceOperands("Sub ", l, r);
    S().Push(l - r);
    if (TraceOn())
        Trace("Done");
}

void TInterpreter::OpMultiply()
{
    const double r = S().Pop();
    const double l = S().Pop();
    TraceOperands("Mul ", l, r);
    S().Push(l * r);
    if (TraceOn())
        Trace("Done");
}

void TInterpreter::OpDivide()
{
    const double r = S().Pop();
    const double l = S().Pop();
    if (r == 0.0) {
        if (TraceOn())
            Trace("Runtime error: Divide by zero");
        S().Push(NaN);
        return;
    }
    S().Push(l / r);
}

void TInterpreter::OpPower()
{
    const double e = S().Pop();
    const double b = S().Pop();
    S().Push(Power(b, e));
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

void TInterpreter::FnMin(int32_t argCount)
{
    // A not-a-number argument never wins a comparison, so it never replaces
    // the running minimum.
    double m = S().Pop();
    for (int32_t i = 1; i < argCount; ++i) {
        const double v = S().Pop();
        if (v < m)
            m = v;
    }
    S().Push(m);
}

void TInterpreter::FnMax(int32_t argCount)
{
    double m = S().Pop();
    for (int32_t i = 1; i < argCount; ++i) {
        const double v = S().Pop();
        if (v > m)
            m = v;
    }
    S().Push(m);
}

void TInterpreter::FnPi(int32_t)
{
    S().Push(3.141592653589793);
}

void TInterpreter::FnEule(int32_t)
{
    S().Push(2.718281828459045);
}

void TInterpreter::FnSheet(int32_t)
{
    const double arg = S().Pop();
    TSheetHook* hook = SheetHook.load(std::memory_order_acquire);
    if (!hook) {
        S().Push(1.0);
        return;
    }
    // Only a sheet number from 1 up asks for a switch; the comparison also
    // keeps not-a-number and huge values away from the integer conversion.
    if (arg >= 1.0 && arg < 2147483648.0)
        hook->SelectSheet(static_cast<int32_t>(arg) - 1);
    S().Push(static_cast<double>(hook->CurrentSheet()) + 1.0);
}

void TInterpreter::FnIf(int32_t argCount)
{
    if (argCount == 3) {
        const double no = S().Pop();
        const double yes = S().Pop();
        const double condition = S().Pop();
        S().Push(condition > TrueThreshold ? yes : no);
        return;
    }
    const double yes = S().Pop();
    const double condition = S().Pop();
    S().Push(condition > TrueThreshold ? yes : 0.0);
}

void TInterpreter::FnSin(int32_t)
{
    Unary([](double x) { return std::sin(x); });
}

void TInterpreter::FnCos(int32_t)
{
    Unary([](double x) { return std::cos(x); });
}

void TInterpreter::FnTan(int32_t)
{
    Unary([](double x) { return std::tan(x); });
}

void TInterpreter::FnArcSin(int32_t)
{
    Unary([](double x) { return x >= -1.0 && x <= 1.0 ? std::asin(x) : NaN; });
}

void TInterpreter::FnArcCos(int32_t)
{
    Unary([](double x) { return x >= -1.0 && x <= 1.0 ? std::acos(x) : NaN; });
}

void TInterpreter::FnArcTan(int32_t)
{
    Unary([](double x) { return std::atan(x); });
}

void TInterpreter::FnDeg(int32_t)
{
    Unary([](double x) { return x * 180.0 / std::numbers::pi; });
}

void TInterpreter::FnRad(int32_t)
{
    Unary([](double x) { return x * std::numbers::pi / 180.0; });
}

void TInterpreter::FnSqrt(int32_t)
{
    Unary([](double x) { return x >= 0.0 ? std::sqrt(x) : NaN; });
}

void TInterpreter::FnNRoot(int32_t)
{
    const double x = S().Pop();
    const double n = S().Pop();
    S().Push(x >= 0.0 ? Power(x, 1.0 / n) : NaN);
}

void TInterpreter::FnLog(int32_t)
{
    Unary([](double x) { return x > 0.0 ? std::log10(x) : NaN; });
}

void TInterpreter::FnLn(int32_t)
{
    Unary([](double x) { return x > 0.0 ? std::log(x) : NaN; });
}

void TInterpreter::FnAbs(int32_t)
{
    Unary([](double x) { return std::fabs(x); });
}
