#pragma once

// The property panel: listings of property rows, one per kind of object,
// built once at start-up and shared by every object of the kind. Showing a
// listing for an object makes that object the panel's current object; every
// row reads from it and writes to it through its accessors. A listing may
// own sub-listings, pages that cover it and are left with a shared back
// button.
//
// Building a listing: a kind's builder runs at start-up and again after each
// language change, handed the panel it builds on. The first time it creates
// the listing (TEEListing::Create or the panel's StartListing) and its rows;
// afterwards it calls BeginRebuild and the same row constructors, which then
// re-use the existing rows in order and only take the new texts. So a builder must create the same
// sequence of row kinds every time it runs, and sub-listings after all rows of the main listing.
//
// Everything here runs on the user-interface thread.

#include "uikit/uFramePanel.h"
#include "uikit/uRibbonButton.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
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

// The property panel of a main window: its listings, the object they show
// and the rebuild cursor the row kinds' Create use. The main window owns the
// one panel of the program and hands it to the listing builders, edit mode
// and whoever else shows or closes it.
class TPropertyEditor
{
public:
    TPropertyEditor();
    ~TPropertyEditor();
    TPropertyEditor(const TPropertyEditor&) = delete;
    TPropertyEditor& operator=(const TPropertyEditor&) = delete;

    using TCursor = TEECursor;

    QPointer<TPropertyForm> PropertyForm;
    // The main window's panel that holds PropertyForm; shown and placed here.
    QPointer<QWidget> PanelProperties;
    // Every main listing in creation order. Sub-listings belong to their owner.
    std::vector<std::unique_ptr<TEEListing>> ListingRegistry;
    QPointer<TEEBox> BlankBox;
    TEEListing* ShownListing = nullptr;
    // The main listing of each instrument kind, by the kind's class tag.
    std::map<std::string, TEEListing*> KindListings;
    QPointer<QObject> CurrentObject;
    // The entry number of the row being shown or edited, for the accessors
    // of numbered families (a sub-listing's rows share their owner's number).
    int CurrentIndex = 0;
    TEESubListing* ShownSubListing = nullptr;
    TEEListing* BuildListing = nullptr;
    int NextTop = 0;
    bool Rebuilding = false;
    TCursor RebuildCursor;
    TCursor SavedCursor;
    QPointer<TFramePanel> BottomBar;
    QPointer<TRibbonButton> BackButton;
    // Where ShowListing put the panel: at the left edge or at the right one.
    bool PanelAtLeft = false;

    // The main window's own resize handling of the panel, run after placing it.
    std::function<void()> OnPanelPropertiesResize;
    // Runs a dialog modally; true when the user confirmed. Tests replace it.
    std::function<bool(QDialog&)> RunDialog;
    // Shows a message box for errors in the program's own wiring.
    std::function<void(const QString&)> ShowMessage;

    // Start-up, after PropertyForm exists and before any listing is built.
    // Also discards all listings of an earlier set-up.
    void InitPanel();
    void ShowListing(TEEListing* listing, QObject* object);
    void ClosePanel();
    void RefreshValues();
    void Relayout();
    void ShowBlank(bool visible);
    void LanguageChanged();

    void BeginRebuild(TEEListing* listing);
    // Starts building the main listing of the instrument kind `kind`: a
    // listing the panel still holds is rebuilt in place (language change),
    // otherwise a new one is made. The listing being built, or null when
    // there is no form to build on. InitPanel forgets every kind's listing.
    TEEListing* StartListing(const std::string& kind);
    // The kind's main listing, or null while none is built.
    TEEListing* KindListing(const std::string& kind) const;
    TEEEintrag* NextRow();
    void PushCursor(TEEListing* listing);
    void PopCursor();
    void StackRows(TEEListing* listing);
    void HideSubListings();
    void ApplyIndex(const TEEEintrag* row);

    // The back button's click.
    void Back();
    // Keeps PanelProperties at the edge chosen by ShowListing; the main window
    // calls it from its resize handling (the form does when its host resizes).
    void AnchorPanel();
    // Lays the boxes and the bottom bar out over the form's client area.
    void AlignBoxes();

    bool Confirm(QDialog& dialog);
    void Message(const QString& text);
    // The widget that shows and hides with the panel.
    QWidget* PanelWidget() const;
    bool PanelShown() const;
    // The size the boxes fill: the form's, or its designed size without one.
    QSize FormSize() const;

private:
    // Ends an edit that a field of the shown listing still holds, so that its
    // value reaches the object it was typed for.
    void CommitPendingEdit();
};

class TEEListing
{
public:
    // A new main listing of `editor`; it joins the editor's ListingRegistry
    // and takes the new rows.
    static TEEListing* Create(TPropertyEditor& editor);

    virtual ~TEEListing();
    TEEListing(const TEEListing&) = delete;
    TEEListing& operator=(const TEEListing&) = delete;

    // The panel the listing lives on.
    TPropertyEditor& Editor() const { return *FEditor; }

    std::vector<TEEEintrag*> Rows;
    QPointer<TEEBox> Box;
    std::vector<std::unique_ptr<TEESubListing>> SubListings;

protected:
    explicit TEEListing(TPropertyEditor& editor);

private:
    TPropertyEditor* FEditor;
};

class TEESubListing : public TEEListing
{
public:
    // A sub-listing of `owner` on `editor`; the back button returns to
    // `back`, the owner itself or another sub-listing of it. The new rows
    // join it.
    static TEESubListing* Create(TPropertyEditor& editor, TEEListing* owner, TEEListing* back);

    TEEListing* OwnerListing = nullptr;
    TEEListing* BackListing = nullptr;

    void Show();

private:
    explicit TEESubListing(TPropertyEditor& editor) : TEEListing(editor) {}
};
