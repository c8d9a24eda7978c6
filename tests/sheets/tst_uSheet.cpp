#include "TestMain.h"

#include "instruments/uPXControls.h"
#include "persistence/uFileLoader.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"

#include <QAction>
#include <QBuffer>
#include <QMenu>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

class TTestInstrument : public TPXElement
{
public:
    explicit TTestInstrument(TSheet* sheet, const QString& name = {}) : TPXElement(sheet)
    {
        resize(50, 30);
        SetName(name);
    }
    void Duplicate() override { ++Duplicates; }
    int Duplicates = 0;
};

// Counts what edit mode would be told about an instrument's picture.
struct TTestEditFrame : TEditFrame
{
    QStringList* Log;
    QString Name;
    TTestEditFrame(QStringList* log, QString name) : Log(log), Name(std::move(name)) {}
    void FollowBounds() override {}
    void RaiseImage() override { *Log << "raise " + Name; }
    void LowerImage() override { *Log << "lower " + Name; }
};

QStringList Names(const std::vector<TPXElement*>& list)
{
    QStringList names;
    for (const TPXElement* e : list)
        names << e->Name();
    return names;
}

QStringList MenuTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* a : menu.actions())
        texts << (a->isSeparator() ? "-" : a->text());
    return texts;
}

QAction* MenuItem(const QMenu& menu, int index)
{
    return menu.actions().at(index);
}

} // namespace

class TestSheets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp();
    void sheetsFollowTheWindow();
    void threeSheetSetsAfterReset();
    void sheetSetValues();
    void projectReset();
    void addChangeMoveDelete();
    void stackingOrder_data();
    void stackingOrder();
    void contextMenus();
    void copyPasteDelete();
    void keys_data();
    void keys();

private:
    void RegisterSets();
    QByteArray Save();
    void Load(QByteArray text);

    std::unique_ptr<QWidget> WorkArea;
    TRunSheet* Run = nullptr;
    std::unique_ptr<TFileLoad> Loader;
    TFLSetOf<TPXElement>* InstrumentSet = nullptr;
};

void TestSheets::init()
{
    WorkArea = std::make_unique<QWidget>();
    WorkArea->resize(800, 600);
    Run = new TRunSheet(WorkArea.get());
    WorkArea->show();
    RegisterSets();
}

void TestSheets::cleanup()
{
    WorkArea.reset(); // takes the run window and its sheets
    Run = nullptr;
    Loader.reset();
    TSheet::MakeEditLayer = nullptr;
    QVERIFY(SheetList().empty());
}

void TestSheets::RegisterSets()
{
    Loader = std::make_unique<TFileLoad>();
    TRunSheet::RegisterFileSet(*Loader);
    InstrumentSet = &Loader->CreateSet<TPXElement>(
        "PXTESTINST", [] { return new TTestInstrument(CurrentSheet()); });
    PXEntries::Name(*InstrumentSet);
    // Sheets, each followed by the instruments in list order.
    Loader->OnWriteProject = [this](TFLWriter& w) {
        for (TSheet* sheet : SheetList()) {
            w.Write(Loader->SetList().front().get(), *sheet);
            for (TPXElement* e : sheet->Instruments)
                if (!e->IsAttached)
                    w.Write(InstrumentSet, *e);
        }
    };
}

QByteArray TestSheets::Save()
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!Loader->SaveToDevice(file))
        return {};
    return file.data();
}

void TestSheets::Load(QByteArray text)
{
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    Loader->LoadFromDevice(file);
}

void TestSheets::startUp()
{
    QCOMPARE(TRunSheet::Instance(), Run);
    QCOMPARE(Run->geometry(), QRect(0, 0, 800, 600));
    QCOMPARE(SheetList().size(), size_t(1));
    TSheet* first = SheetList().front();
    QCOMPARE(CurrentSheet(), first);
    QVERIFY(first->isVisibleTo(Run));
    QCOMPARE(first->geometry(), QRect(0, 0, 800, 579));
    QVERIFY(FirstSheetFresh);
    QCOMPARE(first->Caption(), QString("Blatt 1"));
}

void TestSheets::sheetsFollowTheWindow()
{
    auto* tabBar = new QWidget;
    Run->SetTabBar(tabBar);
    TSheet* second = Run->AddSheet();
    WorkArea->resize(640, 480);
    QCOMPARE(Run->geometry(), QRect(0, 0, 640, 480));
    for (TSheet* sheet : SheetList())
        QCOMPARE(sheet->geometry(), QRect(0, 0, 640, 459));
    QCOMPARE(tabBar->geometry(), QRect(0, 459, 640, 20));
    QCOMPARE(tabBar->parentWidget(), static_cast<QWidget*>(Run));
    QVERIFY(!second->isVisibleTo(Run)); // created hidden
}

