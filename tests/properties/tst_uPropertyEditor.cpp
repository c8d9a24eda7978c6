/*
 * Drives the property panel of a TPanelHost the way a user would and checks what the panel shows
 * and what reaches the gadgets. ShowListing picks the listing and the object being edited, and
 * text typed into a field is stored when the panel closes or switches to another object. The tests
 * cover which side of the window the panel sits on, going back from nested sub-listings, and
 * rebuilding the listings after a language change without making new widgets. They also check that
 * a null listing is reported, that listings built for a kind belong to one panel, and how Relayout
 * stacks the rows that are still visible.
 */
#include "TestMain.h"

#include "GadgetFixture.h"

#include "persistence/uFileLoader.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// Clicks into the field as a user would, replaces its text and, with
// `enter`, finishes with the Return key.
void TypeInto(QLineEdit* edit, const QString& text, bool enter)
{
    // Walks up to the nearest enclosing TEEBox and scrolls it until the field is on screen, so
    // that the mouse click below lands on the field itself.
    for (QWidget* w = edit->parentWidget(); w; w = w->parentWidget()) {
        if (auto* box = qobject_cast<TEEBox*>(w)) {
            box->ensureWidgetVisible(edit);
            break;
        }
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A selects the existing text, so the typed keys replace it instead of being added to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    if (enter)
        QTest::keyClick(edit, Qt::Key_Return);
}

void ClickButton(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(button->width() / 2, button->height() / 2));
}

// Gathers the rows of all four listings in a fixed order (Main, Curve, Detail, Extra). Two results
// compare equal only when they hold the same row objects in the same order, which is how a rebuild
// is shown to reuse its rows.
QList<TEEEintrag*> AllRows(const TGadgetListing& l)
{
    QList<TEEEintrag*> rows;
    for (const TEEListing* listing :
         {static_cast<TEEListing*>(l.Main), static_cast<TEEListing*>(l.Curve),
          static_cast<TEEListing*>(l.Detail), static_cast<TEEListing*>(l.Extra)})
        rows.append(QList<TEEEintrag*>(listing->Rows.begin(), listing->Rows.end()));
    return rows;
}

} // namespace

class TestPropertyPanel : public QObject
{
    Q_OBJECT

private slots:
    void showListingSwitchesObject();
    void typedTextStoredOnClose();
    void typedTextGoesToItsOwnObject();
    void placement_data();
    void placement();
    void backFromSubListings();
    void subListerOpensItsListing();
    void languageChangeRebuildsInPlace();
    void missingListingReported();
    void newPanelForgetsEarlierListings();
    void rowPlacesAndRelayout();
    void foreignObjectChangesNothing();
};

void TestPropertyPanel::showListingSwitchesObject()
{
    TPanelHost host;
    QVERIFY(QTest::qWaitForWindowActive(host.Window.get()));
    auto& l = host.Listing;
    TGadget* a = host.NewGadget();
    a->Name = "A";
    a->Decimals = 1;
    a->BackColor = 0x0000FF;
    a->Curves[2] = "#2";
    TGadget* b = host.NewGadget();
    b->Name = "B";
    b->Decimals = 4;
    b->setGeometry(33, 44, 120, 60);
    b->BackColor = 0x00FF00;
    b->Curves[2] = "#7*2";

    // The first object opens the curve sub-listing, so the switch to b has a sub-listing and a
    // bottom bar it must close.
    host.Editor.ShowListing(l.Main, a);
    QVERIFY(host.Panel->isVisible());
    QCOMPARE(l.Name->Edit->text(), QString("A"));
    ClickButton(l.Curves[2]->Arrow);
    QVERIFY(l.Curve->Box->isVisible());
    QVERIFY(host.Editor.BottomBar->isVisible());

    host.Editor.ShowListing(l.Main, b);
    QCOMPARE(host.Editor.CurrentObject.data(), b);
    QCOMPARE(l.Name->Edit->text(), QString("B"));
    QCOMPARE(l.Decimals->Edit->text(), QString("4"));
    QCOMPARE(l.Position->Edit1->text(), QString("33"));
    QCOMPARE(l.Position->Edit2->text(), QString("44"));
    QCOMPARE(l.Size->Edit1->text(), QString("120"));
    // 0x00FF00 is shown as "$" followed by eight hex digits: "$0000FF00".
    QCOMPARE(l.BackColor->Edit->text(), QString("$0000FF00"));
    QCOMPARE(l.Curves[2]->Edit->text(), QString("#7*2"));
    QVERIFY(l.Main->Box->isVisible());
    QVERIFY(!l.Curve->Box->isVisible());
    QVERIFY(!host.Editor.BottomBar->isVisible());
    QVERIFY(host.Editor.ShownSubListing == nullptr);
}

