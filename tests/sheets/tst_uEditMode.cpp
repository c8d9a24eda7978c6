// Edit mode: the layer and the pictures of the instruments, selecting by
// click, dragging with and without the grid, the arrow keys, delete, copy
// and paste keys, the context menus and the selection ring, worked with real
// pointer and key events on a run window over the main project.
#include "TestMain.h"

#include "instruments/uPXControls.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "uikit/uColors.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

// The file set of the test kind, registered once on the program's loader.
TFLSetOf<TPXModel>* BoxSet = nullptr;

// The model of the smallest kind.
class TBoxModel : public TPXModel
{
public:
    TBoxModel() { ClassTag = "PXTestBox"; }
};

// The smallest instrument kind: a filled panel with a thin frame and its name
// in a label, and an optional listing.
class TBox : public TPXElement
{
public:
    TBox(TSheet* sheet, const QString& name, QRect bounds, TColor fill = 0x00FFFFFF,
         TEEListing* listing = nullptr)
        : TPXElement(sheet, std::make_unique<TBoxModel>()), Listing(listing)
    {
        Label = new QLabel(name, this);
        Label->setGeometry(4, 4, 36, 14);
        TPXModel& m = Model();
        // The project hands file sets to its own kinds only; this kind brings
        // its own, once it has joined the sheet.
        m.FileSet = BoxSet;
        m.SetName(name);
        m.SetFrameWidth(2);
        m.SetBackColor(fill);
        m.SetLeft(bounds.x());
        m.SetTop(bounds.y());
        m.SetWidth(bounds.width());
        m.SetHeight(bounds.height());
        Start();
    }
    // The listing lives on one panel; asked for another, the box has none.
    TEEListing* GetListing(TPropertyEditor& editor) override
    {
        return Listing && &Listing->Editor() == &editor ? Listing : nullptr;
    }
    // A name read from a file shows in the label.
    void CaptionChanged() override
    {
        if (Label)
            Label->setText(Name());
    }

    TEEListing* Listing;
    QLabel* Label = nullptr;
};

// Registers "PXTESTBOX": boxes read from a file join the current sheet.
void RegisterBoxSet()
{
    TFileLoad& files = TFileLoad::Main();
    if (TFLSet* known = files.FindSet("PXTESTBOX")) {
        BoxSet = dynamic_cast<TFLSetOf<TPXModel>*>(known);
        return;
    }
    BoxSet = &files.CreateSet<TPXModel>("PXTESTBOX", []() -> TPXModel* {
        TSheet* sheet = CurrentSheet();
        return sheet ? &(new TBox(sheet, {}, QRect(0, 0, 10, 10)))->Model() : nullptr;
    });
    PXEntries::Name(*BoxSet);
    PXEntries::Position(*BoxSet);
}

TEditComp* ImageOf(TPXElement* e)
{
    return dynamic_cast<TEditComp*>(e->EditFrame.get());
}

QStringList Names(const std::vector<TPXElement*>& list)
{
    QStringList names;
    for (const TPXElement* e : list)
        names << e->Name();
    return names;
}

QStringList SelectedNames()
{
    QStringList names;
    for (const TEditComp* image : Selection())
        names << image->Instrument().Name();
    return names;
}

// The instruments whose pictures lie on the layer, bottom-most first.
QStringList PictureStacking(const TEditPanel& layer)
{
    QStringList names;
    for (QObject* o : layer.children())
        if (auto* image = dynamic_cast<TEditComp*>(o))
            names << image->Instrument().Name();
    return names;
}

// Where the instrument's model has it: what the file and the panel read.
QPoint ModelPos(TPXElement* e)
{
    return QPoint(e->Model().Left(), e->Model().Top());
}

QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

