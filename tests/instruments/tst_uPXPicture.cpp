// The picture instrument's widget: the picture on show in each of the five
// view modes, read at the size it is drawn at; pictures that cannot be read
// (a pipe, a missing file, a size beyond the bound, another format, damaged
// data) leave the grey panel and are told once per file name; index 0 hides
// it in the run view; the listing's file rows follow the count and the size
// row follows the mode.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXPicture.h"
#include "models/uPictureModel.h"
#include "models/uProjectModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"
#include "uikit/uPictureLoader.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScopeGuard>
#include <QtTest>

#include <sys/stat.h>

namespace {

using P = TPictureModel;

// The empty panel's colour; every unreadable picture must leave exactly this at the panel's
// centre.
const QColor Grey(128, 128, 128);

// w × h: red on the left half, blue on the right half.
QImage Halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    // For an odd w the extra middle column is blue, because w / 2 rounds down.
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

// A colour up to the blur of scaling.
bool Near(const QColor& a, const QColor& b)
{
    // Each channel must be within 39; red and blue differ by 255 in two channels, so the check
    // cannot mistake one for the other.
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

QStringList ShownFileRows(TEEListing& listing)
{
    // Walks captions 1 to MaxPictures; a missing row returns a single marker entry so the
    // comparison fails naming that caption, and hidden rows are left out.
    QStringList shown;
    for (int k = 1; k <= P::MaxPictures; ++k) {
        const QString caption = QStringLiteral("Bilddatei (=%1)").arg(k);
        TEEEintrag* row = RowByCaption(listing, caption);
        if (!row)
            return {"<no row " + caption + ">"};
        if (!row->isHidden())
            shown << caption;
    }
    return shown;
}

} // namespace

// Dir holds the picture files for the whole run, and Reports collects every message the picture
// code reports during a slot.
class TestPXPicture : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void viewModes_data();
    void viewModes();
    void fiveModesOnOneSheet();
    void keptAtTheDrawnSize();
    void valueChoosesThePicture();
    void indexZeroHidesInTheRunView();
    void unreadablePictureLeavesTheGreyPanel_data();
    void unreadablePictureLeavesTheGreyPanel();
    void loaderDecodesOnlyItsFormats();
    void fileRowsFollowTheCount();
    void sizeRowFollowsTheMode_data();
    void sizeRowFollowsTheMode();
    void listingInEnglish();

private:
    TPXPicture* NewPicture() { return new TPXPicture(Sheet.get()); }
    QString Save(const QImage& image, const QString& name, const char* format = nullptr);

    // Made once for the run, so a file name saved by several slots, such as halves.png, is simply
    // written again.
    QTemporaryDir Dir;
    QStringList Reports;
};

void TestPXPicture::initTestCase()
{
    InitOperators();
    InitFunctions();
    // Every slot saves into Dir, so a directory that could not be made stops the run here.
    QVERIFY(Dir.isValid());
}

void TestPXPicture::init()
{
    Start(700, 500, false);
    Reports.clear();
    // Reports is cleared for each slot, so the counts the slots check cover only their own
    // reports.
    SetPictureReport([this](const QString& message) { Reports << message; });
}

void TestPXPicture::cleanup()
{
    SetPictureReport(nullptr);
    // indexZeroHidesInTheRunView sets these hooks with a lambda that holds a local by reference,
    // and clearing them keeps later slots from calling it after that local is gone.
    MainProject().Hooks.SetVisible = nullptr;
    MainProject().Hooks.EditModeActive = nullptr;
    Stop();
}

QString TestPXPicture::Save(const QImage& image, const QString& name, const char* format)
{
    const QString path = Dir.filePath(name);
    // An empty path means the save failed, which callers check with isEmpty.
    return image.save(path, format) ? path : QString();
}

