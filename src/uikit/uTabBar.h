#pragma once

// The page tabs of the ribbon: a bar of equally styled tabs of which exactly
// one is active. The active tab is drawn larger so that it merges with the
// page below it.

#include "uColors.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class TTabBar;

class TTabElement : public QWidget
{
    Q_OBJECT

public:
    explicit TTabElement(TTabBar* bar);

    int Index = 0;
    bool Active = false;
    QString Caption;
    QImage ImgNormal;
    QImage ImgActive;

    // Draws both looks of the tab for a normal size of w × h.
    void PreRender(int w, int h);

    // Set by the bar's Arrange; called for every mouse button pressed on the tab.
    std::function<void(TTabElement*)> OnPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class TTabBar : public QWidget
{
    Q_OBJECT

public:
    TTabBar(QWidget* owner, int tabCount);

    std::vector<TTabElement*> Tabs; // children of the bar
    std::vector<int> TabWidths;     // set by the owner before Arrange
    QStringList TabCaptions;        // set by the owner before Arrange
    std::vector<int> TabPositions;  // left edges, computed by Arrange
    std::function<void(TTabBar*)> OnChange;
    QImage Background;

    int ActiveTab() const { return FActiveTab; }
    int TabCount() const { return FTabCount; }
    TColor Color() const { return FColor; }
    void SetColor(TColor color);

    // Lays the tabs out from TabWidths and TabCaptions and renders them anew;
    // the owner calls it after changing either (start-up, language switch).
    void Arrange();
    void SetActiveTab(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawBackground();
    QRect NormalBounds(int i) const;
    QRect ActiveBounds(int i) const;
    void MakeActive(int index);

    const int FTabCount;
    int FActiveTab = 0;
    TColor FColor = clBtnFace;
};