void TestSheets::threeSheetSetsAfterReset()
{
    TSheet* first = SheetList().front();
    QPointer<TPXElement> old = new TTestInstrument(first, "old");
    Run->AddSheet();
    Run->ResetSheets();
    QVERIFY(old.isNull());

    Load("PXSHEET\n"
         "name \"Tank\"\n"
         "bckColor $00FFFFFF\n"
         "PXTESTINST\n"
         "denom \"Level\"\n"
         "PXSHEET\n"
         "name \"Pumps\"\n"
         "PXTESTINST\n"
         "denom \"P1\"\n"
         "PXTESTINST\n"
         "denom \"P2\"\n"
         "PXSHEET\n"
         "name \"Valves\"\n");

    QCOMPARE(SheetList().size(), size_t(3));
    QCOMPARE(SheetList().front(), first); // the first set filled the sheet that was there
    QCOMPARE(first->RunColor, TColor(0x00FFFFFF));
    QCOMPARE(SheetList()[1]->RunColor, DefaultSheetRunColor);
    QStringList captions;
    for (TSheet* sheet : SheetList())
        captions << sheet->Caption();
    QCOMPARE(captions, (QStringList{"Tank", "Pumps", "Valves"}));
    QCOMPARE(Names(first->Instruments), QStringList{"Level"});
    QCOMPARE(Names(SheetList()[1]->Instruments), (QStringList{"P1", "P2"}));
    QVERIFY(SheetList()[2]->Instruments.empty());

    // The last sheet read is the current one, and the only one shown.
    QCOMPARE(CurrentSheet(), SheetList()[2]);
    QVERIFY(!first->isVisibleTo(Run));
    QVERIFY(!SheetList()[1]->isVisibleTo(Run));
    QVERIFY(SheetList()[2]->isVisibleTo(Run));
    QVERIFY(!FirstSheetFresh);
}

void TestSheets::sheetSetValues()
{
    TSheet* sheet = SheetList().front();
    sheet->SetCaption("Tank");
    sheet->PicFile = "pics/tank.png";
    sheet->PicMode = 3;
    sheet->PicWidth = 1024;
    sheet->PicHeight = 768;
    sheet->RunColor = 0x00112233;
    sheet->EditColor = 0x8000000F;
    const QByteArray text = Save();
    QCOMPARE(text, QByteArray("PXSHEET\n"
                              "name \"Tank\"\n"
                              "picFile \"pics/tank.png\"\n"
                              "picMode orig\n"
                              "picWidth 1024\n"
                              "picHeight 768\n"
                              "bckColor $00112233\n"
                              "editColor $8000000F\n"));

    Run->ResetSheets();
    QCOMPARE(sheet->RunColor, DefaultSheetRunColor);
    QCOMPARE(sheet->PicMode, 1);
    Load(QByteArray(text)
             .replace("picWidth 1024", "picWidth 9500")
             .replace("picMode orig", "picMode FIXHEIGHT"));
    QCOMPARE(SheetList().size(), size_t(1));
    QCOMPARE(sheet->Caption(), QString("Tank"));
    QCOMPARE(sheet->PicFile, QString("pics/tank.png"));
    QCOMPARE(sheet->PicMode, 2);
    QVERIFY(sheet->PicWidth != 9500); // above 9000: ignored
    QCOMPARE(sheet->PicHeight, 768);
    QCOMPARE(sheet->RunColor, TColor(0x00112233));
    QCOMPARE(sheet->EditColor, TColor(0x8000000F));
}

void TestSheets::projectReset()
{
    int resets = 0;
    QList<TColor> tabColours;
    Run->Hooks.ResetTabs = [&] {
        ++resets;
    };
    Run->Hooks.ColorTabBar = [&](TColor c) {
        tabColours << c;
    };
    TSheet* first = SheetList().front();
    first->RunColor = 0;
    QPointer<TPXElement> a = new TTestInstrument(first, "a");
    QPointer<TSheet> second = Run->AddSheet();
    new TTestInstrument(second, "b");
    Run->SheetChange(1);
    FirstSheetFresh = false;

    Run->ResetSheets();
    QCOMPARE(SheetList(), std::vector<TSheet*>{first});
    QVERIFY(second.isNull());
    QVERIFY(a.isNull());
    QVERIFY(first->Instruments.empty());
    QCOMPARE(CurrentSheet(), first);
    QVERIFY(first->isVisibleTo(Run));
    QCOMPARE(first->RunColor, DefaultSheetRunColor);
    QVERIFY(FirstSheetFresh);
    QCOMPARE(resets, 1);
    QCOMPARE(tabColours.last(), DefaultSheetEditColor);
}

