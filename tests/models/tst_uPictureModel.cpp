// The picture instrument's model without a display: the picture a value
// selects and when the instrument hides, the count with its numbered file
// keys, the size rule of the view modes, and the header check every picture
// file passes before anything reads it (pipes, missing files, sizes beyond
// the bound, other formats).
#include "TestMain.h"

#include "models/ModelKit.h"

#include "formula/ULexer.h"
#include "models/uPictureFile.h"
#include "models/uPictureModel.h"
#include "models/uProjectModel.h"
#include "models/uSheetModel.h"
#include "persistence/uFileLoader.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using P = TPictureModel;

// Keeps only the low byte of each value, so callers pass shifted values and rely on the cut;
// Be32(0x01020304) passes 0x01, 0x0102, 0x010203 and 0x01020304, and these become the bytes 01 02
// 03 04.
QByteArray Bytes(std::initializer_list<uint32_t> values)
{
    QByteArray bytes;
    for (uint32_t v : values)
        bytes.append(char(v & 0xFF));
    return bytes;
}

// Most significant byte first, the order PNG stores its chunk lengths and sizes in.
QByteArray Be32(uint32_t v)
{
    return Bytes({v >> 24, v >> 16, v >> 8, v});
}

// Least significant byte first, the order BMP stores its header fields in.
QByteArray Le32(uint32_t v)
{
    return Bytes({v, v >> 8, v >> 16, v >> 24});
}

// The first bytes of a PNG file of that size (the header is all that is read).
QByteArray PngHead(uint32_t w, uint32_t h)
{
    // The signature, the 13-byte IHDR chunk with width and height, five field bytes and a checksum
    // left at zero; the header tests expect such a file to pass with its size read.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           QByteArray("\x08\x02\x00\x00\x00", 5) + Be32(0);
}

QByteArray BmpHead(int32_t w, int32_t h)
{
    // The 14-byte file header, with a pixel offset of 54, then a 40-byte info header: size, width
    // and height take 12 bytes, and 28 zero bytes fill the rest. Width and height go in as signed
    // values, so a negative height survives the cast.
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(w)) + Le32(uint32_t(h)) +
           QByteArray(28, '\0');
}

// A JPEG whose frame header follows an Exif segment and a table, as
// cameras write them.
QByteArray JpegHead(uint16_t w, uint16_t h)
{
    // The 600 filler bytes put the frame header several hundred bytes into the file, so a reader
    // must walk the segments rather than look at a fixed offset.
    QByteArray exif = "Exif" + QByteArray(2, '\0') + QByteArray(600, 'x');
    // Two bytes, most significant first, as JPEG stores segment lengths and sizes.
    const auto be16 = [](uint32_t v) {
        return Bytes({v >> 8, v});
    };
    // Segment lengths count their own two length bytes: the APP1 length is 606 + 2 = 608, the
    // table's 67 is 2 + 65, and the frame's 17 is 2 + 1 + 2 + 2 + 10. The extra 0xFF before the
    // frame marker is a fill byte, and height is stored before width.
    return QByteArray("\xFF\xD8", 2) + QByteArray("\xFF\xE1", 2) + be16(uint32_t(exif.size()) + 2) +
           exif + QByteArray("\xFF\xDB", 2) + be16(67) + QByteArray(65, '\1') +
           QByteArray("\xFF\xFF\xC0", 3) + be16(17) + QByteArray(1, '\x08') + be16(h) + be16(w) +
           QByteArray(10, '\0');
}

} // namespace

// Needed so the data tables can hold the fault enum in a column and QFETCH can read it back.
Q_DECLARE_METATYPE(TPictureFault)

class TestPictureModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void headers_data();
    void headers();
    void pipeIsRefusedWithoutWaiting();
    void valueSelectsPicture_data();
    void valueSelectsPicture();
    void indexZeroHidesInTheRunViewOnly();
    void emptyFormulaShowsTheStartPicture();
    void countBelowThePictureOnShowChoosesAgain();
    void sizeRule_data();
    void sizeRule();
    void sizeRuleStaysInBounds_data();
    void sizeRuleStaysInBounds();
    void sizeRuleDoesNotReenter();
    void fitCoversThePanel();
    void fileKeysFollowTheCount();
    void loadReadsHeadersAndAdjusts();
    void pasteCopiesEveryValue();

private:
    // Returns the full path, or an empty string if the file cannot be written completely.
    QString Write(const QString& name, const QByteArray& bytes);
    P& NewPicture(const QString& source = {});
    QByteArray Saved() const;

    // Created once for the whole test object, so every test function writes into the same
    // directory; reusing a name overwrites the earlier file.
    QTemporaryDir Dir;
    // Rebuilt in init for every test function, so no instrument, hook or loaded file carries over
    // from one test to the next.
    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TFileLoad> Files;
    std::unique_ptr<TProjectModel> Project;
};

// Runs once, before any test gives an instrument a source formula such as "#5".
void TestPictureModel::initTestCase()
{
    InitOperators();
    InitFunctions();
    QVERIFY(Dir.isValid());
}

void TestPictureModel::init()
{
    // The project keeps a reference to Files and a pointer to Terminal, so both are created first
    // and reset only after it.
    Terminal = std::make_unique<TTerminal>();
    Files = std::make_unique<TFileLoad>();
    Project = std::make_unique<TProjectModel>(*Files);
    Project->SetTerminal(Terminal.get());
}

void TestPictureModel::cleanup()
{
    // The project goes first because it refers to Files and Terminal.
    Project.reset();
    Files.reset();
    Terminal.reset();
}

