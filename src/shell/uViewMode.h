#pragma once

// Full window and full screen: the main window gives its whole client area to
// the work area. In full window the ribbon goes and the frame stays; in full
// screen the frame goes as well and the window covers its monitor. A small
// bar of icon buttons at the top right corner then offers connect, disconnect
// and the way back (and, in full screen, closing the program); Esc is the way
// back too, as in other programs that fill the screen.
//
// User-interface thread only.

#include <QObject>
#include <QRect>

class QShortcut;
class QWidget;
class TIconButton;
class TMainForm;

class TViewMode : public QObject
{
    Q_OBJECT

public:
    enum TMode
    {
        Normal = 0,
        FullWindowMode = 1,
        FullScreenMode = 2
    };

    static constexpr int BarHeight = 29;
    static constexpr int FullWindowBarWidth = 90;
    static constexpr int FullScreenBarWidth = 119;
    // Where the alive mark stands inside a bar.
    static constexpr int AliveLeft = 22;
    static constexpr int AliveTop = 2;
    // Where it stands in the ribbon: this far left of its right edge.
    static constexpr int AliveRibbonRight = 36;
    static constexpr int AliveRibbonTop = 6;

    explicit TViewMode(TMainForm& form);
    ~TViewMode() override;

    int ViewMode() const { return FMode; }

    // Each does nothing unless the mode allows it: entering only from
    // normal, stopping only from a mode.
    void FullWindow();
    void StopFullWindow();
    void FullScreen();
    void StopFullScreen();

    // The bars are made when a mode is first entered.
    QWidget* FullWindowMenu = nullptr;
    QWidget* FullScreenMenu = nullptr;
    TIconButton* ButtonFWConnect = nullptr;
    TIconButton* ButtonFWDisconnect = nullptr;
    TIconButton* ButtonStopFullWindow = nullptr;
    TIconButton* ButtonFSConnect = nullptr;
    TIconButton* ButtonFSDisconnect = nullptr;
    TIconButton* ButtonStopFullScreen = nullptr;
    TIconButton* ButtonFSClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateBars();
    QWidget* CreateBar(int width, int separatorTop, int separatorHeight);
    TIconButton* AddButton(QWidget* bar, int left, const char* icon);
    void HideRibbon();
    void ShowRibbon();
    void ToggleFrame();
    void ShowBar(QWidget* bar);
    void PlaceBars();
    void MoveAliveMark(QWidget* into, int left, int top);
    void ConnectClicked();
    void DisconnectClicked();
    void EscapePressed();

    TMainForm& Form;
    int FMode = Normal;
    bool Framed = true;
    Qt::WindowStates SavedState;
    QRect SavedBounds;
    QShortcut* Escape = nullptr;
};