void TestPropertyPanel::typedTextStoredOnClose()
{
    TPanelHost host;
    QVERIFY(QTest::qWaitForWindowActive(host.Window.get()));
    TGadget* a = host.NewGadget();
    host.Editor.ShowListing(host.Listing.Main, a);
    // Without Return the text stays in the field only. The assertion below shows that nothing is
    // stored yet.
    TypeInto(host.Listing.Name->Edit, "Tank", false);
    QCOMPARE(a->Name, QString()); // still being edited

    // A click on the empty sheet closes the panel.
    host.Editor.ClosePanel();
    QCOMPARE(a->Name, QString("Tank"));
    QVERIFY(host.Panel->isHidden());
}

void TestPropertyPanel::typedTextGoesToItsOwnObject()
{
    TPanelHost host;
    QVERIFY(QTest::qWaitForWindowActive(host.Window.get()));
    TGadget* a = host.NewGadget();
    TGadget* b = host.NewGadget();
    b->Name = "B";
    host.Editor.ShowListing(host.Listing.Main, a);
    TypeInto(host.Listing.Unit->Edit, "bar", false);
    // Switching objects commits the pending "bar" to a, the object it was typed for, and then
    // shows b's empty unit.
    host.Editor.ShowListing(host.Listing.Main, b);
    QCOMPARE(a->Unit, QString("bar"));
    QCOMPARE(b->Unit, QString());
    QCOMPARE(host.Listing.Unit->Edit->text(), QString());
}

void TestPropertyPanel::placement_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("atLeft");
    QTest::newRow("reaches into the panel strip") << 500 << 200 << true;
    QTest::newRow("left edge not beyond 400") << 300 << 500 << false;
    QTest::newRow("left at 400 exactly") << 400 << 500 << false;
    QTest::newRow("ends at the strip") << 401 << 199 << false;
    QTest::newRow("ends one pixel inside") << 401 << 200 << true;
    QTest::newRow("far left") << 0 << 100 << false;
}

void TestPropertyPanel::placement()
{
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(bool, atLeft);
    // The test only needs geometry, so it does not wait for the window to become active.
    TPanelHost host;
    TGadget* g = host.NewGadget();
    g->setGeometry(left, 20, width, 50);
    host.Editor.ShowListing(host.Listing.Main, g);
    // The rows show the rule: the panel moves to the left only when the gadget's left edge is
    // beyond 400 and its right edge passes 600. For example, 401+200=601 gives left, while
    // 401+199=600 stays at the right.
    QCOMPARE(host.Editor.PanelAtLeft, atLeft);
    QCOMPARE(host.Panel->x(), atLeft ? 0 : 600);

    // The panel keeps its edge when the window grows.
    host.Client->resize(1200, 720);
    QCOMPARE(host.Panel->x(), atLeft ? 0 : 800);
}

void TestPropertyPanel::backFromSubListings()
{
    TPanelHost host;
    QVERIFY(QTest::qWaitForWindowActive(host.Window.get()));
    auto& l = host.Listing;
    TGadget* g = host.NewGadget();
    g->CurveColors[3] = 0x123456;
    g->CurveLabels[3] = "Druck";
    host.Editor.ShowListing(l.Main, g);

    ClickButton(l.Curves[3]->Arrow);
    QCOMPARE(l.CurveTitle->Caption->text(), QString("Kurve 3"));
    QCOMPARE(l.CurveColor->Edit->text(), QString("$00123456"));
    QCOMPARE(l.CurveLabel->Edit->text(), QString("Druck"));
    // Opening a sub-listing moves the focus to the back button.
    QVERIFY(host.Editor.BackButton->hasFocus());

    // Opens a second level, the detail listing, on top of the curve page.
    ClickButton(l.DetailLister->Arrow);
    QVERIFY(l.Detail->Box->isVisible());
    QCOMPARE(host.Editor.ShownSubListing, l.Detail);

    // Back to the curve page, which lies below and stays shown.
    ClickButton(host.Editor.BackButton);
    QVERIFY(!l.Detail->Box->isVisible());
    QVERIFY(l.Curve->Box->isVisible());
    QVERIFY(host.Editor.BottomBar->isVisible());
    QCOMPARE(host.Editor.ShownSubListing, l.Curve);

    // Back to the main listing, which reads its values again.
    g->Name = "Changed";
    ClickButton(host.Editor.BackButton);
    QVERIFY(!l.Curve->Box->isVisible());
    QVERIFY(!host.Editor.BottomBar->isVisible());
    QVERIFY(host.Editor.ShownSubListing == nullptr);
    QCOMPARE(l.Name->Edit->text(), QString("Changed"));
}