void TestSheets::addChangeMoveDelete()
{
    QStringList calls;
    Run->Hooks.ClosePropertyPanel = [&] {
        calls << "close panel";
    };
    Run->Hooks.ClearSelection = [&] {
        calls << "clear selection";
    };
    Run->Hooks.RefreshEditImages = [&](TSheet& s) {
        calls << "images " + s.Caption();
    };
    Run->Hooks.ColorTabBar = [&](TColor c) {
        calls << QString::number(c, 16);
    };
    TSheet* s0 = SheetList().front();
    TSheet* s1 = Run->AddSheet();
    TSheet* s2 = Run->AddSheet();
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s0, s1, s2}));
    s2->RunColor = 0x00ABCDEF;

    Run->SheetChange(2);
    QCOMPARE(CurrentSheet(), s2);
    QVERIFY(s2->isVisibleTo(Run));
    QVERIFY(!s0->isVisibleTo(Run));
    QCOMPARE(calls, (QStringList{"close panel", "clear selection", "images Blatt 3", "abcdef"}));
    Run->SheetChange(7); // no such tab
    QCOMPARE(CurrentSheet(), s2);

    MoveSheet(2, 0);
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s2, s0, s1}));
    MoveSheet(0, 3); // out of range: nothing
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s2, s0, s1}));

    QPointer<TPXElement> onS0 = new TTestInstrument(s0, "x");
    QPointer<TSheet> guard = s0;
    DeleteSheet(1);
    QVERIFY(guard.isNull());
    QVERIFY(onS0.isNull());
    QCOMPARE(SheetList(), (std::vector<TSheet*>{s2, s1}));
}

void TestSheets::stackingOrder_data()
{
    QTest::addColumn<bool>("withEditLayer");
    QTest::newRow("plain") << false;
    QTest::newRow("with edit layer") << true;
}

void TestSheets::stackingOrder()
{
    QFETCH(bool, withEditLayer);
    if (withEditLayer) {
        TSheet::MakeEditLayer = [](TSheet& s) {
            return new QWidget(&s);
        };
        Run->ResetSheets(); // a sheet made now gets its layer
        Run->AddSheet();
        Run->SheetChange(1);
    }
    TSheet* sheet = CurrentSheet();
    QCOMPARE(sheet->EditLayer != nullptr, withEditLayer);
    QStringList log;
    std::vector<TPXElement*> made;
    for (const char* name : {"a", "b", "c"}) {
        auto* e = new TTestInstrument(sheet, name);
        e->EditFrame = std::make_unique<TTestEditFrame>(&log, name);
        made.push_back(e);
    }
    auto stacking = [sheet] {
        QStringList names;
        for (QObject* o : sheet->children())
            if (auto* e = dynamic_cast<TPXElement*>(o))
                names << e->Name();
            else if (o == sheet->EditLayer)
                names << "layer";
        return names;
    };
    auto expect = [&](QStringList order) {
        if (withEditLayer)
            order << "layer";
        return order;
    };
    if (withEditLayer)
        sheet->RaiseEditLayer();

    // "To back" on the top-most: first in the list, lowest on screen, first saved.
    Run->SetContextTarget(made[2]);
    MenuItem(*Run->InstrumentMenu(), 1)->trigger();
    QCOMPARE(Names(sheet->Instruments), (QStringList{"c", "a", "b"}));
    QCOMPARE(stacking(), expect({"c", "a", "b"}));
    QCOMPARE(log, QStringList{"lower c"});
    QByteArray saved = Save();
    QVERIFY(saved.indexOf("denom \"c\"") < saved.indexOf("denom \"a\""));

    Run->SetContextTarget(made[2]);
    MenuItem(*Run->InstrumentMenu(), 0)->trigger();
    QCOMPARE(Names(sheet->Instruments), (QStringList{"a", "b", "c"}));
    QCOMPARE(stacking(), expect({"a", "b", "c"}));
    QCOMPARE(log, (QStringList{"lower c", "raise c"}));

    // Loading reproduces the stacking of the file.
    Run->SetContextTarget(made[1]);
    Run->ToBack();
    saved = Save();
    Run->ResetSheets();
    Load(saved);
    QCOMPARE(Names(SheetList().back()->Instruments), (QStringList{"b", "a", "c"}));
}

