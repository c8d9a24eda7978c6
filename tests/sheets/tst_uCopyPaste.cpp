// Copy and paste of instruments through the system clipboard, worked with
// real clicks and keys in edit mode: what travels (kind, size, font, colour)
// and what does not (name, formula, kind values), where the copy lands, and
// that any clipboard content that is not a copied instrument pastes nothing.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "instruments/uPXNumericDisp.h"
#include "models/uElementStream.h"
#include "models/uNumericDispModel.h"
#include "models/uProjectModel.h"
#include "sheets/uCopyPaste.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

using PlexatoTest::ClickMenuItem;

// Returns the instrument's edit picture, or null when its EditFrame holds no TEditComp; the
// dynamic_cast also yields null for an empty frame.
TEditComp* ImageOf(TPXElement* e)
{
    return dynamic_cast<TEditComp*>(e->EditFrame.get());
}

// Keeps the numeric display models in the order the sheet model lists its instruments, skipping
// other kinds. The tests rely on that order: the source comes first, then each paste in turn.
std::vector<TNumericDispModel*> Displays(TSheet* sheet)
{
    std::vector<TNumericDispModel*> list;
    for (TPXModel* e : sheet->Model().Instruments())
        if (auto* d = dynamic_cast<TNumericDispModel*>(e))
            list.push_back(d);
    return list;
}

// An empty format leaves the QMimeData with no formats at all, which the "empty clipboard" row
// needs. The clipboard takes ownership through release, so the unique_ptr must not delete it.
void SetClipboard(const QString& format, const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    if (!format.isEmpty())
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data.release());
}

} // namespace

// Each test builds a fresh run window in init and tears it down in cleanup, so no instrument or
// clipboard content carries over between tests.
class TestCopyPaste : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void copyTravelsToAnotherSheet();
    void pasteTwiceStacksAtTopLeft();
    void contextMenusCopyAndPaste();
    void foreignContentPastesNothing_data();
    void foreignContentPastesNothing();

private:
    QByteArray Save();
    TPXNumericDisp* NewDisplay(TSheet* sheet, QRect bounds);
    void ClickImage(TPXElement* e, Qt::MouseButton button = Qt::LeftButton);

    // Run is parented to WorkArea, so resetting WorkArea frees it too; Run is only a borrowed
    // pointer.
    std::unique_ptr<QWidget> WorkArea;
    TRunSheet* Run = nullptr;
};

PLEXATO_TEST_CLASS(TestCopyPaste)

void TestCopyPaste::initTestCase()
{
    // Registers the display kind once for all tests, so pasted data naming it can be turned back
    // into an instrument.
    TPXNumericDisp::Register();
}

void TestCopyPaste::init()
{
    // Edit mode gets no property editor here; the run sheet is created afterwards and connected to
    // it.
    InitEditMode(nullptr);
    WorkArea = std::make_unique<QWidget>();
    WorkArea->resize(800, 600);
    Run = new TRunSheet(WorkArea.get());
    ConnectEditMode(*Run);
    WorkArea->show();
    // The window must be exposed and active, or the key clicks below would not reach the sheet.
    QVERIFY(QTest::qWaitForWindowExposed(WorkArea.get()));
    WorkArea->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(WorkArea.get()));
    EnterEditLook();
    // Clears the clipboard so a copy left by an earlier test cannot be pasted in this one.
    QGuiApplication::clipboard()->clear();
}

void TestCopyPaste::cleanup()
{
    // Destroying the window removes the run sheet before edit mode is shut down.
    WorkArea.reset();
    Run = nullptr;
    DoneEditMode();
    // Checks that no instrument made by the test survives the teardown.
    QVERIFY(MainProject().Sheets().front()->Instruments().empty());
}

QByteArray TestCopyPaste::Save()
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    // An empty array on failure makes the count in pasteTwiceStacksAtTopLeft come out as 0.
    if (!MainProject().SaveToDevice(file))
        return {};
    return file.data();
}