void TestPropertyPanel::subListerOpensItsListing()
{
    TPanelHost host;
    auto& l = host.Listing;
    TGadget* g = host.NewGadget();
    g->FixedDecimals = true;
    host.Editor.ShowListing(l.Main, g);
    QVERIFY(!l.Extra->Box->isVisible());
    // Unchecking the box directly stores nothing. Opening the lister reads FixedDecimals (true)
    // again, so the box ends up checked.
    l.ExtraFixed->Check->setChecked(false);
    ClickButton(l.ExtraLister->Arrow);
    QVERIFY(l.Extra->Box->isVisible());
    QVERIFY(l.ExtraFixed->Check->isChecked());
}

void TestPropertyPanel::languageChangeRebuildsInPlace()
{
    TPanelHost host;
    auto& l = host.Listing;
    TGadget* g = host.NewGadget();
    g->Name = "Kessel";
    g->Mode = 2;
    host.Editor.ShowListing(l.Main, g);
    ClickButton(l.BackColor->Arrow); // creates the row's dialog; cancelled
    ClickButton(l.Curves[1]->Arrow);

    // The row objects and the counts of edits, dialogs and frame panels are recorded, so that the
    // rebuild can be shown to create none of them again.
    const QList<TEEEintrag*> rowsBefore = AllRows(l);
    const auto editsBefore = host.Form->findChildren<QLineEdit*>().size();
    const auto dialogsBefore = host.Form->findChildren<QDialog*>().size();
    const auto barsBefore = host.Form->findChildren<TFramePanel*>().size();
    const TEESubListing* curve = l.Curve;
    QVERIFY(dialogsBefore >= 2); // the colour dialog and the shared picture dialog

    // The order is: set the language, close the panel, rebuild the listings into the same editor,
    // then tell the editor about the change.
    TLangTexts::SetCurrent(TLangCode::En);
    host.Editor.ClosePanel();
    l.Build(host.Editor);
    host.Editor.LanguageChanged();

    // Identity comparison: the rebuild changes captions on the existing rows and does not replace
    // them.
    QCOMPARE(AllRows(l), rowsBefore);
    QCOMPARE(l.Curve, curve);
    // The main listing still has three sub-listings, not six, and the registry holds one listing.
    QCOMPARE(l.Main->SubListings.size(), size_t(3));
    QCOMPARE(host.Editor.ListingRegistry.size(), size_t(1));
    QCOMPARE(host.Form->findChildren<QLineEdit*>().size(), editsBefore);
    QCOMPARE(host.Form->findChildren<QDialog*>().size(), dialogsBefore);
    QCOMPARE(host.Form->findChildren<TFramePanel*>().size(), barsBefore);
    QCOMPARE(l.Title->Caption->text(), QString("Test gadget"));
    QCOMPARE(l.Input->Label->text(), QString("Input"));
    QCOMPARE(l.Input->Check->text(), QString("Show"));
    QCOMPARE(l.Output->Label->text(), QString("Output"));
    // The formula rows reuse the captions "Input" and "Output".
    QCOMPARE(l.Formula->Label->text(), QString("Input"));
    QCOMPARE(l.OutFormula->Label->text(), QString("Output"));
    QCOMPARE(l.Mode->Box->itemText(1), QString("Slider"));
    QCOMPARE(host.Editor.BackButton->Caption(), QString("Back"));
    QCOMPARE(TEEEBildDatei::SharedDialog()->windowTitle(), QString("Select image file"));

    // After the rebuild, showing the gadget again reads its name and mode into the same widgets.
    host.Editor.ShowListing(l.Main, g);
    QCOMPARE(l.Name->Edit->text(), QString("Kessel"));
    QCOMPARE(l.Mode->Box->currentIndex(), 2);

    // Switching back to German repeats the steps and still keeps every row.
    TLangTexts::SetCurrent(TLangCode::De);
    host.Editor.ClosePanel();
    l.Build(host.Editor);
    host.Editor.LanguageChanged();
    QCOMPARE(AllRows(l), rowsBefore);
    QCOMPARE(l.Input->Label->text(), QString("Eingang"));
    QCOMPARE(host.Editor.BackButton->Caption(), QString("Zurück"));
}

void TestPropertyPanel::missingListingReported()
{
    TPanelHost host;
    TGadget* g = host.NewGadget();
    host.Editor.ShowListing(host.Listing.Main, g);
    // A null listing produces exactly one message and hides the listing that was shown before.
    host.Editor.ShowListing(nullptr, g);
    QCOMPARE(host.Messages, 1);
    QCOMPARE(host.LastMessage,
             QString("EEList nicht initialisiert! Fehlender Aufruf von EEInit in uInit?"));
    QVERIFY(!host.Listing.Main->Box->isVisible());
}