// A pointer on the edit layer of the current sheet. A press goes to the
// widget under the pointer, and the pressed widget keeps the pointer until
// the release, as the window system delivers them.
class TPointer
{
public:
    explicit TPointer(QWidget* layer) : Layer(layer) {}

    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Grab = Layer->childAt(at);
        if (!Grab)
            Grab = Layer;
        Buttons |= button;
        Send(QEvent::MouseButtonPress, at, button, mods);
    }
    void Move(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, mods);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Buttons &= ~button;
        Send(QEvent::MouseButtonRelease, at, button, mods);
        Grab = nullptr;
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(at, button, mods);
        Release(at, button, mods);
    }
    // Press at `from`, move in two steps to `to`, release there.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers pressMods = Qt::NoModifier,
              Qt::KeyboardModifiers moveMods = Qt::NoModifier)
    {
        Press(from, Qt::LeftButton, pressMods);
        Move((from + to) / 2, moveMods);
        Move(to, moveMods);
        Release(to, Qt::LeftButton, moveMods);
    }

private:
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods)
    {
        QPointer<QWidget> target = Grab;
        if (!target)
            return;
        const QPoint global = Layer->mapToGlobal(at);
        QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                          Buttons, mods);
        QApplication::sendEvent(target, &event);
    }

    QWidget* Layer;
    QPointer<QWidget> Grab;
    Qt::MouseButtons Buttons;
};

} // namespace

class TestEditMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layersAndPictures();
    void clickSelectsAndShowsProperties();
    void clickOrDrag_data();
    void clickOrDrag();
    void pictureMovesFirstInstrumentAtRelease();
    void ctrlClickAndGroupDrag();
    void selectionHoldsAtMostHundred();
    void arrowKeys_data();
    void arrowKeys();
    void keysLeftAlonePassOn();
    void deleteSelection();
    void copyAndPasteKeys();
    void toBackViaContextMenu();
    void emptyPlaceOfTheLayer();
    void ringPixels();
    void leavingEditMode();
    void instrumentGoneWhileSelected();

private:
    QByteArray Save();
    TEditPanel* Layer() const;
    QPoint Centre(TPXElement* e) const { return e->geometry().center(); }

    std::unique_ptr<QWidget> WorkArea;
    TRunSheet* Run = nullptr;
    QWidget* Panel = nullptr;
    // The panel edit mode is lent; it outlives the form in WorkArea.
    std::unique_ptr<TPropertyEditor> Editor;
    TEEListing* Listing = nullptr;
    int ChannelListHides = 0;
};

void TestEditMode::initTestCase()
{
    RegisterBoxSet();
    QVERIFY(BoxSet);
}

void TestEditMode::init()
{
    Editor = std::make_unique<TPropertyEditor>();
    InitEditMode(Editor.get());
    WorkArea = std::make_unique<QWidget>();
    WorkArea->resize(800, 600);
    Run = new TRunSheet(WorkArea.get());
    ConnectEditMode(*Run);
    ChannelListHides = 0;
    EditModeHooks().HideChannelList = [this] {
        ++ChannelListHides;
    };

    // The property panel at the right edge, with one listing of one row.
    Panel = new QWidget(WorkArea.get());
    Panel->setGeometry(400, 0, 400, 600);
    Panel->hide();
    auto* form = new TPropertyForm(WorkArea.get());
    form->Install(Panel, *Editor);
    Editor->InitPanel();
    Listing = TEEListing::Create(*Editor);
    TEEETitel::Create(*Editor, "Box");
    Editor->ClosePanel();
    Panel->hide();

    WorkArea->show();
    QVERIFY(QTest::qWaitForWindowExposed(WorkArea.get()));
    WorkArea->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(WorkArea.get()));
    EnterEditLook();
}

void TestEditMode::cleanup()
{
    Editor->InitPanel(); // drops the listings while their form still exists
    WorkArea.reset();
    Run = nullptr;
    EditModeHooks() = {};
    DoneEditMode();
    Editor.reset();
    QVERIFY(Selection().empty());
    QVERIFY(MainProject().Sheets().front()->Instruments().empty());
}

QByteArray TestEditMode::Save()
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!MainProject().SaveToDevice(file))
        return {};
    return file.data();
}

TEditPanel* TestEditMode::Layer() const
{
    return dynamic_cast<TEditPanel*>(CurrentSheet()->EditLayer);
}

