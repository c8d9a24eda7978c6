/*
 * Keeps the property panel's listings, each a scroll box of rows, and the panel state that the
 * rows read and write. ShowListing is the entry point: it ends any pending edit and places the
 * panel by the object's position. It then hides the previous listing and any sub-listing, and
 * loads every row from the object. TEEListing::Create, TEESubListing::Create and StartListing make
 * a listing the build target by setting BuildListing and resetting NextTop. On a rebuild,
 * BeginRebuild and NextRow hand back the existing rows in order. Sub-listings cover the main box
 * above a shared bottom bar whose back button calls Back. AlignBoxes resizes every box to the
 * form.
 */
#include "uPropertyEditor.h"

#include "uPropertyForm.h"
#include "uPropertyRows.h"

#include "persistence/uFileLoader.h"
#include "uikit/uLangStrings.h"
#include "uikit/uPicture.h"

#include <QDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>

#include <algorithm>

namespace {

// The panel's trace; silent unless switched on with QT_LOGGING_RULES.
Q_LOGGING_CATEGORY(lcPanel, "plexato.properties", QtWarningMsg)

constexpr TColor BoxColor = 0xF0F0F0;
// Sub-boxes are the form height minus 39 and the bar sits 40 above the form bottom. With a
// 600-pixel form, a sub-box spans y 0 to 560 and the bar starts at y 560.
constexpr TColor BottomBarColor = 0xE4E4E4;
// The width the panel takes at the right edge; ShowListing also uses it to test whether an object
// would be covered.
constexpr int PanelWidth = 400;
constexpr int BottomBarHeight = 40;
constexpr int SubBoxShortfall = 39; // the bottom bar overlaps the box by one pixel

// Looked up on each call, so LanguageChanged can give the back button the current language's
// caption.
QString BackCaption()
{
    return PXText("upropertyeditor.seeback", "Zurück", "Back");
}

} // namespace

// ---------------------------------------------------------------------------

TEEBox::TEEBox(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not reachable with Tab, but the panel hands it the focus to end an edit.
    setFocusPolicy(Qt::ClickFocus);
    // Both the viewport and the content widget fill their background, so the whole box shows
    // BoxColor, including below the last row.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(BoxColor));
    setPalette(pal);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    FContent = new QWidget;
    FContent->setAutoFillBackground(true);
    // The content starts with no height; StackRows grows it through FitContent once the rows are
    // placed.
    FContent->resize(380, 0);
    setWidget(FContent);
    // Boxes start hidden; ShowListing or TEESubListing::Show reveals the one in use.
    hide();
}

void TEEBox::FitContent(int height)
{
    // A negative height is clamped to zero, so an empty or fully hidden listing leaves an empty
    // content widget.
    FContent->resize(FContent->width(), std::max(height, 0));
}

// ---------------------------------------------------------------------------

TPropertyEditor::TPropertyEditor() = default;

TPropertyEditor::~TPropertyEditor()
{
    // The form may outlive its panel; it must not reach back into it then.
    if (PropertyForm)
        PropertyForm->Detach(this);
}

QSize TPropertyEditor::FormSize() const
{
    return PropertyForm ? PropertyForm->size()
                        : QSize(TPropertyForm::DesignWidth, TPropertyForm::DesignHeight);
}

void TPropertyEditor::InitPanel()
{
    ShownListing = nullptr;
    ShownSubListing = nullptr;
    BuildListing = nullptr;
    CurrentObject = nullptr;
    // Clearing the registry destroys every main listing and, through their destructors, their
    // sub-listings and boxes. KindListings only points into the registry, so it must be cleared
    // with it.
    ListingRegistry.clear();
    KindListings.clear();
    NextTop = 0;
    Rebuilding = false;
    RebuildCursor = {};
    SavedCursor = {};
    // Deleting through the guarded pointers is harmless when a widget is already gone, because
    // QPointer then yields null.
    delete BackButton.data();
    delete BottomBar.data();
    delete BlankBox.data();
    // The blank box covers the whole form and stays hidden until ShowBlank(true).
    BlankBox = new TEEBox(PropertyForm);
    BlankBox->setGeometry(QRect(QPoint(0, 0), FormSize()));
    ShowBlank(false);
}

QWidget* TPropertyEditor::PanelWidget() const
{
    // Without a separate panel widget, the form itself is what shows and hides.
    return PanelProperties ? PanelProperties.data() : static_cast<QWidget*>(PropertyForm.data());
}