TPXNumericDisp* TestCopyPaste::NewDisplay(TSheet* sheet, QRect bounds)
{
    auto* d = new TPXNumericDisp(sheet);
    // The bounds go through the model, and RefreshLayer then builds the picture that ClickImage
    // presses on.
    d->Model().SetLeft(bounds.x());
    d->Model().SetTop(bounds.y());
    d->Model().SetWidth(bounds.width());
    d->Model().SetHeight(bounds.height());
    RefreshLayer(*sheet);
    return d;
}

void TestCopyPaste::ClickImage(TPXElement* e, Qt::MouseButton button)
{
    TEditComp* image = ImageOf(e);
    QVERIFY(image);
    // The point is in the picture's own coordinates, so it hits any picture at least 6 px wide and
    // high, wherever it stands.
    QTest::mouseClick(image, button, {}, QPoint(5, 5));
}

void TestCopyPaste::copyTravelsToAnotherSheet()
{
    TSheet* first = CurrentSheet();
    TSheet* second = Run->AddSheet();
    TPXNumericDisp* source = NewDisplay(first, QRect(40, 30, 300, 80));
    TNumericDispModel& m = source->Model();
    m.SetName("Druck");
    m.SetSource("#5+1");
    m.SetDecimals(3);
    TFontSpec font = m.Font();
    font.Size = 22;
    font.Bold = true;
    m.SetFont(font);
    m.SetBackColor(0x0000FFFF);

    // A click selects the instrument, and then Ctrl+C on the sheet copies it.
    ClickImage(source);
    QTest::keyClick(first, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{TCopyPaste::Format}); // nothing else

    // Index 1 is the second sheet, added above.
    Run->SheetChange(1);
    QCOMPARE(CurrentSheet(), second);
    QTest::keyClick(second, Qt::Key_V, Qt::ControlModifier);

    QCOMPARE(Displays(first).size(), size_t(1));
    const std::vector<TNumericDispModel*> pasted = Displays(second);
    QCOMPARE(pasted.size(), size_t(1));
    const TNumericDispModel fresh;
    const TNumericDispModel& copy = *pasted.front();
    // The copy keeps its size but lands at the top left, although the source stood at (40, 30).
    QCOMPARE(QRect(copy.Left(), copy.Top(), copy.Width(), copy.Height()), QRect(0, 0, 300, 80));
    QCOMPARE(copy.Font(), font);
    QCOMPARE(copy.GetBackColor(), TColor(0x0000FFFF));
    // Name, source and decimals are not carried over; they equal a new model's defaults.
    QCOMPARE(copy.Name(), fresh.Name());
    QCOMPARE(copy.Source(), fresh.Source());
    QCOMPARE(copy.Decimals(), fresh.Decimals());
    // The copy has its widget and its picture where the user looks.
    TPXElement* view = ViewOf(&copy);
    QVERIFY(view && view->parentWidget() == second);
    QVERIFY(ImageOf(view));
    QCOMPARE(ImageOf(view)->geometry(), QRect(0, 0, 300, 80));
}