void TestEditMode::layersAndPictures()
{
    // Every sheet has its layer, covering it and on top of its instruments,
    // also above an instrument added while edit mode is on.
    TSheet* second = Run->AddSheet();
    auto* layer = dynamic_cast<TEditPanel*>(second->EditLayer);
    QVERIFY(layer);
    QVERIFY(Layer());
    auto* box = new TBox(CurrentSheet(), "a", QRect(30, 20, 60, 40), 0x000000FF);
    QCOMPARE(Layer()->geometry(), CurrentSheet()->rect());
    QCOMPARE(CurrentSheet()->children().last(), static_cast<QObject*>(Layer()));
    QVERIFY(Layer()->isVisible());
    QCOMPARE(CurrentSheet()->childAt(Centre(box)), static_cast<QWidget*>(ImageOf(box)));

    // The picture has the instrument's bounds and looks like it.
    TEditComp* image = ImageOf(box);
    QCOMPARE(Layer()->Images, std::vector<TEditComp*>{image});
    QCOMPARE(image->geometry(), box->geometry());
    // What the user sees there.
    QImage picture = CurrentSheet()->grab(image->geometry()).toImage();
    QCOMPARE(picture.pixel(30, 20), Rgb(0x000000FF));
    QCOMPARE(picture.pixel(0, 0), Rgb(clSilver));
    // Child controls are in the picture too.
    int dark = 0;
    for (int y = 4; y < 18; ++y)
        for (int x = 4; x < 40; ++x)
            dark += qGray(picture.pixel(x, y)) < 100;
    QVERIFY(dark > 5);

    // A property change paints it again; a new size is taken over.
    box->Model().SetBackColor(0x0000FF00);
    box->Model().SetWidth(90);
    QCOMPARE(image->geometry(), QRect(30, 20, 90, 40));
    picture = CurrentSheet()->grab(image->geometry()).toImage();
    QCOMPARE(picture.pixel(80, 20), Rgb(0x0000FF00));

    // The layer follows its sheet's size.
    WorkArea->resize(640, 480);
    QCOMPARE(Layer()->geometry(), CurrentSheet()->rect());

    delete box;
    QVERIFY(Layer()->Images.empty());
}

void TestEditMode::clickSelectsAndShowsProperties()
{
    auto* box = new TBox(CurrentSheet(), "a", QRect(40, 30, 60, 40), 0x00FFFFFF, Listing);
    auto* plain = new TBox(CurrentSheet(), "b", QRect(200, 30, 60, 40)); // no listing
    TPointer pointer(Layer());

    pointer.Click(Centre(box));
    QCOMPARE(SelectedNames(), QStringList{"a"});
    QVERIFY(Editor->PanelShown());
    QCOMPARE(Editor->CurrentObject.data(), static_cast<QObject*>(box));
    QCOMPARE(Editor->ShownListing, Listing);
    QCOMPARE(ChannelListHides, 1);
    QVERIFY(CurrentSheet()->hasFocus());

    // An instrument without a listing closes the panel instead.
    pointer.Click(Centre(plain));
    QCOMPARE(SelectedNames(), QStringList{"b"});
    QVERIFY(!Editor->PanelShown());
}

void TestEditMode::clickOrDrag_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QPoint>("landing");
    QTest::addColumn<bool>("panel");

    // The box starts at (23, 37).
    QTest::newRow("4 px is a click") << QPoint(4, 0) << false << QPoint(23, 37) << true;
    QTest::newRow("4 px on both axes") << QPoint(-4, 4) << false << QPoint(23, 37) << true;
    QTest::newRow("5 px is a drag") << QPoint(5, 0) << false << QPoint(28, 37) << false;
    QTest::newRow("5 px up") << QPoint(0, -5) << false << QPoint(23, 32) << false;
    QTest::newRow("far") << QPoint(131, 72) << false << QPoint(154, 109) << false;
    QTest::newRow("off the left edge") << QPoint(-30, -40) << false << QPoint(-7, -3) << false;
    QTest::newRow("grid click") << QPoint(3, 3) << true << QPoint(23, 37) << true;
    QTest::newRow("grid") << QPoint(5, 0) << true << QPoint(20, 30) << false;
    QTest::newRow("grid far") << QPoint(131, 72) << true << QPoint(150, 100) << false;
    QTest::newRow("grid truncates toward 0") << QPoint(-30, -40) << true << QPoint(0, 0) << false;
    QTest::newRow("grid below 0") << QPoint(-45, -60) << true << QPoint(-20, -20) << false;
}