void TestPXPicture::defaults()
{
    TPXPicture* picture = NewPicture();
    QVERIFY(Sheet->Model().Holds(&picture->Model()));
    QCOMPARE(picture->geometry(), QRect(0, 0, 200, 200));
    // The panel is inset 6 px on each side: 200 − 12 = 188.
    QCOMPARE(picture->ImagePanel()->geometry(), QRect(6, 6, 188, 188));
    const QImage shot = picture->grab().toImage();
    QCOMPARE(shot.pixelColor(100, 100), Grey);
    QCOMPARE(shot.pixelColor(2, 100), QColor(192, 192, 192)); // the silver frame
    QCOMPARE(picture->CaptionLabel()->pos(), QPoint(4, 2));
    QCOMPARE(picture->CaptionLabel()->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    picture->Model().SetName("Ventil");
    picture->Model().SetSource("#4");
    picture->Model().SetShowName(true);
    picture->Model().SetShowSource(true);
    // Name and formula are joined by '=' when both are shown.
    QCOMPARE(picture->CaptionLabel()->text(), QStringLiteral("Ventil=#4"));
    PlexatoTest::SaveShot(picture->grab().toImage(), "picture-new.png");
}

// A 400 × 200 picture, red on the left half and blue on the right, in each
// mode: the instrument's size after the mode, and the colours at points of
// the inner panel (which starts 6 px in).
void TestPXPicture::viewModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("after");
    QTest::addColumn<QSize>("kept");
    QTest::addColumn<QList<QPoint>>("red");
    QTest::addColumn<QList<QPoint>>("blue");
    // Panel 150 × 100: the picture takes the height, 200 wide, and its right
    // quarter is cut off.
    QTest::newRow("fit") << int(P::ModeFit) << QSize(162, 112) << QSize(162, 112) << QSize(200, 100)
                         << QList<QPoint>{{10, 10}, {90, 100}}
                         << QList<QPoint>{{115, 10}, {150, 100}};
    // Stretch fills the whole 300 × 300 panel whatever the picture's aspect, so red runs to x 150
    // and blue after it.
    QTest::newRow("stretch") << int(P::ModeStretch) << QSize(312, 312) << QSize(312, 312)
                             << QSize(300, 300) << QList<QPoint>{{10, 10}, {140, 300}}
                             << QList<QPoint>{{170, 10}, {300, 300}};
    // Fixed width keeps 212: the panel is 200 wide, the picture 200 × 100, and the instrument
    // comes out 112 high.
    QTest::newRow("fixWidth") << int(P::ModeFixWidth) << QSize(212, 300) << QSize(212, 112)
                              << QSize(200, 100) << QList<QPoint>{{10, 10}, {100, 100}}
                              << QList<QPoint>{{110, 10}, {200, 100}};
    // Fixed height keeps 112: the panel is 100 high, the picture 200 × 100, and the instrument
    // comes out 212 wide.
    QTest::newRow("fixHeight") << int(P::ModeFixHeight) << QSize(50, 112) << QSize(212, 112)
                               << QSize(200, 100) << QList<QPoint>{{10, 10}, {100, 100}}
                               << QList<QPoint>{{110, 10}, {200, 100}};
    // Original size ignores the set size: 400 × 200 plus 12 for the frame.
    QTest::newRow("orig") << int(P::ModeOrig) << QSize(100, 100) << QSize(412, 212)
                          << QSize(400, 200) << QList<QPoint>{{10, 10}, {200, 200}}
                          << QList<QPoint>{{210, 10}, {400, 200}};
}