QString TestPictureModel::Write(const QString& name, const QByteArray& bytes)
{
    // An empty path on failure lets callers catch a write failure with a check on the returned
    // path.
    const QString path = Dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

P& TestPictureModel::NewPicture(const QString& source)
{
    // The picture belongs to the project; the reference stays valid until cleanup resets the
    // project.
    return NewBound<P>(*Project, "PXPicture", source);
}

QByteArray TestPictureModel::Saved() const
{
    // The whole project in its saved text form, which the key tests search.
    return SavedProject(*Project);
}

void TestPictureModel::defaults()
{
    // Made through the upper-case tag the project format uses; ClassTag is still expected in its
    // mixed-case form.
    auto* picture = dynamic_cast<P*>(Project->NewInstrument("PXPICTURE"));
    QVERIFY(picture);
    QCOMPARE(picture->TypeCode, int32_t(tcPicture));
    QCOMPARE(picture->ClassTag, std::string("PXPicture"));
    QCOMPARE(picture->IoKind, int32_t(ioNumberIn));
    QVERIFY(picture->RefreshByTimer);
    QCOMPARE(picture->InitValue, 1.0);
    QCOMPARE(picture->Value.load(), 1.0);
    QCOMPARE(picture->Width(), 200);
    QCOMPARE(picture->Height(), 200);
    QCOMPARE(picture->FrameWidth(), 6);
    QCOMPARE(picture->FrameColor(), clSilver);
    QCOMPARE(picture->GetBackColor(), clWhite);
    QCOMPARE(picture->PicQty(), 1);
    QCOMPARE(picture->CurrentPic(), 1);
    QCOMPARE(picture->ViewMode(), int32_t(P::ModeFixWidth));
    QVERIFY(!picture->ShowName() && !picture->ShowSource());
    QCOMPARE(picture->Font().Color, TColor(0x0000FF00));
    QCOMPARE(picture->FileSet->Name, std::string("PXPICTURE"));
    // 200 less the 6-pixel frame on each side gives 188.
    QCOMPARE(picture->PanelSize(), QSize(188, 188));
    // Without a file nothing is drawn.
    QVERIFY(picture->DrawRect(1).isNull());
}

void TestPictureModel::headers_data()
{
    // A null bytes value means the file is not written at all, so the row probes a path that does
    // not exist.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // written when not empty
    QTest::addColumn<TPictureFault>("fault");
    QTest::addColumn<QSize>("size");
    using F = TPictureFault;
    QTest::newRow("PNG") << "a.png" << PngHead(400, 200) << F::None << QSize(400, 200);
    QTest::newRow("BMP") << "a.bmp" << BmpHead(30, 20) << F::None << QSize(30, 20);
    QTest::newRow("BMP stored top down") << "b.bmp" << BmpHead(30, -20) << F::None << QSize(30, 20);
    QTest::newRow("JPEG behind Exif")
        << "a.jpg" << JpegHead(4000, 3000) << F::None << QSize(4000, 3000);
    QTest::newRow("the name does not decide")
        << "photo.png" << JpegHead(64, 48) << F::None << QSize(64, 48);
    // A default QByteArray is null, so nothing is written.
    QTest::newRow("missing") << "nowhere.png" << QByteArray() << F::Missing << QSize();
    // Empty but not null, so a zero-byte file is written, unlike the missing row.
    QTest::newRow("empty file") << "empty.png" << QByteArray(" ", 0) << F::Format << QSize();
    QTest::newRow("another format")
        << "anim.png" << QByteArray("GIF89a\x10\0\x10\0", 10) << F::Format << QSize();
    QTest::newRow("a picture format the loader does not take")
        << "grey.png" << QByteArray("P5\n4 4\n255\n") + QByteArray(16, '\x80') << F::Format
        << QSize();
    QTest::newRow("side beyond the bound")
        << "wide.png" << PngHead(MaxPictureSide + 1, 10) << F::TooLarge << QSize();
    // Each side is 16384, and the row expects the fault to come from the pixel count rather than
    // from either side.
    QTest::newRow("pixels beyond the bound")
        << "big.png" << PngHead(16384, 16384) << F::TooLarge << QSize();
    // A negative height alone means rows stored top down, but a negative width is expected to
    // count as damage.
    QTest::newRow("negative width") << "huge.bmp" << BmpHead(-1, -1) << F::Damaged << QSize();
    // 65535 is the largest size the 16-bit JPEG fields can hold.
    QTest::newRow("huge JPEG") << "huge.jpg" << JpegHead(65535, 65535) << F::TooLarge << QSize();
    QTest::newRow("no size") << "zero.png" << PngHead(0, 10) << F::Damaged << QSize();
    // The literal has no embedded zero, so the QByteArray takes all of it; the signature is
    // followed by no valid IHDR chunk.
    QTest::newRow("cut after the signature")
        << "cut.png" << QByteArray("\x89PNG\r\n\x1a\nrubbish") << F::Damaged << QSize();
    // A start of image followed directly by a start-of-scan segment, with no frame header before
    // it.
    QTest::newRow("JPEG without a frame header")
        << "noframe.jpg" << QByteArray("\xFF\xD8\xFF\xDA\x00\x02", 6) << F::Damaged << QSize();
    // With null bytes the path is the test directory itself.
    QTest::newRow("a folder") << "." << QByteArray() << F::NotRegular << QSize();
}

void TestPictureModel::headers()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(TPictureFault, fault);
    QFETCH(QSize, size);
    // Nothing is written for a null bytes value, so the probe sees only what the row intends.
    const QString path = bytes.isNull() ? Dir.filePath(name) : Write(name, bytes);
    QVERIFY(!path.isEmpty());
    const TPictureHeader header = ProbePicture(path);
    QCOMPARE(header.Fault, fault);
    // For any fault the header is expected to carry a zero size, whatever the row's size column
    // holds.
    QCOMPARE(QSize(header.Width, header.Height), header.Ok() ? size : QSize(0, 0));

    // The model takes the same view of it, and draws nothing for a fault.
    P& picture = NewPicture();
    // Setting the file runs the same header check, so the model's stored header must agree with
    // the direct probe.
    picture.SetPicFile(1, path);
    QCOMPARE(picture.Header(1).Fault, fault);
    QCOMPARE(picture.DrawRect(1).isNull(), fault != TPictureFault::None);
}

