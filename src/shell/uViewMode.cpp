#include "uViewMode.h"

#include "protocol/uTerminal.h"
#include "uMain.h"
#include "uStatusMark.h"
#include "uikit/IconButton.h"
#include "uikit/uColors.h"
#include "uikit/uPicture.h"

#include <QEvent>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

namespace {

constexpr TColor SeparatorColor = 0x00ACACAC;
constexpr int ButtonSize = 29;
constexpr int ButtonStep = 30;

} // namespace

TViewMode::TViewMode(TMainForm& form) : QObject(&form), Form(form)
{
    Escape = new QShortcut(QKeySequence(Qt::Key_Escape), &Form);
    Escape->setContext(Qt::WindowShortcut);
    // Only while a mode is on: in the normal view Esc stays with the widgets.
    Escape->setEnabled(false);
    connect(Escape, &QShortcut::activated, this, &TViewMode::EscapePressed);
    Form.installEventFilter(this);
}

TViewMode::~TViewMode()
{
    Form.removeEventFilter(this);
}

void TViewMode::CreateBars()
{
    if (FullWindowMenu)
        return;
    FullWindowMenu = CreateBar(FullWindowBarWidth, 2, 26);
    ButtonFWConnect = AddButton(FullWindowMenu, 0, "connect");
    ButtonFWDisconnect = AddButton(FullWindowMenu, 1, "disconnect");
    ButtonStopFullWindow = AddButton(FullWindowMenu, 2, "normal_view");
    connect(ButtonStopFullWindow, &TIconButton::clicked, this, &TViewMode::StopFullWindow);

    FullScreenMenu = CreateBar(FullScreenBarWidth, 1, 27);
    ButtonFSConnect = AddButton(FullScreenMenu, 0, "connect");
    ButtonFSDisconnect = AddButton(FullScreenMenu, 1, "disconnect");
    ButtonStopFullScreen = AddButton(FullScreenMenu, 2, "normal_view");
    ButtonFSClose = AddButton(FullScreenMenu, 3, "close");
    connect(ButtonStopFullScreen, &TIconButton::clicked, this, &TViewMode::StopFullScreen);
    connect(ButtonFSClose, &TIconButton::clicked, &Form, &QWidget::close);

    for (TIconButton* b : {ButtonFWConnect, ButtonFSConnect})
        connect(b, &TIconButton::clicked, this, &TViewMode::ConnectClicked);
    for (TIconButton* b : {ButtonFWDisconnect, ButtonFSDisconnect})
        connect(b, &TIconButton::clicked, this, &TViewMode::DisconnectClicked);
    PlaceBars();
}

QWidget* TViewMode::CreateBar(int width, int separatorTop, int separatorHeight)
{
    auto* bar = new QWidget(&Form);
    // The bar lies over the sheet, so it paints its own background.
    bar->setAutoFillBackground(true);
    bar->resize(width, BarHeight);
    bar->hide();
    for (int left = ButtonSize; left < width; left += ButtonStep) {
        auto* line = new QWidget(bar);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, ToQColor(SeparatorColor));
        line->setPalette(palette);
        line->setGeometry(left, separatorTop, 1, separatorHeight);
    }
    return bar;
}

TIconButton* TViewMode::AddButton(QWidget* bar, int index, const char* icon)
{
    auto* b = new TIconButton(bar);
    b->setGeometry(index * ButtonStep, 0, ButtonSize, ButtonSize);
    b->SetPicture(IconRaster(QString::fromLatin1(icon), ButtonSize - 2));
    return b;
}

// ---------------------------------------------------------------------------
// Switches

void TViewMode::FullWindow()
{
    if (FMode != Normal)
        return;
    CreateBars();
    FMode = FullWindowMode;
    HideRibbon();
    ShowBar(FullWindowMenu);
    MoveAliveMark(FullWindowMenu, AliveLeft, AliveTop);
}

void TViewMode::StopFullWindow()
{
    // Only from full window: leaving full screen this way would keep the
    // window without its frame.
    if (FMode != FullWindowMode)
        return;
    FMode = Normal;
    ShowRibbon();
    FullWindowMenu->hide();
    MoveAliveMark(Form.PanelRibbon, Form.PanelRibbon->width() - AliveRibbonRight, AliveRibbonTop);
}

void TViewMode::FullScreen()
{
    if (FMode != Normal)
        return;
    CreateBars();
    FMode = FullScreenMode;
    HideRibbon();
    ToggleFrame();
    ShowBar(FullScreenMenu);
    MoveAliveMark(FullScreenMenu, AliveLeft, AliveTop);
}

void TViewMode::StopFullScreen()
{
    if (FMode != FullScreenMode)
        return;
    FMode = Normal;
    // The frame comes back before the ribbon, so the ribbon is laid out at
    // the restored size.
    ToggleFrame();
    ShowRibbon();
    FullScreenMenu->hide();
    MoveAliveMark(Form.PanelRibbon, Form.PanelRibbon->width() - AliveRibbonRight, AliveRibbonTop);
}

void TViewMode::HideRibbon()
{
    Form.PanelRibbon->hide();
    Form.LayoutPanels();
    Escape->setEnabled(true);
}

void TViewMode::ShowRibbon()
{
    Form.PanelRibbon->show();
    Form.LayoutPanels();
    Escape->setEnabled(false);
}

void TViewMode::ToggleFrame()
{
    if (Framed) {
        SavedState = Form.windowState();
        SavedBounds = Form.geometry();
        Framed = false;
        // The bounds of the monitor the window stands on come first, for a
        // desktop without a window manager, which would leave the window as
        // it was; then the platform takes the frame away (bounds set later
        // would end the full screen state).
        if (const QScreen* screen = Form.screen())
            Form.setGeometry(screen->geometry());
        Form.showFullScreen();
        return;
    }
    Framed = true;
    if (SavedState & Qt::WindowMaximized) {
        Form.showMaximized();
        return;
    }
    Form.showNormal();
    Form.setGeometry(SavedBounds);
}

void TViewMode::ShowBar(QWidget* bar)
{
    PlaceBars();
    bar->show();
    bar->raise();
}

void TViewMode::PlaceBars()
{
    if (!FullWindowMenu)
        return;
    FullWindowMenu->move(Form.width() - FullWindowBarWidth, 0);
    FullScreenMenu->move(Form.width() - FullScreenBarWidth, 0);
}

void TViewMode::MoveAliveMark(QWidget* into, int left, int top)
{
    // A new parent hides a widget; the mark keeps whether the connection
    // shows it.
    QWidget* mark = Form.AliveMark;
    const bool shown = !mark->isHidden();
    mark->setParent(into);
    mark->move(left, top);
    mark->setVisible(shown);
    mark->raise();
}

// ---------------------------------------------------------------------------
// Bar buttons

void TViewMode::ConnectClicked()
{
    // The run view first, with its binding pass, so the instruments take
    // part in the connection.
    if (Form.ActivePage() != PageRun)
        Form.ShowPage(PageRun);
    Form.Terminal().Connect();
}

void TViewMode::DisconnectClicked()
{
    Form.Terminal().Disconnect();
}

void TViewMode::EscapePressed()
{
    if (FMode == FullScreenMode)
        StopFullScreen();
    else
        StopFullWindow();
}

bool TViewMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &Form && event->type() == QEvent::Resize)
        PlaceBars();
    return QObject::eventFilter(watched, event);
}