void TestPXPicture::viewModes()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    QFETCH(QSize, after);
    QFETCH(QSize, kept);
    QFETCH(QList<QPoint>, red);
    QFETCH(QList<QPoint>, blue);
    const QString file = Save(Halves(400, 200), "halves.png");
    QVERIFY(!file.isEmpty());
    TPXPicture* picture = NewPicture();
    P& m = picture->Model();
    // Size and file are set under fit and the mode under test is switched to last, so each row
    // measures what that one switch does.
    m.SetViewMode(P::ModeFit);
    m.SetWidth(size.width());
    m.SetHeight(size.height());
    m.SetPicFile(1, file);
    m.SetViewMode(mode);
    QCOMPARE(picture->size(), after);
    const QImage shot = picture->grab().toImage();
    // Kept(1) is the copy of picture 1 held for drawing; its size is the drawn size, which differs
    // from the file's 400 × 200 in every mode but original size.
    QCOMPARE(picture->Kept(1).size(), kept);
    for (const QPoint& p : red)
        QVERIFY2(Near(shot.pixelColor(p), Qt::red),
                 qPrintable(QString("red at %1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : blue)
        QVERIFY2(Near(shot.pixelColor(p), Qt::blue),
                 qPrintable(QString("blue at %1,%2").arg(p.x()).arg(p.y())));
    // Every mode reads the file, so nothing is reported.
    QVERIFY(Reports.isEmpty());
    PlexatoTest::SaveShot(shot, QStringLiteral("picture-%1.png").arg(QTest::currentDataTag()));
}

// The same 300 × 200 scene in the five modes side by side, each instrument
// 150 × 120 before its mode: the sizes the modes give, and a picture of the
// sheet to look at.
void TestPXPicture::fiveModesOnOneSheet()
{
    QImage scene(300, 200, QImage::Format_RGB32);
    {
        QPainter p(&scene);
        QLinearGradient sky(0, 0, 0, 200);
        sky.setColorAt(0, QColor(90, 160, 230));
        sky.setColorAt(1, QColor(220, 240, 255));
        p.fillRect(scene.rect(), sky);
        p.setBrush(QColor(250, 200, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(230, 60), 35, 35);
        p.setBrush(QColor(60, 140, 60));
        p.drawRect(0, 150, 300, 50);
        p.setPen(Qt::black);
        p.setFont(QFont("DejaVu Sans", 20, QFont::Bold));
        p.drawText(QRect(0, 150, 300, 50), Qt::AlignCenter, "Plexato");
    }
    const QString file = Save(scene, "scene.png");
    // Fixed width: panel 138 wide, picture 138 × 92, instrument 104 high; fixed height: panel 108
    // high, picture 162 × 108, instrument 174 wide; original: 300 × 200 plus 12.
    const struct
    {
        int Mode;
        const char* Name;
        QSize After;
    } modes[] = {{P::ModeFit, "Einpassen", {150, 120}},
                 {P::ModeStretch, "Strecken", {150, 120}},
                 {P::ModeFixWidth, "Feste Breite", {150, 104}},
                 {P::ModeFixHeight, "Feste Höhe", {174, 120}},
                 {P::ModeOrig, "Originalgröße", {312, 212}}};
    // Wide enough for all five in a row: 4 + 150 + 150 + 150 + 174 + 312 + 4 gaps of 8 = 972.
    Sheet->resize(1000, 260);
    int left = 4;
    for (const auto& m : modes) {
        TPXPicture* picture = NewPicture();
        P& model = picture->Model();
        model.SetViewMode(P::ModeFit);
        model.SetLeft(left);
        model.SetTop(4);
        model.SetWidth(150);
        model.SetHeight(120);
        model.SetPicFile(1, file);
        model.SetViewMode(m.Mode);
        model.SetName(QString::fromUtf8(m.Name));
        model.SetShowName(true);
        QCOMPARE(picture->size(), m.After);
        // Each next instrument starts 8 px to the right of the previous one, measured after its
        // mode has set its size.
        left += picture->width() + 8;
    }
    QVERIFY(Reports.isEmpty());
    PlexatoTest::SaveShot(Sheet->grab().toImage(), "picture-five-modes.png");
}

// A large photo is kept at the size it is drawn at, no larger, and read
// again when that size changes.
void TestPXPicture::keptAtTheDrawnSize()
{
    // A 2400 × 1200 JPEG, far larger than the 200 × 100 it is drawn at.
    const QString file = Save(Halves(2400, 1200), "large.jpg", "JPEG");
    QVERIFY(!file.isEmpty());
    TPXPicture* picture = NewPicture();
    // With a width of 212 the instrument comes out 212 × 112 and the picture is drawn at 200 ×
    // 100.
    picture->Model().SetWidth(212);
    picture->Model().SetPicFile(1, file);
    picture->grab();
    QCOMPARE(picture->size(), QSize(212, 112));
    QCOMPARE(picture->Kept(1).size(), QSize(200, 100));
    // At 412 wide the picture is read again at 400 × 200 instead of the 200 × 100 copy being
    // enlarged.
    picture->Model().SetWidth(412);
    picture->grab();
    QCOMPARE(picture->size(), QSize(412, 212));
    QCOMPARE(picture->Kept(1).size(), QSize(400, 200));
}

void TestPXPicture::valueChoosesThePicture()
{
    // Two single-colour 20 × 20 pictures: the red left half saved as BMP, the blue right half
    // saved as PNG.
    const QString red = Save(Halves(40, 20).copy(0, 0, 20, 20), "red.bmp");
    const QString blue = Save(Halves(40, 20).copy(20, 0, 20, 20), "blue.png");
    TPXPicture* picture = NewPicture();
    P& m = picture->Model();
    m.SetPicQty(2);
    m.SetPicFile(1, red);
    m.SetPicFile(2, blue);
    // BindAll binds the source to channel 5, and the received value then picks the picture.
    m.SetSource("#5");
    MainProject().BindAll();
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), QColor(Qt::red));
    // The frame carries 1,5 with a decimal comma; 1.5 ends up showing picture 2, not picture 1.
    Terminal->DecodeFrame("#5F1,5;", nullptr, true);
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), QColor(Qt::red)); // not yet refreshed
    // Only the refresh brings the received value into the instrument.
    MainProject().RefreshInstruments();
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), QColor(Qt::blue));
    // The count lowered below the picture on show: picture 1 again.
    m.SetPicQty(1);
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), QColor(Qt::red));
}