// A pipe named as a picture: refused by its kind, without opening it (which
// would wait for a writer that never comes and stop the project loading).
void TestPictureModel::pipeIsRefusedWithoutWaiting()
{
    const QString path = Dir.filePath("pipe.png");
    // Creates a named pipe; opening it for reading would block until a writer appears.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QCOMPARE(ProbePicture(path).Fault, TPictureFault::NotRegular);
    QFile file;
    QCOMPARE(OpenPictureFile(path, file), TPictureFault::NotRegular);
    // The refusal must come before the file is opened.
    QVERIFY(!file.isOpen());

    // The key after the pipe shows whether loading went on past it: the instrument's name must
    // come out as "after".
    QByteArray text = "PXPICTURE\npicFile1 \"" + path.toUtf8() + "\"\ndenom \"after\"\n";
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    Project->LoadFromDevice(device);
    const auto& list = Project->CurrentSheet()->Instruments();
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list.front()->Name(), QStringLiteral("after"));
}

void TestPictureModel::valueSelectsPicture_data()
{
    QTest::addColumn<int>("qty");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("shown");
    // Rows for NaN also set the value directly, so they do not depend on how the frame's text form
    // of NaN decodes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("3: 0 hides, picture 1 kept") << 3 << 0.0 << 0 << 1;
    QTest::newRow("3: 0.5") << 3 << 0.5 << 1 << 1;
    QTest::newRow("3: 1") << 3 << 1.0 << 1 << 1;
    QTest::newRow("3: 2.2") << 3 << 2.2 << 3 << 3;
    // The expected indices round a value up to the next picture and clamp it to the count: 0.5
    // gives 1, 2.2 gives 3, 7 gives 3. Zero and negative values give index 0, which hides, and the
    // picture on show stays 1.
    QTest::newRow("3: 7") << 3 << 7.0 << 3 << 3;
    QTest::newRow("3: 2.0000001 still 2") << 3 << 2.0000001 << 2 << 2;
    QTest::newRow("3: not a number") << 3 << nan << 3 << 3;
    QTest::newRow("3: -4") << 3 << -4.0 << 0 << 1;
    QTest::newRow("10: 9.5") << 10 << 9.5 << 10 << 10;
}

void TestPictureModel::valueSelectsPicture()
{
    QFETCH(int, qty);
    QFETCH(double, value);
    QFETCH(int, index);
    QFETCH(int, shown);
    P& picture = NewPicture("#5");
    picture.SetPicQty(qty);
    // Sends the value on channel 5, which the picture's "#5" source is bound to; Changed stays set
    // until Refresh takes the value.
    Terminal->DecodeFrame("#5F" + std::to_string(value) + ";", nullptr, true);
    if (std::isnan(value))
        picture.SetValue(value);
    QVERIFY(picture.Changed.load());
    picture.Refresh();
    QVERIFY(!picture.Changed.load());
    QCOMPARE(picture.SelectedIndex(), index);
    QCOMPARE(picture.CurrentPic(), shown);
    // Hiding in the run view is tied exactly to index 0.
    QCOMPARE(picture.HideInRun, index == 0);
}