void TestCopyPaste::pasteTwiceStacksAtTopLeft()
{
    TSheet* sheet = CurrentSheet();
    TPXNumericDisp* source = NewDisplay(sheet, QRect(200, 100, 120, 60));
    ClickImage(source);
    QTest::keyClick(sheet, Qt::Key_C, Qt::ControlModifier);
    // Counts how often the kind's name appears in the saved project; one paste must add exactly
    // one.
    const int before = int(Save().count("PXNUMERICDISP"));

    QTest::keyClick(sheet, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(int(Save().count("PXNUMERICDISP")), before + 1);
    QTest::keyClick(sheet, Qt::Key_V, Qt::ControlModifier);

    const std::vector<TNumericDispModel*> all = Displays(sheet);
    QCOMPARE(all.size(), size_t(3));
    // The source stays first in the list, and both copies follow it, one after the other.
    QCOMPARE(all[0], &source->Model());
    QVERIFY(all[1] != all[2]);
    for (TNumericDispModel* copy : {all[1], all[2]})
        QCOMPARE(QRect(copy->Left(), copy->Top(), copy->Width(), copy->Height()),
                 QRect(0, 0, 120, 60));
    // The later one is on top, also for the pointer on the edit layer.
    QCOMPARE(sheet->EditLayer->childAt(10, 10), ImageOf(ViewOf(all[2])));
}

void TestCopyPaste::contextMenusCopyAndPaste()
{
    TSheet* sheet = CurrentSheet();
    TPXNumericDisp* source = NewDisplay(sheet, QRect(300, 200, 150, 50));
    // A right click opens the instrument menu, and its "Kopieren" item fills the clipboard.
    ClickImage(source, Qt::RightButton);
    ClickMenuItem(Run->InstrumentMenu(), "Kopieren");
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(TCopyPaste::Format));

    // The sheet's own menu, opened on an empty place.
    QTest::mouseClick(sheet->EditLayer, Qt::RightButton, {}, QPoint(600, 500));
    // Pastes from the sheet menu, which was opened on an empty place of the layer.
    ClickMenuItem(Run->SheetMenu(), "Einfügen");
    QCOMPARE(Displays(sheet).size(), size_t(2));

    // And the instrument menu's paste.
    ClickImage(source, Qt::RightButton);
    ClickMenuItem(Run->InstrumentMenu(), "Einfügen");
    const std::vector<TNumericDispModel*> all = Displays(sheet);
    QCOMPARE(all.size(), size_t(3));
    // The third display, pasted from the instrument menu, keeps the source's 150 x 50 size.
    QCOMPARE(QSize(all[2]->Width(), all[2]->Height()), QSize(150, 50));
}

void TestCopyPaste::foreignContentPastesNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");

    const QString ours = TCopyPaste::Format;
    // A well-formed start of copied data; several rows below cut or alter it.
    const QByteArray good = "PXELEMENT 1\nPXNUMERICDISP\nsize x=300 y=80\n";
    QTest::newRow("empty clipboard") << QString() << QByteArray();
    QTest::newRow("text only") << "text/plain" << QByteArray("PXELEMENT 1\nPXNUMERICDISP\n");
    QTest::newRow("no bytes") << ours << QByteArray();
    QTest::newRow("three bytes") << ours << QByteArray("PXE");
    QTest::newRow("signature cut") << ours << good.left(10);
    QTest::newRow("signature only") << ours << QByteArray("PXELEMENT 1\n");
    QTest::newRow("other signature") << ours << QByteArray(good).replace("1\n", "2\n");
    QTest::newRow("unknown kind") << ours << QByteArray("PXELEMENT 1\nPXNOSUCHKIND\n");
    QTest::newRow("a class tag, not a set name")
        << ours << QByteArray("PXELEMENT 1\nPXNumericDisp\n");
    QTest::newRow("kind with a tail") << ours << QByteArray("PXELEMENT 1\nPXNUMERICDISPX\n");
    QTest::newRow("the sheet set") << ours << QByteArray("PXELEMENT 1\nPXSHEET\n");
    QTest::newRow("zero bytes") << ours << QByteArray(64, '\0');
    // Exceeds TElementStream::MaxBytes by the length of good.
    QTest::newRow("too long") << ours << good + QByteArray(TElementStream::MaxBytes, ' ');
}

void TestCopyPaste::foreignContentPastesNothing()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    SetClipboard(format, bytes);
    TSheet* sheet = CurrentSheet();
    // Tries both paths, the Ctrl+V key and the sheet menu's "Einfügen"; neither may add an
    // instrument.
    QTest::keyClick(sheet, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(sheet->EditLayer, Qt::RightButton, {}, QPoint(600, 500));
    ClickMenuItem(Run->SheetMenu(), "Einfügen");
    QVERIFY(sheet->Model().Instruments().empty());
}

#include "tst_uCopyPaste.moc"
