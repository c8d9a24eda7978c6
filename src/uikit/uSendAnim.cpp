#include "uSendAnim.h"

#include <QColor>
#include <QPalette>

#include <algorithm>

namespace {

QColor KindColor(int kind)
{
    switch (kind) {
    case TAnim::Sent:
        return QColor(0x00, 0x80, 0x00);
    case TAnim::NotSent:
        return QColor(0xFF, 0xFF, 0x00);
    default:
        return QColor(0xFF, 0x00, 0x00);
    }
}

} // namespace

TAnim* TAnim::Show(QWidget* control, int width, int barHeight, int kind)
{
    if (control == nullptr || kind < Sent || kind > Rejected)
        return nullptr;
    return new TAnim(control, width, barHeight, kind); // owned by the control
}

TAnim::TAnim(QWidget* control, int width, int barHeight, int kind) : QObject(control)
{
    // The bar is a child of the control, not of the indicator, so that it sits
    // on the control; the indicator deletes it when done.
    FBar = new QWidget(control);
    FBar->setAutoFillBackground(true);
    QPalette palette = FBar->palette();
    palette.setColor(QPalette::Window, KindColor(kind));
    FBar->setPalette(palette);
    FBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // 80 pixels from the right edge; on a control narrower than that (a
    // vertical slider) from its left edge, so that the bar is seen at once.
    FBar->setGeometry(std::max(width - 80, 0), 0, BarWidth, barHeight);
    FBar->raise();
    FBar->show();

    FTimer.setInterval(Interval);
    connect(&FTimer, &QTimer::timeout, this, &TAnim::Tick);
    FTimer.start();
}

void TAnim::Tick()
{
    if (FTicks >= Steps)
        return;
    ++FTicks;
    if (FBar)
        FBar->move(FBar->x() + BarWidth / 3, FBar->y());
    if (FTicks == Steps) {
        FTimer.stop();
        if (FBar)
            FBar->deleteLater();
        deleteLater();
    }
}