bool TPropertyEditor::PanelShown() const
{
    QWidget* panel = PanelWidget();
    // isHidden reflects only an explicit hide, so the panel counts as shown even while an ancestor
    // is hidden.
    return panel && !panel->isHidden();
}

void TPropertyEditor::AnchorPanel()
{
    QWidget* panel = PanelProperties;
    if (!panel)
        return;
    QWidget* host = panel->parentWidget();
    const int clientWidth = host ? host->width() : panel->width();
    // Only x changes; the panel keeps its vertical place. With a host 1200 wide, a right-edge
    // panel sits at x 800.
    panel->move(PanelAtLeft ? 0 : clientWidth - PanelWidth, panel->y());
}

void TPropertyEditor::ShowListing(TEEListing* listing, QObject* object)
{
    // A field may still hold text typed for the previous object; it must go
    // there before the rows turn to the new one.
    if (PanelShown())
        CommitPendingEdit();

    if (QWidget* panel = PanelProperties) {
        QWidget* host = panel->parentWidget();
        // Without a host the client width is 0, so the left-edge test below cannot succeed and the
        // panel stays right.
        const int clientWidth = host ? host->width() : 0;
        int left = 0;
        int width = 0;
        // Objects without a place on a sheet (a sheet background) leave the
        // panel at the right edge.
        if (auto* w = qobject_cast<QWidget*>(object)) {
            left = w->x();
            width = w->width();
        }
        // The panel moves left only when the object lies right of the panel width and reaches
        // under a right-edge panel. With client 1200 and an object at 900 of width 100, 900 > 400
        // and 1000 > 800 hold, so the panel goes left. An object at 300 keeps it right.
        PanelAtLeft = left > PanelWidth && left + width > clientWidth - PanelWidth;
        AnchorPanel();
        if (OnPanelPropertiesResize)
            OnPanelPropertiesResize();
    }
    if (QWidget* panel = PanelWidget()) {
        panel->show();
        panel->raise();
    }
    CurrentObject = object;
    // HideSubListings runs here while ShownListing is still the old listing, so the old listing's
    // sub-boxes are hidden.
    if (listing != ShownListing) {
        if (ShownListing && ShownListing->Box)
            ShownListing->Box->hide();
        HideSubListings();
    }
    ShownListing = listing;
    // This second call works on the new listing, so even re-showing the same listing returns it to
    // its main page.
    HideSubListings();
    // The panel is already shown and CurrentObject set when a missing listing is reported.
    if (!listing) {
        Message(
            QStringLiteral("EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?"));
        return;
    }
    for (TEEEintrag* row : listing->Rows)
        row->LoadValues(object);
    if (listing->Box) {
        listing->Box->show();
        listing->Box->raise();
    }
}

void TPropertyEditor::CommitPendingEdit()
{
    if (!PropertyForm || !ShownListing || !ShownListing->Box)
        return;
    // Only a line edit inside the form is considered; focus elsewhere in the window is left alone.
    QWidget* focused = PropertyForm->window()->focusWidget();
    auto* edit = qobject_cast<QLineEdit*>(focused);
    if (edit && !PropertyForm->isAncestorOf(edit))
        edit = nullptr;
    // Only a field with the application's focus learns that it lost it; in a
    // window that is not active the edit is finished by hand.
    const bool getsFocusOut = edit && edit->hasFocus();
    const bool typedInto = edit && edit->isModified();
    // Moving the focus to the box takes it away from a focused field, which then finishes its own
    // edit.
    ShownListing->Box->setFocus(Qt::OtherFocusReason);
    // A field without application focus gets no focus-out, so its editingFinished is sent here.
    // Modified is cleared first so the same text is not sent twice.
    if (edit && !getsFocusOut && typedInto) {
        edit->setModified(false);
        emit edit->editingFinished();
    }
}

void TPropertyEditor::ClosePanel()
{
    // Closing a hidden panel is a no-op and commits nothing.
    if (!PanelShown())
        return;
    CommitPendingEdit();
    PanelWidget()->hide();
}

void TPropertyEditor::RefreshValues()
{
    // Only the main listing's rows are reloaded, from CurrentObject, which becomes null if that
    // object was destroyed.
    if (!PanelShown() || !ShownListing)
        return;
    for (TEEEintrag* row : ShownListing->Rows)
        row->LoadValues(CurrentObject);
}