void TestPXPicture::indexZeroHidesInTheRunView()
{
    bool editMode = false;
    // Run view until editMode is set to true later in the slot.
    MainProject().Hooks.EditModeActive = [&editMode] {
        return editMode;
    };
    // Hiding goes through this project hook, so the slot supplies one that shows or hides the view
    // of the model.
    MainProject().Hooks.SetVisible = [](TPXModel& model, bool visible) {
        ViewOf(&model)->setVisible(visible);
    };
    const QString red = Save(Halves(40, 20).copy(0, 0, 20, 20), "red.bmp");
    const QString blue = Save(Halves(40, 20).copy(20, 0, 20, 20), "blue.png");
    TPXPicture* picture = NewPicture();
    P& m = picture->Model();
    m.SetPicQty(2);
    m.SetPicFile(1, red);
    m.SetPicFile(2, blue);
    // Value 0 names no picture, so in the run view the instrument hides.
    m.SetValue(0);
    m.Refresh();
    QVERIFY(picture->isHidden());
    m.SetValue(2);
    m.Refresh();
    QVERIFY(!picture->isHidden());
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), QColor(Qt::blue));
    // In the edit view the same value 0 keeps it visible, with picture 1, red, on show.
    editMode = true;
    m.SetValue(0);
    m.Refresh();
    QVERIFY(!picture->isHidden());
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), QColor(Qt::red));
}

void TestPXPicture::unreadablePictureLeavesTheGreyPanel_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // written to the file when not null
    QTest::newRow("missing") << "nowhere.png" << QByteArray();
    // A null content for the pipe as well: the slot makes a FIFO at that path instead of writing a
    // file.
    QTest::newRow("a pipe") << "pipe.png" << QByteArray();
    // The length 29 is given so that the embedded zero bytes are kept; a plain C string would stop
    // at the first one.
    QByteArray header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0", 29);
    QTest::newRow("a size beyond the bound") << "huge.png" << header + QByteArray(64, '\0');
    // Readable text under a .png name: only the content decides the format.
    QTest::newRow("another format") << "text.png" << QByteArray("not a picture at all");
    // A good header, then rubbish: found only when decoding.
    QByteArray damaged("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x40\x08\x02\0\0\0", 29);
    QTest::newRow("damaged data") << "damaged.png" << damaged + QByteArray(200, 'x');
}