void TestEditMode::clickOrDrag()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, grid);
    QFETCH(QPoint, landing);
    QFETCH(bool, panel);

    auto* box = new TBox(CurrentSheet(), "a", QRect(23, 37, 60, 40), 0x00FFFFFF, Listing);
    TPointer pointer(Layer());
    const QPoint from = Centre(box);
    const Qt::KeyboardModifiers mods = grid ? Qt::ControlModifier : Qt::NoModifier;
    pointer.Drag(from, from + offset, mods, mods);

    QCOMPARE(box->pos(), landing);
    QCOMPARE(ModelPos(box), landing);
    QCOMPARE(box->size(), QSize(60, 40));
    QCOMPARE(ImageOf(box)->geometry(), box->geometry());
    QCOMPARE(SelectedNames(), QStringList{"a"});
    QCOMPARE(Editor->PanelShown(), panel);
    QCOMPARE(ChannelListHides, 1); // once for the click, once when a drag starts
}

void TestEditMode::pictureMovesFirstInstrumentAtRelease()
{
    auto* box = new TBox(CurrentSheet(), "a", QRect(100, 100, 50, 50), 0x00FFFFFF, Listing);
    TPointer pointer(Layer());
    pointer.Click(Centre(box));
    QVERIFY(Editor->PanelShown());

    pointer.Press(Centre(box));
    pointer.Move(Centre(box) + QPoint(40, 20));
    // Only the picture travels; its ring is hidden and the panel closed.
    QCOMPARE(ImageOf(box)->pos(), QPoint(140, 120));
    QCOMPARE(box->pos(), QPoint(100, 100));
    QVERIFY(!Editor->PanelShown());
    // The picture shows the instrument where it travels; where the
    // instrument still stands, the layer shows no second copy of it.
    const QImage dragging = CurrentSheet()->grab().toImage();
    QCOMPARE(dragging.pixel(138, 130), Rgb(DefaultSheetEditColor));
    QCOMPARE(dragging.pixel(180, 160), Rgb(0x00FFFFFF));
    QCOMPARE(dragging.pixel(110, 110), Rgb(DefaultSheetEditColor));

    pointer.Release(Centre(box) + QPoint(40, 20));
    QCOMPARE(box->pos(), QPoint(140, 120));
    QCOMPARE(CurrentSheet()->grab().toImage().pixel(138, 130), Rgb(SelectionColor));
    // The band lets the pointer through to what lies below it.
    QCOMPARE(Layer()->childAt(QPoint(138, 130)), nullptr);
    // A drag is no click: the panel stays closed.
    QVERIFY(!Editor->PanelShown());

    // A right-button drag moves nothing.
    pointer.Press(QPoint(160, 140), Qt::RightButton);
    pointer.Move(QPoint(200, 200));
    pointer.Release(QPoint(200, 200), Qt::RightButton);
    QCOMPARE(box->pos(), QPoint(140, 120));
    QVERIFY(!Run->InstrumentMenu()->isVisible());
}

