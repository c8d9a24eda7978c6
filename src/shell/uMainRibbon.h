#pragma once

// How the main window's ribbon pages are put together: each page is a row of
// groups, each group a row of columns of controls under a caption. The
// layout is computed from the captions, so it follows the language.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QWidget>

#include <array>
#include <vector>

class TSimulationRow;

struct TRibbonGroup
{
    QLabel* Caption = nullptr;
    // An empty group holds the page's help box, which takes the rest of the row.
    std::vector<std::vector<QWidget*>> Columns;
};

struct TRibbonPageLayout
{
    QWidget* Page = nullptr;
    std::vector<TRibbonGroup> Groups;
    std::vector<QWidget*> Separators; // one after each group
    QPlainTextEdit* Help = nullptr;
};

// One item of an add menu and the instrument kind (its set name) it creates.
struct TAddMenuItem
{
    QAction* Action = nullptr;
    const char* SetName = nullptr;
    const char* Id = nullptr;
    const char* German = nullptr;
    const char* English = nullptr;
};

struct TRibbonLayout
{
    std::vector<TRibbonPageLayout> Pages;
    // The group captions in page order with the captions inside groups
    // ("Eingang", "Ausgang", "Terminalschnittstelle:").
    std::array<QLabel*, 24> Caption{};
    std::vector<TSimulationRow*> SimRows;
    std::vector<TAddMenuItem> AddItems;
    QMenu* MenuLang = nullptr;
    QAction* MenuAbout = nullptr;
};