void TestPXPicture::unreadablePictureLeavesTheGreyPanel()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    const QString path = Dir.filePath(file);
    if (file == "pipe.png") {
        // mkfifo needs the path to be free, hence the remove first; a result of 0 means the FIFO
        // was made.
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!content.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QString good = Save(Halves(40, 20), "good.png");
    TPXPicture* picture = NewPicture();
    P& m = picture->Model();
    m.SetPicFile(1, path);
    // Painted and scaled again: told once all the same.
    QCOMPARE(picture->grab().toImage().pixelColor(100, 100), Grey);
    // A new width and mode make the picture be read at another size, and that must not add a
    // second report.
    m.SetWidth(150);
    m.SetViewMode(P::ModeStretch);
    picture->grab();
    QCOMPARE(Reports.size(), 1);
    QCOMPARE(Reports.front(), "Bild nicht lesbar: " + path);
    // A picture that reads, then the bad one again: told again.
    m.SetPicFile(1, good);
    QCOMPARE(picture->grab().toImage().pixelColor(30, 30), QColor(Qt::red));
    m.SetPicFile(1, path);
    picture->grab();
    QCOMPARE(Reports.size(), 2);
    // Beyond the count it is not shown; the count that reaches it tells it.
    m.SetPicFile(1, good);
    // Picture 3 lies beyond the count of 1, so setting its file reports nothing yet.
    m.SetPicFile(3, path);
    QCOMPARE(Reports.size(), 2);
    m.SetPicQty(3);
    // Value 3 puts the bad picture on show, and its report comes with it.
    m.SetValue(3);
    m.Refresh();
    picture->grab();
    QCOMPARE(Reports.size(), 3);
    // The point 30,30 inside the panel is grey again, where the good file showed red.
    QCOMPARE(picture->grab().toImage().pixelColor(30, 30), Grey);
    PlexatoTest::SaveShot(picture->grab().toImage(),
                          QStringLiteral("picture-unreadable-%1").arg(file));
}

// The loader takes PNG, BMP and JPEG by their content; a picture format
// the toolkit could read (here PPM under a .png name) is refused before any
// decoder sees it.
void TestPXPicture::loaderDecodesOnlyItsFormats()
{
    const QString ppm = Save(Halves(20, 10), "portable.png", "PPM");
    QVERIFY(!QImage(ppm).isNull()); // the toolkit alone would show it
    // Read at its natural size, the PPM data is refused with a Format fault.
    QCOMPARE(DecodePicture(ppm).Fault, TPictureFault::Format);
    for (const char* format : {"PNG", "BMP", "JPEG"}) {
        const QString path = Save(Halves(20, 10), QStringLiteral("ok.%1").arg(format), format);
        // The size asked for is half the natural one: the decode reports 20 × 10 as natural and
        // delivers 10 × 5.
        const TPictureDecode decoded = DecodePicture(path, QSize(10, 5));
        QCOMPARE(decoded.Fault, TPictureFault::None);
        QCOMPARE(decoded.Natural, QSize(20, 10));
        QCOMPARE(decoded.Image.size(), QSize(10, 5));
    }
}

void TestPXPicture::fileRowsFollowTheCount()
{
    TPanelStage panel;
    TPXPicture* picture = NewPicture();
    TEEListing* listing = picture->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, picture);
    // With the default count of 1, only the first file row is visible.
    QCOMPARE(ShownFileRows(*listing), QStringList{"Bilddatei (=1)"});
    QVERIFY(DriveRow(RowByCaption(*listing, "Anzahl Bilder"), "edit", "3"));
    QCOMPARE(picture->Model().PicQty(), 3);
    QCOMPARE(ShownFileRows(*listing),
             (QStringList{"Bilddatei (=1)", "Bilddatei (=2)", "Bilddatei (=3)"}));
    // A file typed into row 2 goes to picture 2.
    auto* row = qobject_cast<TEEEBildDatei*>(RowByCaption(*listing, "Bilddatei (=2)"));
    QVERIFY(row);
    QTest::mouseClick(row->Edit, Qt::LeftButton);
    QTest::keyClicks(row->Edit, "zwei.png");
    QTest::keyClick(row->Edit, Qt::Key_Return);
    QCOMPARE(picture->Model().PicFile(2), QStringLiteral("zwei.png"));
    // The saved value of picture 2's file is quoted.
    QCOMPARE(FileValue(picture->Model(), "picFile2"), QStringLiteral("\"zwei.png\""));
    QVERIFY(DriveRow(RowByCaption(*listing, "Anzahl Bilder"), "edit", "12"));
    // 12 is typed but the count is kept at 10, and ten file rows are shown.
    QCOMPARE(picture->Model().PicQty(), 10);
    QCOMPARE(ShownFileRows(*listing).size(), 10);
    // Another picture shown in the same listing brings its own count.
    TPXPicture* other = NewPicture();
    // The listing is reused; showing another picture sets the visible rows to that picture's count
    // of 1.
    panel.Editor.ShowListing(listing, other);
    QCOMPARE(ShownFileRows(*listing), QStringList{"Bilddatei (=1)"});
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "picture-listing.png");
}