void TestEditMode::ctrlClickAndGroupDrag()
{
    auto* a = new TBox(CurrentSheet(), "a", QRect(10, 10, 50, 30), 0x00FFFFFF, Listing);
    auto* b = new TBox(CurrentSheet(), "b", QRect(200, 100, 50, 30), 0x00FFFFFF, Listing);
    TPointer pointer(Layer());

    pointer.Click(Centre(a));
    QVERIFY(Editor->PanelShown());
    pointer.Click(Centre(b), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(SelectedNames(), (QStringList{"a", "b"}));
    QVERIFY(!Editor->PanelShown());                                // two selected: no listing
    pointer.Click(Centre(b), Qt::LeftButton, Qt::ControlModifier); // no toggling
    QCOMPARE(SelectedNames(), (QStringList{"a", "b"}));

    // Ctrl keeps the selection when the drag starts on one of them.
    pointer.Drag(Centre(b), Centre(b) + QPoint(15, 25), Qt::ControlModifier, Qt::NoModifier);
    QCOMPARE(a->pos(), QPoint(25, 35));
    QCOMPARE(b->pos(), QPoint(215, 125));

    // With Ctrl held while moving, each lands on the grid on its own.
    pointer.Drag(Centre(a), Centre(a) + QPoint(7, 7), Qt::ControlModifier, Qt::ControlModifier);
    QCOMPARE(a->pos(), QPoint(30, 40));
    QCOMPARE(b->pos(), QPoint(220, 130));

    // A plain click on one of them selects that one alone.
    pointer.Click(Centre(a));
    QCOMPARE(SelectedNames(), QStringList{"a"});
    QVERIFY(Editor->PanelShown());
}

void TestEditMode::selectionHoldsAtMostHundred()
{
    std::vector<TBox*> boxes;
    for (int i = 0; i < MaxSelection + 1; ++i)
        boxes.push_back(new TBox(CurrentSheet(), QString::number(i),
                                 QRect(10 + (i % 20) * 30, 10 + (i / 20) * 30, 20, 20)));
    TPointer pointer(Layer());
    for (TBox* box : boxes)
        pointer.Click(Centre(box), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(Selection().size(), size_t(MaxSelection));
    QCOMPARE(Selection().back(), ImageOf(boxes[size_t(MaxSelection - 1)]));
    SelectInstrument(boxes.back());
    QCOMPARE(Selection().size(), size_t(MaxSelection));

    ClearSelection();
    SelectInstrument(boxes[3]);
    SelectInstrument(boxes[3]);
    QCOMPARE(SelectedNames(), QStringList{"3"});
}

void TestEditMode::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QList<QPoint>>("steps");

    QTest::newRow("left onto the grid, then by 10, stops at 0")
        << int(Qt::Key_Left) << QPoint(23, 37)
        << QList<QPoint>{{20, 37}, {10, 37}, {0, 37}, {0, 37}};
    QTest::newRow("left from 0") << int(Qt::Key_Left) << QPoint(0, 5) << QList<QPoint>{{0, 5}};
    QTest::newRow("right") << int(Qt::Key_Right) << QPoint(23, 37)
                           << QList<QPoint>{{30, 37}, {40, 37}};
    QTest::newRow("right from the grid")
        << int(Qt::Key_Right) << QPoint(0, 0) << QList<QPoint>{{10, 0}};
    QTest::newRow("up") << int(Qt::Key_Up) << QPoint(23, 37)
                        << QList<QPoint>{{23, 30}, {23, 20}, {23, 10}, {23, 0}, {23, 0}};
    QTest::newRow("down") << int(Qt::Key_Down) << QPoint(23, 37)
                          << QList<QPoint>{{23, 40}, {23, 50}};
}

void TestEditMode::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(QPoint, start);
    QFETCH(QList<QPoint>, steps);

    auto* box = new TBox(CurrentSheet(), "a", QRect(start, QSize(40, 30)), 0x00FFFFFF, Listing);
    // A second one, off the grid, steps by the same rule from its own place.
    auto* other = new TBox(CurrentSheet(), "b", QRect(start + QPoint(301, 201), QSize(40, 30)));
    TPointer pointer(Layer());
    pointer.Click(Centre(box));
    pointer.Click(Centre(other), Qt::LeftButton, Qt::ControlModifier);
    QPoint otherAt = other->pos();

    for (const QPoint& expected : steps) {
        QTest::keyClick(CurrentSheet(), Qt::Key(key));
        QCOMPARE(box->pos(), expected);
        QCOMPARE(ModelPos(box), expected);
        QCOMPARE(ImageOf(box)->pos(), expected);
        switch (key) {
        case Qt::Key_Left:
            otherAt.rx() = ((otherAt.x() - 1) / 10) * 10;
            break;
        case Qt::Key_Right:
            otherAt.rx() = (otherAt.x() / 10) * 10 + 10;
            break;
        case Qt::Key_Up:
            otherAt.ry() = ((otherAt.y() - 1) / 10) * 10;
            break;
        default:
            otherAt.ry() = (otherAt.y() / 10) * 10 + 10;
        }
        QCOMPARE(other->pos(), otherAt);
    }
    // The ring went along.
    const QRect ringAround = ImageOf(box)->geometry().adjusted(-3, -3, 3, 3);
    const QPoint onRing(ringAround.right(), ringAround.center().y());
    QCOMPARE(CurrentSheet()->grab().toImage().pixel(onRing), Rgb(SelectionColor));
}

