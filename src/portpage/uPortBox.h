#pragma once

// The boxes of the interface page: one panel per port, stacked on the left of
// the page. A box shows what kind of port it is, a one-line description, the
// channel filter and, after a connect attempt, a green or red status strip;
// while connected, a port that waits for its device shows a yellow strip and
// "waiting for device".
//
// The box family keeps class-level state: every box in creation order (which
// is the order of the port list), the marked box (highlighted by a click) and
// the selected box (whose port the settings controls edit). A box leaves all
// three when it is destroyed, so none of them ever points to a dead box.

#include "uikit/uColors.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;
class TPXPort;
class TComPort;
class TUDPPort;

// The strip along the right edge of a box: filled and outlined in the colour
// of the port's last connect attempt.
class TPortStatusStrip : public QWidget
{
    Q_OBJECT

public:
    explicit TPortStatusStrip(QWidget* owner);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FColor = 0;
};

class TPortBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr int KindCom = 1;
    static constexpr int KindUDP = 2;
    static constexpr int BoxHeight = 55;
    static constexpr int StatusWidth = 6;
    static constexpr TColor NormalColor = RGBToColor(0xDE, 0xDE, 0xDE);
    static constexpr TColor MarkedColor = RGBToColor(0xC4, 0xDE, 0xE1);

    ~TPortBox() override;

    // A box of the port's kind (serial or UDP), filled from the port and
    // appended to the box list.
    static TPortBox* CreateFor(TPXPort& port, QWidget* owner);

    int Kind() const { return FKind; }
    // Null once the port has let go of its box (the box is then on its way out).
    TPXPort* Port() const { return FPort; }
    // Lets go of the port and leaves the box list, the mark and the
    // selection; the box is then only waiting for its deletion.
    void Withdraw();

    // Rewrites description and filter text from the port.
    virtual void Refresh();
    // Rewrites the title in the current language.
    virtual void LangUpdate();

    // The status strip follows the port's mark; a settings change hides it
    // until the next connect attempt.
    void ShowPortStatus();
    void HideStatus();
    bool StatusVisible() const;

    void SetMarkedLook(bool marked);
    TColor Color() const { return FColor; }

    QLabel* Icon = nullptr;
    QLabel* Title = nullptr;
    QLabel* Description = nullptr;
    QLabel* FilterText = nullptr;
    QLabel* WaitText = nullptr; // shown while the port waits for its device
    TPortStatusStrip* StatusMark = nullptr;

    // --- Class level ---
    static const QList<TPortBox*>& Boxes();
    static TPortBox* BoxOf(const TPXPort* port);
    static TPortBox* Marked();
    static TPortBox* Selected();
    static void SetMarked(TPortBox* box);
    static void SetSelected(TPortBox* box);
    // Puts the boxes in the order of the port list; boxes without a port in
    // the list go to the end.
    static void SortByPortList();

    // The small kind picture of the box, 44 x 12 pixels.
    static QImage KindPicture(int kind);

signals:
    // A click on the box or any of its parts.
    void clicked(TPortBox* box);
    // The Delete key on the box.
    void deleteRequested(TPortBox* box);

protected:
    TPortBox(TPXPort& port, int kind, QWidget* owner);
    virtual QString DescriptionText() const = 0;
    virtual QString TitleText() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // At the right end of the description line, before the status strip.
    void PlaceWaitText();

    TPXPort* FPort;
    const int FKind;
    TColor FColor = NormalColor;
};

// The box of a serial port: "COM5 | 115200 |".
class TPBCom : public TPortBox
{
    Q_OBJECT

public:
    TPBCom(TComPort& port, QWidget* owner);

protected:
    QString DescriptionText() const override;
    QString TitleText() const override;
};

// The box of a UDP port: "127.0.0.1 /15005 | 127.0.0.2 /15005 |".
class TPBUDP : public TPortBox
{
    Q_OBJECT

public:
    TPBUDP(TUDPPort& port, QWidget* owner);

protected:
    QString DescriptionText() const override;
    QString TitleText() const override;
};
