#pragma once

// Postfix interpreter: evaluates a prepared postfix list against the channel
// table with one value stack, and the routines behind every operator and
// function of the shared tables.
//
// Every value is a double. Comparisons give 1.0 or 0.0 ("/=" gives 1.0 and
// all others 0.0 when an operand is not a number); "if" counts a condition
// as true above 0.000001. Domain errors give not-a-number, which spreads.
//
// Evaluations run on the thread that decodes a received frame, always inside
// the channel table's lock, so they never overlap: the stack and the
// class-level fields need no lock of their own. Nothing is tokenised or
// parsed here.

#include "ULexer.h"

#include <atomic>

class TTerminal;

// The value stack. It holds at most Capacity values and is never written
// past its end: a push onto a full stack is reported through the trace and
// the value is dropped; a pop from an empty stack is reported and gives 0.0.
class TUPNStack
{
public:
    static constexpr int32_t Capacity = 1000;

    void Push(double value)
    {
        if (Held >= Capacity) {
            ReportError("-", "Overflow of UPNStack, max 1000 Items", 1);
            return;
        }
        Values[static_cast<size_t>(++Held)] = value;
    }

    double Pop()
    {
        if (Held < 1) {
            ReportError("-", "Cant perform pop operation from empty UPNstack!", 1);
            return 0.0;
        }
        return Values[static_cast<size_t>(Held--)];
    }

    void Clear() { Held = 0; }
    // Number of values held; the top value is in slot Count().
    int32_t Count() const { return Held; }

private:
    // The bottom value is in slot 1; slot 0 stays unused.
    int32_t Held = 0;
    double Values[Capacity + 1] = {};
};

// What "sheet()" needs of the sheet tabs. The user interface installs one at
// start-up with TInterpreter::SetSheetHook and keeps it alive until it
// removes it again (SetSheetHook(nullptr)) before shutting down.
//
// Contract: both operations are called on the evaluating thread, which is
// usually a receive thread, inside the channel table's lock. They must
// therefore be thread-safe and must never touch a widget or wait for the
// user-interface thread: SelectSheet only records the request and queues the
// actual switch to the user-interface thread (a queued
// QMetaObject::invokeMethod). It ignores an index that is out of range or
// equal to the current one. CurrentSheet answers the index (from 0) of the
// sheet that is shown once the queued requests have run, so "sheet(2)" on a
// project with three sheets yields 2 at once, and "sheet(9)" yields the
// number of the sheet that stays.
class TSheetHook
{
public:
    virtual ~TSheetHook() = default;
    virtual void SelectSheet(int32_t index) = 0;
    virtual int32_t CurrentSheet() const = 0;
};

class TInterpreter
{
public:
    TInterpreter() = delete;

    // The one value stack, used by every evaluation and every routine.
    static TUPNStack Stack;
    // Inputs: the postfix list, and the channel table that channel tokens
    // read. Without a table every channel reads 0.
    static const TProgram* Program;
    static const TTerminal* Terminal;
    // The value of the last evaluation.
    static double Result;

    // Empties the stack and binds the channel table; once at start-up.
    static void Init(const TTerminal* terminal);
    static void Interpret();

    // Without a hook "sheet()" changes nothing and yields 1.
    static void SetSheetHook(TSheetHook* hook);

    // Operator routines: pop right, then left, push one result.
    static void OpEqual();
    static void OpNotEqual();
    static void OpLess();
    static void OpLessEqual();
    static void OpGreater();
    static void OpGreaterEqual();
    static void OpAdd();
    static void OpSubtract();
    static void OpMultiply();
    static void OpDivide();
    static void OpPower();

    // Function routines: pop the arguments, last first, push one result.
    static void FnMin(int32_t argCount);
    static void FnMax(int32_t argCount);
    static void FnPi(int32_t argCount);
    static void FnEule(int32_t argCount);
    static void FnSheet(int32_t argCount);
    static void FnIf(int32_t argCount);
    static void FnSin(int32_t argCount);
    static void FnCos(int32_t argCount);
    static void FnTan(int32_t argCount);
    static void FnArcSin(int32_t argCount);
    static void FnArcCos(int32_t argCount);
    static void FnArcTan(int32_t argCount);
    static void FnDeg(int32_t argCount);
    static void FnRad(int32_t argCount);
    static void FnSqrt(int32_t argCount);
    static void FnNRoot(int32_t argCount);
    static void FnLog(int32_t argCount);
    static void FnLn(int32_t argCount);
    static void FnAbs(int32_t argCount);

    // b to the power e: 1 for e = 0; 0 for b = 0 and e > 0; repeated
    // squaring for a whole e up to 2147483647 in magnitude (reciprocal for
    // negative e); otherwise exp(e * ln b), not-a-number for negative b.
    static double Power(double b, double e);

private:
    static std::atomic<TSheetHook*> SheetHook;
};
