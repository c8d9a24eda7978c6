#pragma once

// The send indicator: a short coloured bar that runs along the top edge of a
// control to show what became of a frame. It removes itself after six steps;
// several may run on one control at once.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class TAnim : public QObject
{
    Q_OBJECT

public:
    enum TKind
    {
        Sent = 1,
        NotSent = 2,
        Rejected = 3
    };

    static constexpr int BarWidth = 40;
    static constexpr int Interval = 25; // ms per step
    static constexpr int Steps = 6;

    // Starts an indicator of `kind` on `control`, which owns it. `width` is the
    // control's width as the caller lays it out. An unknown kind shows nothing
    // and gives nullptr.
    static TAnim* Show(QWidget* control, int width, int barHeight, int kind);

    QWidget* Bar() const { return FBar; }
    int TicksDone() const { return FTicks; }
    const QTimer& Timer() const { return FTimer; }

    // One step of the movement; the timer calls it, and tests may too.
    void Tick();

private:
    TAnim(QWidget* control, int width, int barHeight, int kind);

    QTimer FTimer;
    QPointer<QWidget> FBar; // the control may delete its children before us
    int FTicks = 0;
};