// A kind's listing belongs to the panel it was built on: a rebuild keeps it,
// another panel and a new set-up of the same panel start without it.
void TestPropertyPanel::newPanelForgetsEarlierListings()
{
    // Returns false when StartListing refuses to start the "Kind" listing. Otherwise it adds one
    // title row.
    const auto build = [](TPropertyEditor& panel) {
        if (!panel.StartListing("Kind"))
            return false;
        TEEETitel::Create(panel, QStringLiteral("Kind"));
        return true;
    };
    TPanelHost host;
    QVERIFY(build(host.Editor));
    TEEListing* first = host.Editor.KindListing("Kind");
    QVERIFY(first);
    QVERIFY(build(host.Editor)); // a rebuild keeps the listing and its rows
    QCOMPARE(host.Editor.KindListing("Kind"), first);
    QCOMPARE(first->Rows.size(), size_t(1));

    // An editor without a form refuses the build and registers nothing.
    TPropertyEditor formless;
    QVERIFY(!build(formless)); // no form to build on
    QCOMPARE(formless.KindListing("Kind"), nullptr);
    {
        // The second host lives only inside this block. Its listing is separate from host's, and
        // destroying it leaves host's listing unchanged.
        TPanelHost other;
        QCOMPARE(other.Editor.KindListing("Kind"), nullptr);
        QVERIFY(build(other.Editor));
        QVERIFY(other.Editor.KindListing("Kind"));
        QVERIFY(other.Editor.KindListing("Kind") != first);
        QCOMPARE(other.Editor.KindListing("Kind")->Rows.size(), size_t(1));
    }
    QCOMPARE(host.Editor.KindListing("Kind"), first);

    // InitPanel drops the registered listings, so the next build makes a new one with one row that
    // can be shown without a message.
    host.Editor.InitPanel();
    QCOMPARE(host.Editor.KindListing("Kind"), nullptr);
    QVERIFY(build(host.Editor));
    TEEListing* fresh = host.Editor.KindListing("Kind");
    QVERIFY(fresh);
    QCOMPARE(fresh->Rows.size(), size_t(1));
    host.Editor.ShowListing(fresh, host.NewGadget());
    QVERIFY(fresh->Box->isVisible());
    QCOMPARE(host.Messages, 0);
}

void TestPropertyPanel::rowPlacesAndRelayout()
{
    TPanelHost host;
    auto& l = host.Listing;
    // Every row advances by 40, the separator line too; a description adds
    // its own height.
    QCOMPARE(l.Line->height(), 1);
    QCOMPARE(l.Line->y(), l.Title->y() + 40);
    QCOMPARE(l.Name->y(), l.Line->y() + 40);
    QCOMPARE(l.Description->height(), 60);
    QCOMPARE(l.EndLine->y(), l.Description->y() + 40 + 60);
    QCOMPARE(l.Main->Box->Content()->height(), l.EndLine->y() + 40);

    // Hidden rows must be skipped by Relayout. After it runs, each visible row starts where the
    // previous visible row's height ends, unlike the fixed steps of 40 used when the rows were
    // first built.
    l.Unit->hide();
    l.Description->hide();
    host.Editor.ShowListing(l.Main, host.NewGadget());
    host.Editor.Relayout();
    int y = 0;
    for (TEEEintrag* row : l.Main->Rows) {
        if (row->isHidden())
            continue;
        QCOMPARE(row->y(), y);
        y += row->height();
    }
    // The content height ends up equal to the sum of the heights of the visible rows.
    QCOMPARE(l.Main->Box->Content()->height(), y);
}

void TestPropertyPanel::foreignObjectChangesNothing()
{
    TPanelHost host;
    QVERIFY(QTest::qWaitForWindowActive(host.Window.get()));
    TGadget* g = host.NewGadget();
    g->Decimals = 5;
    host.Editor.ShowListing(host.Listing.Main, g);
    // A plain QWidget is shown in place of a gadget. Its fields read "0", not g's 5, and a value
    // typed for it leaves g unchanged.
    QWidget stranger(host.Sheet);
    host.Editor.ShowListing(host.Listing.Main, &stranger);
    QCOMPARE(host.Listing.Decimals->Edit->text(), QString("0"));
    TypeInto(host.Listing.Decimals->Edit, "7", true);
    QCOMPARE(g->Decimals, 5);
}

PLEXATO_TEST_CLASS(TestPropertyPanel)
#include "tst_uPropertyEditor.moc"