// Index 0 hides the instrument in the run view; in edit mode it stays. A
// later value of 2 shows it again, with picture 2.
void TestPictureModel::indexZeroHidesInTheRunViewOnly()
{
    bool editMode = false;
    std::vector<bool> shown;
    // Both hooks capture locals by reference; they are cleared at the end, before those locals go
    // out of scope.
    Project->Hooks.EditModeActive = [&editMode] {
        return editMode;
    };
    Project->Hooks.SetVisible = [&shown](TPXModel&, bool visible) {
        shown.push_back(visible);
    };
    P& picture = NewPicture("#5");
    picture.SetPicQty(3);

    picture.SetValue(0);
    picture.Refresh();
    QCOMPARE(shown, std::vector<bool>{false});
    QVERIFY(picture.HideInRun);
    // An unchanged hidden state must not call SetVisible again.
    picture.Refresh(); // already hidden this way
    QCOMPARE(shown.size(), size_t(1));

    picture.SetValue(2);
    picture.Refresh();
    QCOMPARE(shown, (std::vector<bool>{false, true}));
    QVERIFY(!picture.HideInRun);
    QCOMPARE(picture.CurrentPic(), 2);

    editMode = true;
    picture.SetValue(0);
    picture.Refresh();
    QCOMPARE(shown.size(), size_t(2)); // not hidden in edit mode
    QVERIFY(picture.HideInRun);        // but when the run view comes
    // In edit mode index 0 still changes the picture on show to picture 1, while the instrument
    // stays visible.
    QCOMPARE(picture.CurrentPic(), 1);
    Project->Hooks.EditModeActive = nullptr;
    Project->Hooks.SetVisible = nullptr;
}

void TestPictureModel::emptyFormulaShowsTheStartPicture()
{
    P& picture = NewPicture();
    // With no source the picture has no valid formula, so terminal values never reach it.
    QVERIFY(!picture.FormulaOk);
    picture.SetPicQty(3);
    picture.SetInitValue(2);
    QCOMPARE(picture.CurrentPic(), 2);
    // A value on channel 5 that nothing here is bound to; the refresh must leave the start picture
    // in place.
    Terminal->DecodeFrame("#5F3;", nullptr, true);
    Project->RefreshInstruments();
    QCOMPARE(picture.CurrentPic(), 2);
    // "Werte löschen" shows it again after any value.
    picture.SetValue(3);
    picture.Refresh();
    QCOMPARE(picture.CurrentPic(), 3);
    // Reset goes back to the picture that InitValue selects.
    picture.Reset();
    QCOMPARE(picture.CurrentPic(), 2);
}

void TestPictureModel::countBelowThePictureOnShowChoosesAgain()
{
    P& picture = NewPicture("#5");
    picture.SetPicQty(12);
    // The count is clamped to 10 here and to 1 below.
    QCOMPARE(picture.PicQty(), 10);
    picture.SetValue(8);
    picture.Refresh();
    QCOMPARE(picture.CurrentPic(), 8);
    // The value 8 is kept, so with 4 pictures the clamped choice gives picture 4.
    picture.SetPicQty(4);
    QCOMPARE(picture.CurrentPic(), 4);
    picture.SetPicQty(0);
    QCOMPARE(picture.PicQty(), 1);
    QCOMPARE(picture.CurrentPic(), 1);
    // Raised again, the same value selects its own picture.
    picture.SetPicQty(10);
    // The stored value 8 still selects picture 8 once the count allows it.
    QCOMPARE(picture.CurrentPic(), 8);
}

void TestPictureModel::sizeRule_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::addColumn<bool>("widthEditable");
    QTest::addColumn<bool>("heightEditable");
    // A 400 × 200 picture, frame width 6.
    QTest::newRow("fixWidth") << int(P::ModeFixWidth) << QSize(212, 50) << QSize(212, 112) << true
                              << false;
    QTest::newRow("fixHeight") << int(P::ModeFixHeight) << QSize(50, 112) << QSize(212, 112)
                               << false << true;
    QTest::newRow("orig") << int(P::ModeOrig) << QSize(50, 50) << QSize(412, 212) << false << false;
    QTest::newRow("fit") << int(P::ModeFit) << QSize(50, 70) << QSize(50, 70) << true << true;
    QTest::newRow("stretch") << int(P::ModeStretch) << QSize(50, 70) << QSize(50, 70) << true
                             << true;
    // 2 × 3 pixels at width 100: 88 / (2/3) = 132, + 12.
    QTest::newRow("fixWidth, tall")
        << int(P::ModeFixWidth) << QSize(100, 10) << QSize(100, 144) << true << false;
}

