// Sheet backgrounds: the picture scaled by its four modes and drawn at the
// top left corner, cut at the sheet's edges, in run and edit look; a picture
// that cannot be read leaves the colour, is reported once and does not stop
// a project from loading; the background listing's size row follows the mode.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "instruments/uPXNumericDisp.h"
#include "models/uProjectModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyForm.h"
#include "properties/uPropertyRows.h"
#include "sheets/uEditMode.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "sheets/uSheetBckgnd.h"
#include "uikit/uColors.h"
#include "uikit/uPictureLoader.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// 400 × 200: red on the left half, blue on the right half.
QString WritePicture(const QTemporaryDir& dir)
{
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Only columns 200 to 399 are repainted, so the colour split sits exactly at the middle; after
    // any scaling the left edge stays red and the right edge blue, and a few sampled pixels show
    // which part of the picture landed where.
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    // The file lives in the temporary directory, so it goes away together with Dir when the test
    // class ends.
    const QString path = dir.filePath("back.png");
    image.save(path);
    return path;
}

// Turns a project colour into the RGB value that a grabbed pixel is compared with, going through
// ToQColor, so expected colours can be written in the project file's own colour notation.
QRgb Rgb(TColor c)
{
    return ToQColor(c).rgb();
}

} // namespace

class TestSheetBckgnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void cutAtTheSheetEdges();
    void editLookShowsThePictureOnTheEditColour();
    void unreadablePictureKeepsColourAndLoads_data();
    void unreadablePictureKeepsColourAndLoads();
    void sizeRowFollowsTheMode_data();
    void sizeRowFollowsTheMode();

private:
    // WorkArea owns the run sheet and every widget below it; cleanup resets it and then clears
    // Run, which is only a raw pointer into that tree.
    std::unique_ptr<QWidget> WorkArea;
    TRunSheet* Run = nullptr;
    QTemporaryDir Dir;
    QString Picture;
    // Collects every message passed to the picture report hook; init clears it, so the counts in
    // the unreadable-picture test start from zero.
    QStringList Reports;
};

PLEXATO_TEST_CLASS(TestSheetBckgnd)

void TestSheetBckgnd::initTestCase()
{
    // Registering the numeric display lets a PXNUMERICDISP block in a loaded project create an
    // instrument. The unreadable-picture test counts that instrument to show reading went on past
    // the bad picture.
    TPXNumericDisp::Register();
    QVERIFY(Dir.isValid());
    // The picture is written once for the whole class, and every test reads the same 400 × 200
    // file.
    Picture = WritePicture(Dir);
}

void TestSheetBckgnd::init()
{
    // The 800 × 600 parent fixes the sheet size that the cut test measures against.
    WorkArea = std::make_unique<QWidget>();
    WorkArea->resize(800, 600);
    Run = new TRunSheet(WorkArea.get());
    WorkArea->show();
    Reports.clear();
    // The hook is installed before any test sets a picture, so every report made during a test
    // lands in Reports.
    SetPictureReport([this](const QString& message) { Reports << message; });
}

void TestSheetBckgnd::cleanup()
{
    // The hook goes first because its lambda captures this and Reports.
    SetPictureReport(nullptr);
    WorkArea.reset();
    Run = nullptr;
}

void TestSheetBckgnd::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("drawn");

    // Expected sizes for the 400 × 200 picture. fixWidth keeps the ratio from the width, so 1000
    // gives 1000 × 500 and the height 77 is ignored. fixHeight at 300 gives 600 × 300. orig
    // ignores both values. stretch takes both as given.
    QTest::newRow("fixWidth") << "fixWidth" << 1000 << 77 << QSize(1000, 500);
    QTest::newRow("fixHeight") << "fixHeight" << 77 << 300 << QSize(600, 300);
    QTest::newRow("orig") << "orig" << 1000 << 300 << QSize(400, 200);
    QTest::newRow("stretch") << "stretch" << 640 << 100 << QSize(640, 100);
    // A width of 301 at the 2:1 ratio gives 150.5, and the expected 151 shows the height is
    // rounded rather than cut down to 150.
    QTest::newRow("fixWidth, odd ratio") << "fixWidth" << 301 << 77 << QSize(301, 151);
}