void TestPXPicture::sizeRowFollowsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("widthEditable");
    QTest::addColumn<bool>("heightEditable");
    // A 400 × 200 picture in an instrument of 212 × 300.
    QTest::newRow("Einpassen") << 0 << "212"
                               << "300" << true << true;
    QTest::newRow("Strecken") << 1 << "212"
                              << "300" << true << true;
    // Fixed width keeps 212; the 200-wide panel gives a 200 × 100 picture, so the height is 112
    // and only the width can be edited.
    QTest::newRow("Feste Breite") << 2 << "212"
                                  << "112" << true << false;
    // Fixed height keeps 300; the 288-high panel gives a 576 × 288 picture, so the width is 588
    // and only the height can be edited.
    QTest::newRow("Feste Höhe") << 3 << "588"
                                << "300" << false << true;
    // Original size fixes both numbers at 400 × 200 plus 12.
    QTest::newRow("Originalgröße") << 4 << "412"
                                   << "212" << false << false;
}

void TestPXPicture::sizeRowFollowsTheMode()
{
    QFETCH(int, mode);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, widthEditable);
    QFETCH(bool, heightEditable);
    const QString file = Save(Halves(400, 200), "halves.png");
    TPanelStage panel;
    TPXPicture* picture = NewPicture();
    picture->Model().SetViewMode(P::ModeFit);
    picture->Model().SetWidth(212);
    picture->Model().SetHeight(300);
    picture->Model().SetPicFile(1, file);
    TEEListing* listing = picture->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, picture);
    // Chosen from the open list, so that no mode in between is taken.
    auto* modes = qobject_cast<TEEEAuswahlbox*>(RowByCaption(*listing, "Bildmodus"));
    QVERIFY(modes);
    modes->Box->showPopup();
    QAbstractItemView* list = modes->Box->view();
    QTRY_VERIFY(list->isVisible());
    // Home, then Down once per step, so the row reached is the mode's index.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < mode; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(picture->Model().ViewMode(), mode);
    auto* size = qobject_cast<TEEEIntPaar*>(RowByCaption(*listing, "Abmaße"));
    QVERIFY(size);
    QCOMPARE(size->Edit1->text(), width);
    QCOMPARE(size->Edit2->text(), height);
    QCOMPARE(size->Edit1->isEnabled(), widthEditable);
    QCOMPARE(size->Edit2->isEnabled(), heightEditable);
    // Only fixed width has an editable width together with a fixed height.
    if (widthEditable && !heightEditable) {
        // A new width: the height follows in the row as well.
        QVERIFY(DriveRow(size, "edit1", "412"));
        QCOMPARE(size->Edit2->text(), QStringLiteral("212"));
    }
    if (mode == P::ModeFixWidth)
        PlexatoTest::SaveShot(panel.Window.grab().toImage(), "picture-size-row.png");
}

void TestPXPicture::listingInEnglish()
{
    TPanelStage panel;
    TPXPicture* picture = NewPicture();
    TLangTexts::SetCurrent(TLangCode::En);
    // The guard puts German back even when a check fails and the slot returns early, so later
    // slots still find German captions.
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TEEListing* listing = picture->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, picture);
    for (const char* caption : {"Picture", "Picture mode", "Picture Quantity", "Image file (=1)",
                                "Image file (=10)", "Initial value", "Frame color"})
        QVERIFY2(RowByCaption(*listing, caption), caption);
    auto* modes = qobject_cast<TEEEAuswahlbox*>(RowByCaption(*listing, "Picture mode"));
    QVERIFY(modes);
    // Index 4 of the mode list is original size, matching mode 4 in the size rows.
    QCOMPARE(modes->Box->itemText(4), QStringLiteral("Original size"));
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "picture-listing-en.png");
}

PLEXATO_TEST_CLASS(TestPXPicture)
#include "tst_uPXPicture.moc"