void TestPictureModel::sizeRule()
{
    QFETCH(int, mode);
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    // Only this row uses the 2 × 3 picture; every other row uses the 400 × 200 one.
    const bool tall = QTest::currentDataTag() == QByteArray("fixWidth, tall");
    const QString file =
        Write(tall ? "tall.png" : "wide.png", tall ? PngHead(2, 3) : PngHead(400, 200));
    P& picture = NewPicture();
    // Fit mode keeps the size as set while the file is attached, so the mode switch alone applies
    // the rule.
    picture.SetViewMode(P::ModeFit);
    picture.SetWidth(before.width());
    picture.SetHeight(before.height());
    picture.SetPicFile(1, file);
    QCOMPARE(QSize(picture.Width(), picture.Height()), before); // fit changes nothing
    picture.SetViewMode(mode);
    QCOMPARE(QSize(picture.Width(), picture.Height()), after);
    QTEST(picture.WidthEditable(), "widthEditable");
    QTEST(picture.HeightEditable(), "heightEditable");
}

// Frame widths and proportions that would give a negative size or one
// beyond what an integer holds leave the size as it is.
void TestPictureModel::sizeRuleStaysInBounds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("after");
    // Width 200 less a 300 frame leaves a negative panel width; the row expects a height of 300,
    // which is the frame alone with no picture height.
    QTest::newRow("frame wider than the instrument")
        << int(P::ModeFixWidth) << QSize(400, 200) << 150 << QSize(200, 50) << QSize(200, 300);
    QTest::newRow("frame width near the integer limit")
        << int(P::ModeFixWidth) << QSize(400, 200) << std::numeric_limits<int>::max()
        << QSize(200, 50) << QSize(200, 50);
    // 9000 × 16384 comes to about 147 million. These rows expect a side that would exceed 9000 to
    // be left unchanged.
    QTest::newRow("one pixel wide, fixed width")
        << int(P::ModeFixWidth) << QSize(1, 16384) << 0 << QSize(9000, 50) << QSize(9000, 50);
    QTest::newRow("one pixel high, fixed height")
        << int(P::ModeFixHeight) << QSize(16384, 1) << 0 << QSize(50, 9000) << QSize(50, 9000);
    // 9500 + 12 exceeds 9000, so the width stays 50, while the height is still set to 100 + 12 =
    // 112.
    QTest::newRow("own size beyond 9000")
        << int(P::ModeOrig) << QSize(9500, 100) << 6 << QSize(50, 50) << QSize(50, 112);
}

void TestPictureModel::sizeRuleStaysInBounds()
{
    QFETCH(int, mode);
    QFETCH(QSize, picture);
    QFETCH(int, frameWidth);
    QFETCH(QSize, size);
    QFETCH(QSize, after);
    const QString file =
        Write("bounds.png", PngHead(uint32_t(picture.width()), uint32_t(picture.height())));
    P& p = NewPicture();
    p.SetViewMode(P::ModeFit);
    p.SetFrameWidth(frameWidth);
    p.SetWidth(size.width());
    p.SetHeight(size.height());
    p.SetPicFile(1, file);
    QVERIFY(p.Header(1).Ok());
    p.SetViewMode(mode);
    QCOMPARE(QSize(p.Width(), p.Height()), after);
    // Whatever the frame, the panel must never come out negative.
    QVERIFY(p.PanelSize().width() >= 0 && p.PanelSize().height() >= 0);
}

