// The in/out channel's widget: the box's three lines and how they move when
// the name is hidden, the listing that edits it (hiding in the run view
// included), its name in the user interface's language, and the count of
// results that went nowhere.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXInOut.h"
#include "models/uInOutModel.h"
#include "models/uProjectModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

// Sheet, Terminal, Port, MainProject, Start and Stop come from the privately inherited
// TInstrumentStage.
class TestPXInOut : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lines();
    void hidingTheNameMovesTheLinesUp();
    void panelEditsTheInOut_data();
    void panelEditsTheInOut();
    void forwardsFromTheSheet();
    void showsWhatWentNowhere();
    void englishNameAndListing();

private:
    TPXInOut* NewInOut() { return new TPXInOut(Sheet.get()); }
};

void TestPXInOut::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXInOut::init()
{
    Start(500, 300, true);
}

void TestPXInOut::cleanup()
{
    Stop();
}

void TestPXInOut::lines()
{
    TPXInOut* box = NewInOut();
    box->Model().SetSource("#5*2");
    box->Model().SetOutSource("#7");
    // A new box is 120 by 60: name, input and output rows of 20 pixels each.
    QCOMPARE(box->geometry(), QRect(0, 0, 120, 60));
    QCOMPARE(box->NameLabel()->text(), QString("E/A-Kanal"));
    QCOMPARE(box->InLabel()->text(), QString("#5*2"));
    QCOMPARE(box->OutLabel()->text(), QString("#7"));
    // The input and output rows start at x 28, leaving room on their left for the arrow image at
    // (6,27), which spans from the input row into the output row.
    QCOMPARE(box->NameLabel()->geometry(), QRect(3, 0, 117, 20));
    QCOMPARE(box->InLabel()->geometry(), QRect(28, 20, 117, 20));
    QCOMPARE(box->OutLabel()->geometry(), QRect(28, 40, 117, 20));
    QCOMPARE(box->ArrowImage()->geometry(), QRect(6, 27, 28, 20));
    QVERIFY(box->RefusedLabel()->isHidden());
    // The grey box: fill and frame alike.
    QCOMPARE(box->grab().toImage().pixelColor(60, 2), QColor(192, 192, 192));
    PlexatoTest::SaveShot(box->grab().toImage(), "inout-new.png");
}

void TestPXInOut::hidingTheNameMovesTheLinesUp()
{
    TPanelStage panel;
    TPXInOut* box = NewInOut();
    TEEListing* listing = box->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, box);
    // One click on the Name row's check turns the name off.
    QVERIFY(DriveRow(RowByCaption(*listing, "Name"), "check", ""));
    QVERIFY(!box->Model().ShowName());
    // The box loses the 20-pixel name row.
    QCOMPARE(box->height(), 40);
    QVERIFY(box->NameLabel()->isHidden());
    QCOMPARE(box->InLabel()->y(), 0);
    QCOMPARE(box->OutLabel()->y(), 20);
    // Everything moves up by 20: input to 0, output to 20, the arrow from 27 to 7.
    QCOMPARE(box->ArrowImage()->y(), 7);
    // The size row shows the new height at once.
    auto* size = qobject_cast<TEEEPaarFeld*>(RowByCaption(*listing, "Abmaße"));
    QVERIFY(size);
    // The pair field's second box holds the height and shows 40 without any further step.
    QCOMPARE(size->Edit2->text(), QString("40"));
    PlexatoTest::SaveShot(box->grab().toImage(), "inout-no-name.png");

    // A second click shows the name again, restoring height 60 and the output row at 40.
    QVERIFY(DriveRow(RowByCaption(*listing, "Name"), "check", ""));
    QCOMPARE(box->height(), 60);
    QVERIFY(!box->NameLabel()->isHidden());
    QCOMPARE(box->OutLabel()->y(), 40);
}

void TestPXInOut::panelEditsTheInOut_data()
{
    AddPanelEditColumns();
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    row("name", "Name", "edit", "Weiter", "denom", "\"Weiter\"");
    row("input formula", "Eingang", "edit", "#5*2", "inSource", "\"#5*2\"");
    row("output formula", "Ausgang", "edit", "#7", "outSource", "\"#7\"");
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    // Only the width is typed, so the height stays 60.
    row("width", "Abmaße", "edit1", "180", "size", "x=180 y=60");
    // Clicking the run-view check saves hideInRun as false.
    row("shown in the run view", "Beim Ausführen", "check", "", "hideInRun", "false");
}

void TestPXInOut::panelEditsTheInOut()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXInOut* box = NewInOut();
    QCOMPARE(PanelEditRow(stage.Editor, *box), expected);
}

// Made on the sheet as a user makes it, the box forwards what it computes.
void TestPXInOut::forwardsFromTheSheet()
{
    TPXInOut* box = NewInOut();
    box->Model().SetSource("#5*2");
    box->Model().SetOutSource("#7");
    MainProject().BindAll();
    Terminal->Connect();
    // 3 on #5 gives 6 through "#5*2", sent out on #7 at once, with no refresh tick in between.
    QVERIFY(Terminal->DecodeFrame("#5F3;", nullptr, true));
    QCOMPARE(Port->Sent, QStringList{"#7F6;"});
}

void TestPXInOut::showsWhatWentNowhere()
{
    TPXInOut* box = NewInOut();
    // Only #5 receives values here; with this source neither of the two results is sent, and both
    // are counted.
    box->Model().SetSource("#5/#6");
    box->Model().SetOutSource("#7");
    MainProject().BindAll();
    Terminal->Connect();
    Terminal->DecodeFrame("#5F1;", nullptr, true);
    Terminal->DecodeFrame("#5F2;", nullptr, true);
    QVERIFY(Port->Sent.isEmpty());
    Terminal->Disconnect();
    // After Disconnect the count is shown as a warning sign with 2 and a German tooltip.
    QVERIFY(!box->RefusedLabel()->isHidden());
    QCOMPARE(box->RefusedLabel()->text(), QString::fromUtf8("\u26A0 2"));
    QCOMPARE(box->RefusedLabel()->toolTip(), QString("2 nicht gesendet"));
    PlexatoTest::SaveShot(box->grab().toImage(), "inout-refused.png");
    // A new session starts from none.
    Terminal->Connect();
    // Connect sets the count back to zero and hides the label.
    QVERIFY(box->RefusedLabel()->isHidden());
}

void TestPXInOut::englishNameAndListing()
{
    TPanelStage panel;
    TLangTexts::SetCurrent(TLangCode::En);
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TPXInOut* box = NewInOut();
    QCOMPARE(box->NameLabel()->text(), QString("I/O-Channel"));
    TEEListing* listing = box->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, box);
    // Each caption is passed as the failure message, so a missing row names itself.
    for (const char* caption : {"In/out Channel", "In run-mode"})
        QVERIFY2(RowByCaption(*listing, caption), caption);
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "inout-listing-en.png");
}

PLEXATO_TEST_CLASS(TestPXInOut)
#include "tst_uPXInOut.moc"
