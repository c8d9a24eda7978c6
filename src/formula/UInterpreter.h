#pragma once

// Postfix interpreter: evaluates a prepared postfix list against the channel
// table with a value stack of its own, and the routines behind every
// operator and function of the shared tables.
//
// Every value is a double. Comparisons give 1.0 or 0.0 ("/=" gives 1.0 and
// all others 0.0 when an operand is not a number); "if" counts a condition
// as true above 0.000001. Domain errors give not-a-number, which spreads.
//
// An interpreter object belongs to one evaluation at a time; evaluations on
// different objects may run at once on different threads, since the only
// shared state they read is the two tables (read-only after start-up), the
// channel values (atomic) and the sheet hook (atomic). Nothing is tokenised
// or parsed here.

#include "ULexer.h"

#include <atomic>
#include <memory>

class TTerminal;

// The value stack, over storage that its owner provides. It is never written
// past its end: a push onto a full stack is reported through the trace and
// remembered (Overflowed), and the interpreter then answers not-a-number
// rather than a result computed without the dropped value. A pop from an
// empty stack is reported and gives 0.0.
class TUPNStack
{
public:
    TUPNStack(double* storage, int32_t capacity)
        : Base(storage), Top(storage), Limit(storage + (capacity < 0 ? 0 : capacity))
    {
    }
    TUPNStack(const TUPNStack&) = delete;
    TUPNStack& operator=(const TUPNStack&) = delete;

    void Push(double value)
    {
        if (Top == Limit) {
            ReportOverflow();
            return;
        }
        *Top++ = value;
    }

    double Pop()
    {
        if (Top == Base) {
            ReportError("-", "Cant perform pop operation from empty UPNstack!", 1);
            return 0.0;
        }
        return *--Top;
    }

    // Also forgets an overflow.
    void Clear()
    {
        Top = Base;
        Lost = false;
    }
    // Number of values held.
    int32_t Count() const { return static_cast<int32_t>(Top - Base); }
    int32_t Capacity() const { return static_cast<int32_t>(Limit - Base); }
    // A push found the stack full since the last Clear.
    bool Overflowed() const { return Lost; }

private:
    void ReportOverflow();

    double* Base;
    double* Top;   // just past the top value
    double* Limit; // just past the last slot
    bool Lost = false;
};

// What "sheet()" needs of the sheet tabs. The user interface installs one at
// start-up with TInterpreter::SetSheetHook and keeps it alive until it
// removes it again (SetSheetHook(nullptr)) before shutting down.
//
// Contract: both operations are called on the evaluating thread, which is
// usually a receive thread inside the channel table's lock, and formulas may
// be evaluated on several threads at once. They must therefore be
// thread-safe and must never touch a widget or wait for the user-interface
// thread: SelectSheet only records the request and queues the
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

// Evaluates postfix lists against one channel table. Its stack has a fixed
// capacity; StackDepth tells how much a list needs, and with at least that
// much no list the parser produced can overflow it. Small stacks live inside
// the object, so an evaluation on a short-lived interpreter does not touch
// the heap unless the formula is unusually deep.
class TInterpreter
{
public:
    // Stacks up to this many values need no heap.
    static constexpr int32_t InlineCapacity = 64;

    // `terminal` is the channel table that channel tokens read; without one
    // every channel reads 0. The table must outlive the interpreter.
    TInterpreter(const TTerminal* terminal, int32_t capacity)
        : Terminal(terminal),
          Values(capacity <= InlineCapacity ? Local : Allocate(capacity), capacity)
    {
    }
    TInterpreter(const TInterpreter&) = delete;
    TInterpreter& operator=(const TInterpreter&) = delete;

    // The most values `program` holds on the stack at once when it runs.
    static int32_t StackDepth(const TProgram& program);

    // Evaluates `program` from an empty stack into Result(). If the program
    // needs more room than the stack has, the result is not-a-number.
    void Interpret(const TProgram& program);
    double Result() const { return Value; }

    // The stack the routines work on.
    TUPNStack& Stack() { return Values; }
    const TUPNStack& Stack() const { return Values; }

    // What "sheet()" switches. One hook serves the whole process: the user
    // interface installs it once at start-up, whichever thread evaluates.
    // Without a hook "sheet()" changes nothing and yields 1.
    static void SetSheetHook(TSheetHook* hook);

    // Operator routines: pop right, then left, push one result.
    static void OpEqual(TInterpreter& in);
    static void OpNotEqual(TInterpreter& in);
    static void OpLess(TInterpreter& in);
    static void OpLessEqual(TInterpreter& in);
    static void OpGreater(TInterpreter& in);
    static void OpGreaterEqual(TInterpreter& in);
    static void OpAdd(TInterpreter& in);
    static void OpSubtract(TInterpreter& in);
    static void OpMultiply(TInterpreter& in);
    static void OpDivide(TInterpreter& in);
    static void OpPower(TInterpreter& in);

    // Function routines: pop the arguments, last first, push one result.
    static void FnMin(TInterpreter& in, int32_t argCount);
    static void FnMax(TInterpreter& in, int32_t argCount);
    static void FnPi(TInterpreter& in, int32_t argCount);
    static void FnEule(TInterpreter& in, int32_t argCount);
    static void FnSheet(TInterpreter& in, int32_t argCount);
    static void FnIf(TInterpreter& in, int32_t argCount);
    static void FnSin(TInterpreter& in, int32_t argCount);
    static void FnCos(TInterpreter& in, int32_t argCount);
    static void FnTan(TInterpreter& in, int32_t argCount);
    static void FnArcSin(TInterpreter& in, int32_t argCount);
    static void FnArcCos(TInterpreter& in, int32_t argCount);
    static void FnArcTan(TInterpreter& in, int32_t argCount);
    static void FnDeg(TInterpreter& in, int32_t argCount);
    static void FnRad(TInterpreter& in, int32_t argCount);
    static void FnSqrt(TInterpreter& in, int32_t argCount);
    static void FnNRoot(TInterpreter& in, int32_t argCount);
    static void FnLog(TInterpreter& in, int32_t argCount);
    static void FnLn(TInterpreter& in, int32_t argCount);
    static void FnAbs(TInterpreter& in, int32_t argCount);

    // b to the power e: 1 for e = 0; 0 for b = 0 and e > 0; repeated
    // squaring for a whole e up to 2147483647 in magnitude (reciprocal for
    // negative e); otherwise exp(e * ln b), not-a-number for negative b.
    static double Power(double b, double e);

private:
    // Storage for a stack too deep to live inside the object.
    double* Allocate(int32_t capacity);

    const TTerminal* Terminal;
    // Left uninitialised: only slots below the stack's count are ever read.
    double Local[InlineCapacity];
    std::unique_ptr<double[]> Spill;
    TUPNStack Values;
    double Value = 0.0;

    static std::atomic<TSheetHook*> SheetHook;
};