// A view lays itself out after every size change, and its layout runs the
// size rule: the rule must not run inside itself.
void TestPictureModel::sizeRuleDoesNotReenter()
{
    // Calls AdjustSize from inside each Bounds notification, as a real view's layout would; Depth
    // records how deeply the calls nest.
    class TLayingView : public TPXView
    {
    public:
        explicit TLayingView(P& p) : Picture(p) {}
        void ModelChanged(TPXAspect aspect) override
        {
            if (aspect != TPXAspect::Bounds)
                return;
            ++Changes;
            ++Depth;
            MaxDepth = std::max(MaxDepth, Depth);
            Picture.AdjustSize();
            --Depth;
        }
        void ModelDestroyed() override {}
        P& Picture;
        int Changes = 0;
        int Depth = 0;
        int MaxDepth = 0;
    };
    const QString file = Write("orig.png", PngHead(400, 200));
    P& picture = NewPicture();
    TLayingView view(picture);
    picture.SetView(&view);
    // Detaches the view before it leaves the stack, even if a comparison returns early.
    const auto forget = qScopeGuard([&picture] { picture.SetView(nullptr); });
    // Default width 200 gives a panel 188 wide, so the 400 × 200 picture is 94 high; plus 12, the
    // height becomes 106 in a single change.
    picture.SetPicFile(1, file); // a fixed width: the height follows
    QCOMPARE(view.Changes, 1);
    view.Changes = 0;
    picture.SetViewMode(P::ModeOrig);
    QCOMPARE(QSize(picture.Width(), picture.Height()), QSize(412, 212));
    QCOMPARE(view.Changes, 2); // width, then height
    // A depth of 1 means the AdjustSize calls made during a notification raised no notification of
    // their own.
    QCOMPARE(view.MaxDepth, 1);
}

void TestPictureModel::fitCoversThePanel()
{
    const QString wide = Write("fit-wide.png", PngHead(400, 200));
    const QString tall = Write("fit-tall.png", PngHead(100, 300));
    P& picture = NewPicture();
    picture.SetViewMode(P::ModeFit);
    picture.SetPicQty(2);
    picture.SetWidth(212);
    picture.SetHeight(112);
    picture.SetPicFile(1, wide);
    picture.SetPicFile(2, tall);
    // 200 × 100 panel: the wide picture fits exactly, the tall one takes the
    // width and reaches far below.
    QCOMPARE(picture.ImageRect(1), QRect(0, 0, 200, 100));
    QCOMPARE(picture.ImageRect(2), QRect(0, 0, 200, 600));
    QCOMPARE(picture.DrawRect(2), QRect(0, 0, 200, 600));
    // The other modes draw inside the panel.
    picture.SetViewMode(P::ModeStretch);
    QCOMPARE(picture.DrawRect(2), QRect(0, 0, 200, 100));
    picture.SetViewMode(P::ModeFixHeight);
    QCOMPARE(picture.Width(), 212); // follows picture 1, the one on show
    // Picture 2 scaled to the 100 panel height is 33 wide; (200 - 33) / 2 rounds down to 83.
    QCOMPARE(picture.DrawRect(2), QRect(83, 0, 33, 100));
    // A picture beyond the count is not placed.
    picture.SetPicQty(1);
    QVERIFY(picture.ImageRect(2).isNull());
}

void TestPictureModel::fileKeysFollowTheCount()
{
    P& picture = NewPicture();
    picture.SetPicQty(3);
    // A file beyond the count is kept and only appears in the saved text once the count reaches
    // it.
    picture.SetPicFile(5, "five.png"); // kept, not written at this count
    const auto keysOf = [this] {
        QStringList files;
        // The key list of the first PXPICTURE block, or an empty list if there is none.
        for (const QString& key : KeyBlocks(Saved(), "PXPICTURE").value(0))
            if (key.startsWith("picFile"))
                files << key;
        return files;
    };
    QCOMPARE(keysOf(), (QStringList{"picFile1", "picFile2", "picFile3"}));
    picture.SetPicQty(5);
    QCOMPARE(keysOf(), (QStringList{"picFile1", "picFile2", "picFile3", "picFile4", "picFile5"}));
    QVERIFY(Saved().contains("picFile5 \"five.png\""));
    picture.SetPicQty(1);
    QCOMPARE(keysOf(), QStringList{"picFile1"});
    // At count 1 the block holds exactly these keys, in this order, with no key for the higher
    // files.
    QCOMPARE(
        KeyBlocks(Saved(), "PXPICTURE").value(0),
        (QStringList{"denom", "source", "showDenom", "showSource", "viewMode", "position", "size",
                     "picQty", "picFile1", "init", "font", "frameColor", "framewidth"}));
}

