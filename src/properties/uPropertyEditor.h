#pragma once

// The property panel: listings of property rows, one per kind of object,
// built once at start-up and shared by every object of the kind. Showing a
// listing for an object makes that object the panel's current object; every
// row reads from it and writes to it through its accessors. A listing may
// own sub-listings, pages that cover it and are left with a shared back
// button.
//
// Building a listing: a kind's builder runs at start-up and again after each
// language change. The first time it creates the listing (TEEListing::Create)
// and its rows; afterwards it calls BeginRebuild and the same row
// constructors, which then re-use the existing rows in order and only take
// the new texts. So a builder must create the same sequence of row kinds
// every time it runs, and sub-listings after all rows of the main listing.
//
// Everything here runs on the user-interface thread.

#include "uikit/uFramePanel.h"
#include "uikit/uRibbonButton.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QObject;
class TEEEintrag;
class TEEListing;
class TEESubListing;
class TPropertyForm;

// The scroll box of a listing; rows sit on its content widget at fixed places.
class TEEBox : public QScrollArea
{
    Q_OBJECT

public:
    explicit TEEBox(QWidget* parent);
    QWidget* Content() const { return FContent; }
    // Makes the content tall enough for rows down to `height`.
    void FitContent(int height);

private:
    QWidget* FContent;
};

// A place in a listing's rows: where a rebuild takes the next row from.
struct TEECursor
{
    TEEListing* Listing = nullptr;
    int Position = 0;
};

// The panel's state and operations; listings derive from it.
class TPropertyEditor
{
public:
    virtual ~TPropertyEditor();

    using TCursor = TEECursor;

    static inline TPropertyForm* PropertyForm = nullptr;
    // The main window's panel that holds PropertyForm; shown and placed here.
    static inline QPointer<QWidget> PanelProperties;
    // Every main listing in creation order. Sub-listings belong to their owner.
    static inline std::vector<std::unique_ptr<TEEListing>> ListingRegistry;
    static inline QPointer<TEEBox> BlankBox;
    static inline TEEListing* ShownListing = nullptr;
    static inline std::vector<TEEListing**> ListingSlots;
    static inline QPointer<QObject> CurrentObject;
    static inline TEESubListing* ShownSubListing = nullptr;
    static inline TEEListing* BuildListing = nullptr;
    static inline int NextTop = 0;
    static inline bool Rebuilding = false;
    static inline TCursor RebuildCursor;
    static inline TCursor SavedCursor;
    static inline QPointer<TFramePanel> BottomBar;
    static inline QPointer<TRibbonButton> BackButton;
    // Where ShowListing put the panel: at the left edge or at the right one.
    static inline bool PanelAtLeft = false;

    // The main window's own resize handling of the panel, run after placing it.
    static inline std::function<void()> OnPanelPropertiesResize;
    // Runs a dialog modally; true when the user confirmed. Tests replace it.
    static inline std::function<bool(QDialog&)> RunDialog;
    // Shows a message box for errors in the program's own wiring.
    static inline std::function<void(const QString&)> ShowMessage;

    // Start-up, after PropertyForm exists and before any listing is built.
    // Also discards all listings of an earlier set-up.
    static void InitPanel();
    static void ShowListing(TEEListing* listing, QObject* object);
    static void ClosePanel();
    static void RefreshValues();
    static void Relayout();
    static void ShowBlank(bool visible);
    static void LanguageChanged();

    static void BeginRebuild(TEEListing* listing);
    // Starts building the main listing an instrument kind keeps in `slot`: a
    // listing the panel still holds is rebuilt in place (language change),
    // otherwise a new one is made. False when there is no panel to build on.
    // InitPanel empties every slot it has seen, so a slot never points at a
    // listing of an earlier panel; a slot must therefore live as long as the
    // program (a kind's static).
    static bool StartListing(TEEListing*& slot);
    static TEEEintrag* NextRow();
    static void PushCursor(TEEListing* listing);
    static void PopCursor();
    static void StackRows(TEEListing* listing);
    static void HideSubListings();
    static void ApplyIndex(const TEEEintrag* row);

    // The back button's click.
    static void Back();
    // Keeps PanelProperties at the edge chosen by ShowListing; the main window
    // calls it from its resize handling (the form does when its host resizes).
    static void AnchorPanel();
    // Lays the boxes and the bottom bar out over the form's client area.
    static void AlignBoxes();

    static bool Confirm(QDialog& dialog);
    static void Message(const QString& text);
    // The widget that shows and hides with the panel.
    static QWidget* PanelWidget();
    static bool PanelShown();

protected:
    // Ends an edit that a field of the shown listing still holds, so that its
    // value reaches the object it was typed for.
    static void CommitPendingEdit();
};

class TEEListing : public TPropertyEditor
{
public:
    // A new main listing; it joins ListingRegistry and takes the new rows.
    static TEEListing* Create();

    virtual ~TEEListing();
    TEEListing(const TEEListing&) = delete;
    TEEListing& operator=(const TEEListing&) = delete;

    std::vector<TEEEintrag*> Rows;
    QPointer<TEEBox> Box;
    std::vector<std::unique_ptr<TEESubListing>> SubListings;

protected:
    TEEListing();
};

class TEESubListing : public TEEListing
{
public:
    // A sub-listing of `owner`; the back button returns to `back`, the owner
    // itself or another sub-listing of it. The new rows join it.
    static TEESubListing* Create(TEEListing* owner, TEEListing* back);

    TEEListing* OwnerListing = nullptr;
    TEEListing* BackListing = nullptr;

    void Show();

private:
    TEESubListing() = default;
};