void TestSheetBckgnd::modes()
{
    QFETCH(QString, mode);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, drawn);

    // As a project file sets them.
    QByteArray text = "PXSHEET\nname \"Blatt 1\"\npicFile \"" + Picture.toUtf8() + "\"\npicMode " +
                      mode.toUtf8() + "\npicWidth " + QByteArray::number(width) + "\npicHeight " +
                      QByteArray::number(height) + "\nbckColor $0000FF00\n";
    // The QBuffer reads the text in place, and LoadFromDevice reads it as it would a project file.
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(file);
    TSheet* sheet = CurrentSheet();
    // Scaled() holds the picture at its drawn size, and it is checked before any painting is
    // looked at.
    QCOMPARE(sheet->Background().Scaled().size(), drawn);

    const QImage shot = sheet->grab().toImage();
    // The sampled corners are clipped to the sheet. For example, fixWidth draws 1000 × 500, which
    // is wider than the 800-wide sheet, and only the visible part appears in the grab.
    const int w = std::min(drawn.width(), sheet->width());
    const int h = std::min(drawn.height(), sheet->height());
    // A pixel two in from the top left must be red, because the picture starts at the sheet's top
    // left corner. A pixel three in from the bottom right of the drawn area must be blue.
    QCOMPARE(shot.pixel(2, 2), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(w - 3, h - 3), qRgb(0, 0, 255));
    // There is background to check only where the picture ends before the sheet's edge. For
    // example, orig draws 400 × 200, so x = 402 must show the bckColor value.
    if (w < sheet->width())
        QCOMPARE(shot.pixel(w + 2, 2), Rgb(0x0000FF00));
    if (h < sheet->height())
        QCOMPARE(shot.pixel(2, h + 2), Rgb(0x0000FF00));
    // Only the fixHeight row saves a screenshot, so each run keeps one picture of the look.
    if (QTest::currentDataTag() == QByteArray("fixHeight"))
        PlexatoTest::SaveShot(shot, "background.png");
}

void TestSheetBckgnd::cutAtTheSheetEdges()
{
    TSheetModel& model = CurrentSheet()->Model();
    model.SetPicFile(Picture);
    // Mode 0 keeps width and height as they are set, as the first row of the listing test shows
    // with 1000 × 300.
    model.SetPicMode(0);
    model.SetPicWidth(2000);
    model.SetPicHeight(1500);
    TSheet* sheet = CurrentSheet();
    const QImage shot = sheet->grab().toImage();
    // The grab covers only the sheet, 800 × 579, so the 2000 × 1500 picture is cut at those edges.
    QCOMPARE(shot.size(), QSize(800, 579));
    // Column 5 lies in the left half on every row, so a red pixel on the last row, 578, shows the
    // picture reaches the bottom edge.
    QCOMPARE(shot.pixel(5, 578), qRgb(255, 0, 0));   // the left half reaches the bottom
    // The last visible column, 799, is still below the stretched half-way mark at 1000, so it
    // shows red.
    QCOMPARE(shot.pixel(799, 300), qRgb(255, 0, 0)); // 800 of 2000: still the red half
    // Values above 9000 are ignored.
    model.SetPicWidth(9001);
    // The rejected value is not clamped to the bound; the earlier 2000 stays in place.
    QCOMPARE(model.PicWidth(), 2000);
}

void TestSheetBckgnd::editLookShowsThePictureOnTheEditColour()
{
    // Edit mode is set up and joined to this run sheet before EnterEditLook. The test undoes these
    // steps in reverse order at its end with EnterRunLook and DoneEditMode.
    InitEditMode(nullptr);
    ConnectEditMode(*Run);
    EnterEditLook();
    TSheetModel& model = CurrentSheet()->Model();
    model.SetPicFile(Picture);
    // Mode 3 is the original size, 400 × 200, as the last row of the listing test shows, so x =
    // 410 lies beyond the picture.
    model.SetPicMode(3);
    // In the edit look the area beside the picture takes the edit colour rather than bckColor.
    model.SetEditColor(0x00123456);
    const QImage shot = CurrentSheet()->grab().toImage();
    QCOMPARE(shot.pixel(10, 10), qRgb(255, 0, 0));
    // The point (390, 190) lies near the bottom right of the unscaled picture, in its blue half.
    QCOMPARE(shot.pixel(390, 190), qRgb(0, 0, 255));
    QCOMPARE(shot.pixel(410, 10), Rgb(0x00123456));
    EnterRunLook();
    DoneEditMode();
}

void TestSheetBckgnd::unreadablePictureKeepsColourAndLoads_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written to the file when not empty

    // Each path lies in the temporary directory, and "." names the directory itself.
    QTest::newRow("missing") << "nowhere.png" << QByteArray();
    // This content is written to the file but cannot be read as a picture.
    QTest::newRow("not a picture") << "broken.png" << QByteArray("\x89PNG\r\n\x1a\nrubbish");
    QTest::newRow("a folder") << "." << QByteArray();
    // Opening a pipe would wait for a writer and stop the project loading.
    QTest::newRow("a pipe") << "pipe.png" << QByteArray();
    // The length 29 is passed explicitly because the bytes contain zeros, which would end a plain
    // string literal early.
    QTest::newRow("a size beyond the bound")
        << "huge.png"
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0", 29);
}