void TPropertyEditor::Relayout()
{
    if (ShownListing)
        StackRows(ShownListing);
}

void TPropertyEditor::ShowBlank(bool visible)
{
    if (BlankBox)
        BlankBox->setVisible(visible);
}

void TPropertyEditor::LanguageChanged()
{
    if (BackButton)
        BackButton->SetCaption(BackCaption());
}

void TPropertyEditor::BeginRebuild(TEEListing* listing)
{
    // The cursor starts at the listing's first row; NextRow then returns its rows in their
    // original order.
    Rebuilding = true;
    RebuildCursor = {listing, 0};
}

TEEListing* TPropertyEditor::StartListing(const std::string& kind)
{
    if (!PropertyForm)
        return nullptr;
    // operator[] inserts a null entry for a new kind, and the assignment below fills it through
    // the reference.
    TEEListing*& listing = KindListings[kind];
    if (listing) {
        BeginRebuild(listing);
    } else {
        // A new listing is built from scratch, so the row constructors must not take rows from a
        // cursor.
        Rebuilding = false;
        listing = TEEListing::Create(*this);
    }
    return listing;
}

TEEListing* TPropertyEditor::KindListing(const std::string& kind) const
{
    const auto found = KindListings.find(kind);
    return found == KindListings.end() ? nullptr : found->second;
}

TEEEintrag* TPropertyEditor::NextRow()
{
    TCursor& c = RebuildCursor;
    // A null listing or an exhausted cursor yields null. With three rows, the fourth call finds
    // position 3 and returns null.
    if (!c.Listing || c.Position < 0 || c.Position >= int(c.Listing->Rows.size()))
        return nullptr;
    return c.Listing->Rows[size_t(c.Position++)];
}

void TPropertyEditor::PushCursor(TEEListing* listing)
{
    // Only one level is saved: a second PushCursor before PopCursor overwrites the first saved
    // place.
    SavedCursor = RebuildCursor;
    RebuildCursor = {listing, 0};
}

void TPropertyEditor::PopCursor()
{
    RebuildCursor = SavedCursor;
}

void TPropertyEditor::StackRows(TEEListing* listing)
{
    if (!listing)
        return;
    // Visible rows are stacked top to bottom; hidden ones take no space. Rows of heights 30,
    // hidden and 40 land at y 0 and 30, and the content becomes 70 high.
    int y = 0;
    for (TEEEintrag* row : listing->Rows) {
        if (row->isHidden())
            continue;
        row->move(0, y);
        y += row->height();
    }
    if (listing->Box)
        listing->Box->FitContent(y);
}

void TPropertyEditor::HideSubListings()
{
    if (ShownListing) {
        for (const auto& sub : ShownListing->SubListings) {
            if (sub->Box)
                sub->Box->hide();
        }
    }
    ShownSubListing = nullptr;
    if (BottomBar)
        BottomBar->hide();
}

void TPropertyEditor::ApplyIndex(const TEEEintrag* row)
{
    // Only rows marked Indexed change CurrentIndex; other rows leave the number from the last
    // indexed row in place.
    if (row && row->Indexed)
        CurrentIndex = row->RowIndex;
}

void TPropertyEditor::Back()
{
    // Without a shown sub-listing, the back button does nothing.
    TEESubListing* shown = ShownSubListing;
    if (!shown)
        return;
    if (shown->Box)
        shown->Box->hide();
    TEEListing* back = shown->BackListing;
    TEESubListing* backSub = nullptr;
    // A back target counts as a sub-listing only if the owner holds it. Otherwise it is the main
    // listing, already beneath, so the bar goes away.
    if (shown->OwnerListing) {
        for (const auto& sub : shown->OwnerListing->SubListings) {
            if (sub.get() == back)
                backSub = sub.get();
        }
    }
    if (!backSub) {
        if (BottomBar)
            BottomBar->hide();
        ShownSubListing = nullptr;
    } else {
        ShownSubListing = backSub;
    }
    // Only the main listing's rows are reloaded here; the back target's own rows are not.
    RefreshValues();
}