void TestEditMode::keysLeftAlonePassOn()
{
    int saves = 0;
    Run->Hooks.SaveProject = [&] {
        ++saves;
    };
    auto* box = new TBox(CurrentSheet(), "a", QRect(23, 37, 40, 30));
    SelectInstrument(box);
    // Ctrl+S still saves while something is selected; other keys move nothing.
    QTest::keyClick(CurrentSheet(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saves, 1);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QVERIFY(!EditKeyDown(letter));
    QCOMPARE(box->pos(), QPoint(23, 37));

    // Outside edit mode no key is taken.
    SetEditMode(false);
    SelectInstrument(box);
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QVERIFY(!EditKeyDown(left));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!EditKeyDown(paste));
    QCOMPARE(box->pos(), QPoint(23, 37));
}

void TestEditMode::deleteSelection()
{
    QPointer<TPXElement> a = new TBox(CurrentSheet(), "a", QRect(10, 10, 50, 30), 0, Listing);
    QPointer<TPXElement> b = new TBox(CurrentSheet(), "b", QRect(100, 10, 50, 30));
    QPointer<TPXElement> c = new TBox(CurrentSheet(), "c", QRect(200, 10, 50, 30));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QVERIFY(!EditKeyDown(del)); // nothing selected: nothing done

    TPointer pointer(Layer());
    pointer.Click(Centre(a));
    QVERIFY(Editor->PanelShown());
    QTest::keyClick(CurrentSheet(), Qt::Key_Delete);
    QVERIFY(a.isNull());
    QVERIFY(!Editor->PanelShown());
    QVERIFY(Selection().empty());

    pointer.Click(Centre(b));
    pointer.Click(Centre(c), Qt::LeftButton, Qt::ControlModifier);
    Run->Delete(); // the context menu item and the ribbon button
    QVERIFY(b.isNull());
    QVERIFY(c.isNull());
    QVERIFY(CurrentSheet()->Instruments().empty());
    QVERIFY(Layer()->Images.empty());
    // No ring is left behind on the layer.
    QCOMPARE(CurrentSheet()->grab().toImage().pixel(97, 20), Rgb(DefaultSheetEditColor));
}