void TestSheetBckgnd::unreadablePictureKeepsColourAndLoads()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = Dir.filePath(file);
    // The fifo is made before the content step, and its row has no content, so nothing opens it
    // here.
    if (file == "pipe.png")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The missing and folder rows write nothing, so their path either does not exist or is the
    // directory.
    if (!content.isEmpty()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // The numeric display block after the sheet keys is there to show that loading continues after
    // the picture fails.
    QByteArray text = "PXSHEET\nname \"Blatt 1\"\npicFile \"" + path.toUtf8() +
                      "\"\nbckColor $00336699\nPXNUMERICDISP\ndenom \"after\"\n";
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    MainProject().LoadFromDevice(buffer);

    TSheet* sheet = CurrentSheet();
    // The file name is kept as it was read, even though no picture came of it.
    QCOMPARE(sheet->Model().PicFile(), path);
    QCOMPARE(sheet->Model().Instruments().size(), size_t(1)); // the rest was read
    // A null Scaled() means there is nothing to draw, so only the background colour shows.
    QVERIFY(sheet->Background().Scaled().isNull());
    QCOMPARE(sheet->grab().toImage().pixel(700, 500), Rgb(0x00336699)); // beside "after"
    // Told once, however often the sheet is painted or scaled again.
    sheet->Model().SetPicMode(0);
    sheet->Model().SetPicWidth(300);
    sheet->grab();
    QCOMPARE(Reports.size(), 1);
    QVERIFY(Reports.front().contains(path));
    // A good picture and then the bad one again: told again.
    sheet->Model().SetPicFile(Picture);
    // The good picture gives a scaled image again straight away, before the bad path is set back.
    QVERIFY(!sheet->Background().Scaled().isNull());
    sheet->Model().SetPicFile(path);
    QCOMPARE(Reports.size(), 2);
    QVERIFY(sheet->Background().Scaled().isNull());
}

void TestSheetBckgnd::sizeRowFollowsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("widthEditable");
    QTest::addColumn<bool>("heightEditable");

    // Requested 1000 × 300 for a 400 × 200 picture.
    QTest::newRow("Strecken") << 0 << "1000"
                              << "300" << true << true;
    // Fixed width keeps 1000 and derives the height from the 2:1 ratio, 1000 / 2 = 500; only the
    // width can be edited.
    QTest::newRow("Feste Breite") << 1 << "1000"
                                  << "500" << true << false;
    // Fixed height keeps 300 and derives the width, 300 × 2 = 600; only the height can be edited.
    QTest::newRow("Feste Höhe") << 2 << "600"
                                << "300" << false << true;
    // Original size shows the picture's own 400 × 200 and locks both fields.
    QTest::newRow("Originalgröße") << 3 << "400"
                                   << "200" << false << false;
}

void TestSheetBckgnd::sizeRowFollowsTheMode()
{
    QFETCH(int, mode);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, widthEditable);
    QFETCH(bool, heightEditable);

    // The editor lives on the stack, and its panel is a child of WorkArea. InitPanel is called
    // again at the end, while both still exist.
    TPropertyEditor editor;
    auto* panel = new QWidget(WorkArea.get());
    panel->setGeometry(400, 0, 400, 600);
    auto* form = new TPropertyForm(WorkArea.get());
    // Install comes before InitPanel and ShowSheetBackground, so the listing's rows are built into
    // this panel.
    form->Install(panel, editor);
    editor.InitPanel();
    TSheetModel& model = CurrentSheet()->Model();
    model.SetPicFile(Picture);
    model.SetPicWidth(1000);
    model.SetPicHeight(300);
    // The model values are set before the listing is shown, so the size row starts from 1000 ×
    // 300.
    ShowSheetBackground(editor);
    QVERIFY(editor.PanelShown());

    // The widgets are found by type, which assumes the background listing has exactly one choice
    // box and one integer pair.
    QComboBox* modes = panel->findChild<TEEEAuswahlbox*>()->Box;
    auto* size = panel->findChild<TEEEIntPaar*>();
    QVERIFY(modes && size);
    // End and then Home change the selection whichever entry the box held, and leave it on the
    // first mode; each Down press then moves one mode on, so mode n takes n presses.
    QTest::keyClick(modes, Qt::Key_End);
    QTest::keyClick(modes, Qt::Key_Home);
    for (int i = 0; i < mode; ++i)
        QTest::keyClick(modes, Qt::Key_Down);
    QCOMPARE(model.PicMode(), mode);
    QCOMPARE(size->Edit1->text(), width);
    QCOMPARE(size->Edit2->text(), height);
    QCOMPARE(size->Edit1->isEnabled(), widthEditable);
    QCOMPARE(size->Edit2->isEnabled(), heightEditable);
    // Only an enabled width field is typed into. Return commits 800 to the model in place of 1000.
    if (widthEditable) {
        size->Edit1->selectAll();
        QTest::keyClicks(size->Edit1, "800");
        QTest::keyClick(size->Edit1, Qt::Key_Return);
        QCOMPARE(model.PicWidth(), 800);
    }
    editor.InitPanel();
}

#include "tst_uSheetBckgnd.moc"