void TPropertyEditor::AlignBoxes()
{
    const QRect client(QPoint(0, 0), FormSize());
    if (BlankBox)
        BlankBox->setGeometry(client);
    for (const auto& listing : ListingRegistry) {
        if (listing->Box)
            listing->Box->setGeometry(client);
        for (const auto& sub : listing->SubListings) {
            if (sub->Box)
                sub->Box->setGeometry(0, 0, client.width(), client.height() - SubBoxShortfall);
        }
    }
    if (BottomBar)
        BottomBar->setGeometry(0, client.height() - BottomBarHeight, client.width(),
                               BottomBarHeight);
}

bool TPropertyEditor::Confirm(QDialog& dialog)
{
    // RunDialog, when set, replaces the modal exec, for instance to answer dialogs without a user.
    if (RunDialog)
        return RunDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void TPropertyEditor::Message(const QString& text)
{
    if (ShowMessage)
        ShowMessage(text);
    else
        QMessageBox::critical(PropertyForm, QStringLiteral("Plexato"), text);
}

// ---------------------------------------------------------------------------

TEEListing::TEEListing(TPropertyEditor& editor) : FEditor(&editor) {}

TEEListing::~TEEListing()
{
    // Sub-listings and their boxes are destroyed before the listing's own box.
    SubListings.clear();
    delete Box.data();
}

TEEListing* TEEListing::Create(TPropertyEditor& editor)
{
    // The unique_ptr owns the listing until the registry takes it, so it is not leaked if the box
    // cannot be made.
    std::unique_ptr<TEEListing> listing(new TEEListing(editor));
    TEEListing* raw = listing.get();
    raw->Box = new TEEBox(editor.PropertyForm);
    raw->Box->setGeometry(QRect(QPoint(0, 0), editor.FormSize()));
    editor.ListingRegistry.push_back(std::move(listing));
    editor.BuildListing = raw;
    editor.NextTop = 0;
    return raw;
}

TEESubListing* TEESubListing::Create(TPropertyEditor& editor, TEEListing* owner, TEEListing* back)
{
    std::unique_ptr<TEESubListing> sub(new TEESubListing(editor));
    TEESubListing* raw = sub.get();
    raw->OwnerListing = owner;
    raw->BackListing = back;
    const QSize form = editor.FormSize();
    raw->Box = new TEEBox(editor.PropertyForm);
    raw->Box->setGeometry(0, 0, form.width(), form.height() - SubBoxShortfall);
    if (owner)
        owner->SubListings.push_back(std::move(sub));
    else
        editor.ListingRegistry.push_back(std::move(sub)); // keeps it alive; never reached otherwise

    // One bottom bar and back button serve every sub-listing; they are built with the first
    // sub-listing.
    if (!editor.BottomBar) {
        editor.BottomBar = new TFramePanel(editor.PropertyForm);
        editor.BottomBar->SetColor(BottomBarColor);
        // The bar's top is the sub-box height minus one, matching the layout AlignBoxes gives it
        // later.
        editor.BottomBar->setGeometry(0, raw->Box->height() - 1, raw->Box->width(),
                                      BottomBarHeight);
        editor.BottomBar->hide();
        editor.BackButton = new TRibbonButton(editor.BottomBar);
        editor.BackButton->setGeometry(5, 5, 100, 30);
        editor.BackButton->SetCaption(BackCaption());
        editor.BackButton->SetPicture(EEArrowPicture(false));
        editor.BackButton->PicTop = 3;
        // The lambda holds the editor by reference, so the editor must outlive the button. Using
        // the button as context ends the connection when the button is deleted.
        QObject::connect(editor.BackButton, &TRibbonButton::clicked, editor.BackButton,
                         [&editor] { editor.Back(); });
    }
    // Rows created from now on go to this sub-listing, which is why sub-listings come after all
    // rows of their owner.
    editor.BuildListing = raw;
    editor.NextTop = 0;
    return raw;
}

void TEESubListing::Show()
{
    TPropertyEditor& editor = Editor();
    qCDebug(lcPanel).noquote() << "TEESubListing.Show:Index:" << editor.CurrentIndex;
    for (TEEEintrag* row : Rows)
        row->LoadValues(editor.CurrentObject);
    // Raising the box and then the bar puts both above the main listing's box, which stays shown
    // underneath.
    if (Box) {
        Box->show();
        Box->raise();
    }
    if (editor.BottomBar) {
        editor.BottomBar->show();
        editor.BottomBar->raise();
    }
    // Focusing the back button takes the focus out of any field of the main listing.
    if (editor.BackButton)
        editor.BackButton->setFocus(Qt::OtherFocusReason);
    editor.ShownSubListing = this;
}