void TestEditMode::copyAndPasteKeys()
{
    auto* a = new TBox(CurrentSheet(), "a", QRect(10, 10, 50, 30));
    auto* b = new TBox(CurrentSheet(), "b", QRect(100, 10, 50, 30));
    QList<TPXElement*> copied;
    int pasteAsks = 0;
    Run->Hooks.CopyInstrument = [&](TPXElement* e) {
        copied << e;
    };
    Run->Hooks.PasteInstrument = [&]() -> TPXElement* {
        ++pasteAsks;
        return nullptr;
    };

    QTest::keyClick(CurrentSheet(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(copied.isEmpty());                                       // nothing selected
    QTest::keyClick(CurrentSheet(), Qt::Key_V, Qt::ControlModifier); // pastes all the same
    QCOMPARE(pasteAsks, 1);

    TPointer pointer(Layer());
    pointer.Click(Centre(b));
    pointer.Click(Centre(a), Qt::LeftButton, Qt::ControlModifier);
    QTest::keyClick(CurrentSheet(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copied, QList<TPXElement*>{b});    // the first selected
    QTest::keyClick(CurrentSheet(), Qt::Key_C); // C alone is no copy
    QCOMPARE(copied.size(), 1);
}

void TestEditMode::toBackViaContextMenu()
{
    auto* a = new TBox(CurrentSheet(), "a", QRect(50, 50, 100, 100), 0x000000FF);
    auto* b = new TBox(CurrentSheet(), "b", QRect(70, 70, 100, 100), 0x0000FF00);
    auto* c = new TBox(CurrentSheet(), "c", QRect(90, 90, 100, 100), 0x00FF0000);
    const QPoint overlap(120, 120);
    QCOMPARE(CurrentSheet()->grab().toImage().pixel(overlap), Rgb(0x00FF0000));

    TPointer pointer(Layer());
    pointer.Click(QPoint(180, 180), Qt::RightButton);
    QCOMPARE(SelectedNames(), QStringList{"c"});
    QVERIFY(Run->InstrumentMenu()->isVisible());
    QCOMPARE(Run->ContextTarget(), static_cast<TPXElement*>(c));
    QVERIFY(!Editor->PanelShown());
    QCOMPARE(ChannelListHides, 1);

    Run->InstrumentMenu()->actions().at(1)->trigger(); // "Nach Hinten"
    Run->InstrumentMenu()->hide();
    QCOMPARE(CurrentSheet()->Instruments(), (std::vector<TPXElement*>{c, a, b}));
    QCOMPARE(PictureStacking(*Layer()), (QStringList{"c", "a", "b"}));
    const QByteArray saved = Save();
    QVERIFY(saved.indexOf("denom \"c\"") >= 0);
    QVERIFY(saved.indexOf("denom \"c\"") < saved.indexOf("denom \"a\""));
    QVERIFY(saved.indexOf("denom \"a\"") < saved.indexOf("denom \"b\""));
    // Its picture went behind the others, the ring stays on top.
    QImage shot = CurrentSheet()->grab().toImage();
    QCOMPARE(shot.pixel(overlap), Rgb(0x0000FF00));
    QCOMPARE(shot.pixel(QPoint(88, 120)), Rgb(SelectionColor));
    // A press now hits what is on top there.
    pointer.Click(overlap);
    QCOMPARE(SelectedNames(), QStringList{"b"});

    // Loading the saved file stacks them the same way.
    Run->ResetSheets();
    QBuffer file;
    file.setData(saved);
    file.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(file);
    const std::vector<TPXElement*> loaded = CurrentSheet()->Instruments();
    QCOMPARE(Names(loaded), (QStringList{"c", "a", "b"}));
    QCOMPARE(loaded.front()->pos(), QPoint(90, 90));
    QCOMPARE(PictureStacking(*Layer()), (QStringList{"c", "a", "b"}));
}

void TestEditMode::emptyPlaceOfTheLayer()
{
    auto* box = new TBox(CurrentSheet(), "a", QRect(10, 10, 50, 30), 0x00FFFFFF, Listing);
    TPointer pointer(Layer());
    pointer.Click(Centre(box));
    QVERIFY(Editor->PanelShown());
    ChannelListHides = 0;

    pointer.Click(QPoint(400, 300));
    QVERIFY(Selection().empty());
    QVERIFY(!Editor->PanelShown());
    QCOMPARE(ChannelListHides, 1);
    QVERIFY(!Run->SheetMenu()->isVisible());

    pointer.Click(QPoint(400, 300), Qt::RightButton);
    QVERIFY(Run->SheetMenu()->isVisible());
    QVERIFY(!Run->InstrumentMenu()->isVisible());
    Run->SheetMenu()->hide();

    // A drag over the empty layer moves nothing.
    SelectInstrument(box);
    pointer.Drag(QPoint(400, 300), QPoint(450, 350));
    QCOMPARE(box->pos(), QPoint(10, 10));
}

void TestEditMode::ringPixels()
{
    auto* box = new TBox(CurrentSheet(), "a", QRect(50, 40, 60, 40), 0x0080FF80);
    new TBox(CurrentSheet(), "b", QRect(300, 40, 60, 40), 0x0080FF80);
    SelectInstrument(box);
    const QImage shot = CurrentSheet()->grab().toImage();
    const QRgb ring = Rgb(SelectionColor);
    const QRgb layer = Rgb(DefaultSheetEditColor);
    const QRgb frame = Rgb(clSilver);

    // A 3-px band around the picture on all four sides, corners included.
    for (int d = 1; d <= 3; ++d) {
        QCOMPARE(shot.pixel(50 - d, 60), ring);
        QCOMPARE(shot.pixel(109 + d, 60), ring);
        QCOMPARE(shot.pixel(80, 40 - d), ring);
        QCOMPARE(shot.pixel(80, 79 + d), ring);
        QCOMPARE(shot.pixel(50 - d, 40 - d), ring);
        QCOMPARE(shot.pixel(109 + d, 79 + d), ring);
    }
    QCOMPARE(shot.pixel(46, 60), layer);
    QCOMPARE(shot.pixel(113, 60), layer);
    QCOMPARE(shot.pixel(80, 36), layer);
    QCOMPARE(shot.pixel(80, 83), layer);
    // The picture itself is not covered.
    QCOMPARE(shot.pixel(50, 60), frame);
    QCOMPARE(shot.pixel(109, 79), frame);
    QCOMPARE(shot.pixel(80, 60), Rgb(0x0080FF80));
    // The unselected one wears no ring.
    QCOMPARE(shot.pixel(298, 60), layer);

    auto* third = new TBox(CurrentSheet(), "c", QRect(90, 70, 120, 60), 0x00C08040);
    ClearSelection();
    SelectInstrument(box);
    SelectInstrument(third);
    ImageOf(box)->RaiseImage();
    const QString dir = qEnvironmentVariable("PLEXATO_SHOTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(Run->grab().save(dir + "/editmode_selection.png"));
    }
}

void TestEditMode::leavingEditMode()
{
    auto* box = new TBox(CurrentSheet(), "a", QRect(10, 10, 50, 30), 0x00FFFFFF, Listing);
    QList<TColor> tabColours;
    Run->Hooks.ColorTabBar = [&](TColor c) {
        tabColours << c;
    };
    SelectInstrument(box);
    EnterRunLook();
    QVERIFY(!EditModeActive());
    QVERIFY(Selection().empty());
    QVERIFY(!Layer()->isVisible());
    QCOMPARE(Run->Color(), RunSheetRunColor);
    QCOMPARE(tabColours, QList<TColor>{DefaultSheetRunColor});
    // The pointer reaches the instrument itself now.
    QCOMPARE(CurrentSheet()->childAt(QPoint(55, 35)), static_cast<QWidget*>(box));

    // Changes made meanwhile show in the picture when edit mode returns.
    box->Model().SetBackColor(0x00000080);
    box->Model().SetLeft(200);
    box->Model().SetTop(100);
    EnterEditLook();
    QVERIFY(EditModeActive());
    QVERIFY(Layer()->isVisible());
    QCOMPARE(Run->Color(), RunSheetEditColor);
    QCOMPARE(tabColours.last(), DefaultSheetEditColor);
    QCOMPARE(ImageOf(box)->geometry(), QRect(200, 100, 50, 30));
    QCOMPARE(CurrentSheet()->grab().toImage().pixel(240, 125), Rgb(0x00000080));
}

void TestEditMode::instrumentGoneWhileSelected()
{
    QPointer<TPXElement> a = new TBox(CurrentSheet(), "a", QRect(10, 10, 50, 30));
    auto* b = new TBox(CurrentSheet(), "b", QRect(100, 10, 50, 30));
    SelectInstrument(a);
    SelectInstrument(b);
    delete a.data(); // a project reset, a paste undone, another sheet deleted ...
    QCOMPARE(SelectedNames(), QStringList{"b"});
    UpdateFrames();
    QTest::keyClick(CurrentSheet(), Qt::Key_Right);
    QCOMPARE(b->pos(), QPoint(110, 10));

    // A selection on a sheet that goes away goes with it.
    TSheet* second = Run->AddSheet();
    Run->SheetChange(1);
    auto* c = new TBox(second, "c", QRect(10, 10, 50, 30));
    SelectInstrument(c);
    DeleteSheet(1);
    QVERIFY(Selection().empty());
}

PLEXATO_TEST_CLASS(TestEditMode)
#include "tst_uEditMode.moc"