// A bare file name is found in the project's directory; the header read on
// loading sets the height for a fixed width before the start picture is
// chosen among the files.
void TestPictureModel::loadReadsHeadersAndAdjusts()
{
    Write("one.png", PngHead(400, 200));
    Write("two.bmp", BmpHead(100, 100));
    // The trailing separator matters because bare file names are looked up in this directory.
    Files->ProjectDir = (Dir.path() + "/").toStdString();
    // Three files are listed for a count of 2, and init selects picture 2 as the start picture.
    QByteArray text = "PXPICTURE\nviewMode fixWidth\nsize x=212 y=50\npicQty 2\n"
                      "picFile1 \"one.png\"\npicFile2 \"two.bmp\"\npicFile3 \"three.png\"\n"
                      "init 2\n";
    QBuffer device(&text);
    device.open(QIODevice::ReadOnly);
    Project->LoadFromDevice(device);
    // The block loads a single instrument, so the first one is the picture.
    auto& picture = static_cast<P&>(*Project->CurrentSheet()->Instruments().front());
    QCOMPARE(picture.PicPath(1), Dir.filePath("one.png"));
    QVERIFY(picture.Header(1).Ok());
    QCOMPARE(picture.PicFile(3), QStringLiteral("three.png")); // read, whatever the count
    QCOMPARE(picture.CurrentPic(), 2);
    // two.bmp is 100 × 100, so the 200-wide panel gives a height of 200, plus 12 for the frame.
    QCOMPARE(picture.Height(), 212); // picture 2 is square
    // Saved as read: the stored names stay bare.
    const QByteArray saved = Saved();
    // picFile3 is left out of the saved text because it lies beyond the count of 2.
    QVERIFY(saved.contains("picFile1 \"one.png\"\npicFile2 \"two.bmp\"\ninit 2\n"));
    QVERIFY(saved.contains("size x=212 y=212\n"));
}

void TestPictureModel::pasteCopiesEveryValue()
{
    P& picture = NewPicture("#3");
    picture.SetPicQty(4);
    // Sets every file slot, including those above the count of 4, to check that all of them are
    // copied.
    for (int k = 1; k <= P::MaxPictures; ++k)
        picture.SetPicFile(k, QStringLiteral("p%1.png").arg(k));
    picture.SetViewMode(P::ModeStretch);
    picture.SetInitValue(3);
    picture.SetShowName(true);
    picture.SetLeft(50);
    // The copy takes every setting and file, but its Left comes out as 0 rather than 50.
    auto* copy = static_cast<P*>(picture.Duplicate());
    QVERIFY(copy);
    QCOMPARE(copy->PicQty(), 4);
    for (int k = 1; k <= P::MaxPictures; ++k)
        QCOMPARE(copy->PicFile(k), QStringLiteral("p%1.png").arg(k));
    QCOMPARE(copy->ViewMode(), int32_t(P::ModeStretch));
    QCOMPARE(copy->InitValue, 3.0);
    QCOMPARE(copy->CurrentPic(), 3);
    QVERIFY(copy->ShowName());
    QCOMPARE(copy->Left(), 0);
}

// The class has Q_OBJECT and is declared in this .cpp file, so its moc output is included at the
// end.
PLEXATO_TEST_CLASS(TestPictureModel)
#include "tst_uPictureModel.moc"