void TestSheets::contextMenus()
{
    QCOMPARE(
        MenuTexts(*Run->InstrumentMenu()),
        (QStringList{"Nach Vorne", "Nach Hinten", "-", "Kopieren", "Einfügen", "-", "Löschen"}));
    QCOMPARE(MenuTexts(*Run->SheetMenu()), QStringList{"Einfügen"});
    // Neither opens by itself on a right click.
    QTest::mouseClick(Run, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseClick(CurrentSheet(), Qt::RightButton, {}, QPoint(100, 100));
    QVERIFY(!Run->InstrumentMenu()->isVisible());
    QVERIFY(!Run->SheetMenu()->isVisible());
}

void TestSheets::copyPasteDelete()
{
    TSheet* current = CurrentSheet();
    TSheet* other = Run->AddSheet();
    auto* here = new TTestInstrument(current, "here");
    auto* there = new TTestInstrument(other, "there");
    QList<TPXElement*> copied;
    TPXElement* pasted = nullptr;
    int deletes = 0;
    Run->Hooks.CopyInstrument = [&](TPXElement* e) {
        copied << e;
    };
    Run->Hooks.PasteInstrument = [&] {
        return pasted;
    };
    Run->Hooks.DeleteSelection = [&] {
        ++deletes;
    };

    Run->SetContextTarget(here);
    MenuItem(*Run->InstrumentMenu(), 3)->trigger();
    Run->SetContextTarget(there); // not on the current sheet
    MenuItem(*Run->InstrumentMenu(), 3)->trigger();
    QCOMPARE(copied, QList<TPXElement*>{here});

    MenuItem(*Run->SheetMenu(), 0)->trigger(); // nothing to paste
    pasted = there;
    MenuItem(*Run->InstrumentMenu(), 4)->trigger();
    MenuItem(*Run->SheetMenu(), 0)->trigger();
    QCOMPARE(there->Duplicates, 2);
    QCOMPARE(here->Duplicates, 0);
    TTestInstrument loose(nullptr, "loose"); // on no sheet: not duplicated
    pasted = &loose;
    MenuItem(*Run->SheetMenu(), 0)->trigger();
    QCOMPARE(loose.Duplicates, 0);

    MenuItem(*Run->InstrumentMenu(), 6)->trigger();
    QCOMPARE(deletes, 1);

    // A target deleted meanwhile is not reached.
    Run->SetContextTarget(here);
    delete here;
    MenuItem(*Run->InstrumentMenu(), 0)->trigger();
    MenuItem(*Run->InstrumentMenu(), 3)->trigger();
    QCOMPARE(copied.size(), 1);
}

void TestSheets::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("editTakes");
    QTest::addColumn<int>("saves");
    QTest::addColumn<int>("opens");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+S on an instrument")
        << int(Qt::Key_S) << ctrl << "instrument" << false << 1 << 0;
    QTest::newRow("Ctrl+S on the run window") << int(Qt::Key_S) << ctrl << "run" << false << 1 << 0;
    QTest::newRow("Ctrl+O on the sheet") << int(Qt::Key_O) << ctrl << "sheet" << false << 0 << 1;
    QTest::newRow("S alone") << int(Qt::Key_S) << 0 << "instrument" << false << 0 << 0;
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | int(Qt::ShiftModifier))
                                  << "instrument" << false << 0 << 0;
    QTest::newRow("edit mode takes it first")
        << int(Qt::Key_S) << ctrl << "instrument" << true << 0 << 0;
    QTest::newRow("outside the run window")
        << int(Qt::Key_S) << ctrl << "outside" << false << 0 << 0;
}

void TestSheets::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, target);
    QFETCH(bool, editTakes);
    QFETCH(int, saves);
    QFETCH(int, opens);

    int saved = 0;
    int opened = 0;
    int seenByEdit = 0;
    Run->Hooks.SaveProject = [&] {
        ++saved;
    };
    Run->Hooks.OpenProject = [&] {
        ++opened;
    };
    Run->Hooks.EditKeyDown = [&](QKeyEvent&) {
        ++seenByEdit;
        return editTakes;
    };
    TTestInstrument instrument(CurrentSheet(), "i");
    QWidget outside;
    QWidget* receiver = target == "instrument" ? static_cast<QWidget*>(&instrument)
                        : target == "sheet"    ? static_cast<QWidget*>(CurrentSheet())
                        : target == "run"      ? static_cast<QWidget*>(Run)
                                               : &outside;
    QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(saved, saves);
    QCOMPARE(opened, opens);
    if (target != "outside")
        QVERIFY(seenByEdit >= 1);
    else
        QCOMPARE(seenByEdit, 0);
}

PLEXATO_TEST_CLASS(TestSheets)
#include "tst_uSheet.moc"
