/*
 * Checks the SVG icon set and its raster forms. Every name in RequiredIcons must exist as a
 * resource file, render at each ribbon size with enough ink roughly centred and a transparent
 * surround, and match its prebuilt raster to the pixel, and no other SVG may exist. Prebuilt
 * rasters must exist at 22, 27 and 32 pixels, unknown names must give empty results, and
 * sampleRibbon assembles TIconButton, TTabBar, TRibbonButton and TFramePanel into a sample ribbon,
 * checks hover, press and active-tab pixels, and saves PNG shots in a shots folder under the build
 * directory.
 */
#include "TestMain.h"

#include "uikit/IconButton.h"
#include "uikit/uFramePanel.h"
#include "uikit/uIconRasters.h"
#include "uikit/uPicture.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uTabBar.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtTest>

namespace {

// Every command of the ribbon, the quick-access and view-mode bars, and every
// instrument kind has an icon of this name.
const QStringList RequiredIcons = {"new",
                                   "open",
                                   "save",
                                   "save_as",
                                   "extras",
                                   "undo",
                                   "copy",
                                   "paste",
                                   "remove",
                                   "run",
                                   "edit",
                                   "console",
                                   "terminal",
                                   "interface",
                                   "full_window",
                                   "full_screen",
                                   "normal_view",
                                   "close",
                                   "connect",
                                   "disconnect",
                                   "clear_values",
                                   "line_in",
                                   "line_out",
                                   "compile_state",
                                   "add_instrument",
                                   "add_sheet",
                                   "add_analog_digital",
                                   "add_charts",
                                   "add_text_instruments",
                                   "add_switching_instruments",
                                   "add_optical_instruments",
                                   "add_extended_instruments",
                                   "channel_list",
                                   "background",
                                   "clear_screen",
                                   "font",
                                   "file_record",
                                   "help",
                                   "add_serial_port",
                                   "add_udp_port",
                                   "remove_port",
                                   "connection_test",
                                   "settings",
                                   "language",
                                   "about",
                                   "numeric_display",
                                   "numeric_output",
                                   "gauge",
                                   "slider",
                                   "bar_graph",
                                   "led",
                                   "label",
                                   "picture",
                                   "time_chart",
                                   "xy_chart",
                                   "button",
                                   "switch_bar",
                                   "text_sender",
                                   "file_recorder",
                                   "inout_channel"};

// Creates the folder on each call; mkpath also succeeds when it already exists.
QString ShotsDir()
{
    const QString dir = QStringLiteral(PLEXATO_BINARY_DIR) + "/shots";
    QDir().mkpath(dir);
    return dir;
}

// Pixel counts of an image split by alpha, plus the bounding box of the opaque ones.
struct TInk
{
    int Opaque = 0;
    int Transparent = 0;
    QRect Box;
};

TInk InkOf(const QImage& image)
{
    TInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Alpha above 40 counts as ink, so faint antialiased edges count as transparent.
            if (qAlpha(image.pixel(x, y)) > 40) {
                ++ink.Opaque;
                // Starting from an empty rectangle, uniting with each one-pixel rectangle grows
                // Box to the bounding box of all ink.
                ink.Box |= QRect(x, y, 1, 1);
            } else {
                ++ink.Transparent;
            }
        }
    return ink;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void renders_data();
    void renders();
    void noStrayIcons();
    void readyRastersForTheRibbonSizes();
    void missingIcon();
    void sampleRibbon();
};

void TestIcons::initTestCase()
{
    // Fixes the application font for this test, including the captions in the sample ribbon shots.
    QApplication::setFont(QFont("DejaVu Sans", 10));
}

void TestIcons::renders_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : RequiredIcons)
        QTest::newRow(qPrintable(name)) << name;
}

// Each icon reads, keeps a transparent surround and draws within its square at
// every size the ribbon uses, centred well enough not to look shifted.
void TestIcons::renders()
{
    QFETCH(QString, name);
    QVERIFY2(QFile::exists(IconPath(name)), qPrintable(IconPath(name)));
    // 22, 27 and 32 come drawn ahead of time by the build; 16 and 24 are
    // drawn when asked for.
    for (int size : {16, 22, 24, 27, 32}) {
        const TPicture picture = IconPicture(name, size);
        QVERIFY(!picture.IsEmpty());
        QCOMPARE(picture.Size(), QSize(size, size));
        const QImage image = picture.Render(picture.Size());
        const TInk ink = InkOf(image);
        // At 32 pixels an icon needs more than 32 ink pixels, so an almost blank drawing fails.
        QVERIFY2(ink.Opaque > size, qPrintable(QString("%1 px at %2").arg(ink.Opaque).arg(size)));
        // More than a fifth must stay transparent, for example over 204 of the 1024 pixels at 32.
        QVERIFY(ink.Transparent > size * size / 5);
        const QPoint centre = ink.Box.center();
        // The ink box centre must lie within size/6 of the middle: within 5 of 16 at size 32,
        // within 2 of 8 at size 16.
        QVERIFY2(qAbs(centre.x() - size / 2) <= size / 6 && qAbs(centre.y() - size / 2) <= size / 6,
                 qPrintable(QString("ink centred at %1,%2").arg(centre.x()).arg(centre.y())));
        // The ribbon's raster, drawn in one go or by the build, is the same
        // picture to the pixel.
        const TPicture raster = IconRaster(name, size);
        QCOMPARE(raster.Size(), QSize(size, size));
        // The render is converted to ARGB32 first so the comparison is of pixels, not of image
        // formats.
        QCOMPARE(raster.Render(raster.Size()), image.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestIcons::noStrayIcons()
{
    // An icon file nobody asks for is a sign of a misnamed command.
    const QStringList files = QDir(":/icons").entryList({"*.svg"}, QDir::Files);
    for (const QString& file : files)
        QVERIFY2(RequiredIcons.contains(QFileInfo(file).completeBaseName()), qPrintable(file));
    // Every file being in the list and the counts being equal means one file per name, since
    // RequiredIcons holds no name twice.
    QCOMPARE(files.size(), RequiredIcons.size());
}

// The ribbon and the view mode bars ask for 22, 27 and 32 pixels: every icon
// must be there at those sizes, or its page draws it at start-up again.
void TestIcons::readyRastersForTheRibbonSizes()
{
    for (const QString& name : RequiredIcons)
        for (int size : {22, 27, 32}) {
            const QImage ready = ReadyIconRaster(name, size);
            QVERIFY2(!ready.isNull(), qPrintable(QString("%1 at %2").arg(name).arg(size)));
            QCOMPARE(ready.size(), QSize(size, size));
        }
    // Unknown names and sizes outside 22, 27 and 32, such as 23, give a null image.
    QVERIFY(ReadyIconRaster("no_such_icon", 32).isNull());
    QVERIFY(ReadyIconRaster(RequiredIcons.first(), 23).isNull());
}

void TestIcons::missingIcon()
{
    QVERIFY(IconPicture("no_such_icon", 24).IsEmpty());
    QVERIFY(IconRaster("no_such_icon", 24).IsEmpty());
    TRibbonButton button;
    button.SetPicture(IconPicture("no_such_icon", 24));
    // A button given an empty picture keeps no image and must still paint.
    QVERIFY(button.PicImage.isNull());
    QVERIFY(!button.grab().isNull());
}

// Builds a piece of ribbon from the widgets and keeps a picture of it for
// looking at; the checks make sure the pieces landed where the ribbon needs them.
void TestIcons::sampleRibbon()
{
    QWidget ribbon;
    // The window colour is filled in so the grabs show a ribbon background instead of a
    // transparent one.
    ribbon.resize(954, 120);
    QPalette pal = ribbon.palette();
    pal.setColor(QPalette::Window, ToQColor(0xF3F3F3));
    ribbon.setPalette(pal);
    ribbon.setAutoFillBackground(true);

    const QStringList quick = {"new", "open", "save_as", "save"};
    for (int i = 0; i < quick.size(); ++i) {
        auto* b = new TIconButton(&ribbon);
        // Quick-access buttons are 29 pixels wide and placed every 30 pixels, at x 0, 30, 60 and
        // 90.
        b->setGeometry(30 * i, 0, 29, 29);
        b->SetPicture(IconPicture(quick[i], 24));
    }
    auto* tabs = new TTabBar(&ribbon, 5);
    // The tab bar starts at x 120 and is 954 - 255 = 699 pixels wide; extras sits in the last 29
    // pixels, from x 925.
    tabs->setGeometry(120, 0, ribbon.width() - 255, 30);
    tabs->SetColor(0xC0C0C0);
    tabs->TabCaptions = {"Run", "Edit", "Console", "Terminal", "Interface"};
    tabs->Arrange();
    tabs->SetActiveTab(1);
    auto* extras = new TIconButton(&ribbon);
    extras->setGeometry(ribbon.width() - 29, 0, 29, 29);
    extras->SetPicture(IconPicture("extras", 24));

    auto* page = new QWidget(&ribbon);
    page->setGeometry(0, 30, ribbon.width(), 90);
    struct TCommand
    {
        const char* Icon;
        const char* Caption;
        bool Large;
        bool Enabled;
    };
    const TCommand commands[] = {
        {"connect", "Connect", true, true},
        {"disconnect", "Disconnect", true, true},
        {"clear_values", "Clear values", true, true},
        {"line_in", "Line-in", false, true},
        {"line_out", "Line-out", false, true},
        {"compile_state", "Compile state", false, true},
        {"full_window", "Full window", true, true},
        {"full_screen", "Full screen", true, false},
    };
    // Large buttons are 76x64 and advance x by 80; small ones stack in up to three rows 27 pixels
    // apart in a 120-wide column, then x advances by 124. Traced: the three large ones land at 4,
    // 84 and 164, the small column at 244 ends with x = 368, and the last two large ones at 368
    // and 448, leaving x = 528.
    int x = 4;
    int smallRow = 0;
    QList<TRibbonButton*> buttons;
    for (const TCommand& c : commands) {
        auto* b = new TRibbonButton(page);
        b->SetCaption(c.Caption);
        if (c.Large) {
            // A large button after a partly filled small column closes that column first.
            if (smallRow > 0)
                x += 124, smallRow = 0;
            b->AlignHorz = false;
            b->PicTop = 2;
            b->TextTop = 37;
            b->SetPicture(IconPicture(c.Icon, 32));
            b->setGeometry(x, 4, 76, 64);
            x += 80;
        } else {
            b->AlignHorz = true;
            b->PicLeft = 4;
            b->PicTop = 2;
            b->TextLeft = 28;
            b->SetPicture(IconPicture(c.Icon, 20));
            b->setGeometry(x, 4 + smallRow * 27, 120, 25);
            if (++smallRow == 3)
                x += 124, smallRow = 0;
        }
        // Full screen is disabled so the shot also shows the disabled look.
        b->setEnabled(c.Enabled);
        buttons << b;
    }
    auto* frame = new TFramePanel(&ribbon);
    frame->setGeometry(x + 10, 34, 180, 60);
    frame->SetColor(0xF7F7F7);

    ribbon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ribbon));
    // Hover one button and hold another so the picture shows every look.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(buttons[1], &enter);
    QTest::mousePress(buttons[2], Qt::LeftButton);
    buttons[0]->setFocus();

    const QImage shot = ribbon.grab().toImage();
    QVERIFY(shot.save(ShotsDir() + "/ribbon.png"));
    // The left 380x120 of the shot is enlarged three times to 1140x360.
    QVERIFY(shot.copy(0, 0, 380, 120).scaled(1140, 360).save(ShotsDir() + "/ribbon_zoom.png"));
    QVERIFY(buttons[1]->IsHover);
    QVERIFY(buttons[2]->IsDown);
    // The active tab reaches the bottom of the bar and covers its line.
    const int activeLeft = 120 + tabs->TabPositions[1];
    QCOMPARE(QColor(shot.pixel(activeLeft + 50, 29)), QColor(Qt::white));
    QCOMPARE(QColor(shot.pixel(120 + tabs->TabPositions[3] + 50, 29)), ToQColor(0x8F8F8F));
    // Releases the held button so it is not left pressed.
    QTest::mouseRelease(buttons[2], Qt::LeftButton);

    // All icons side by side: at 20 and 27 pixels on white, at 32 on the
    // button face, and twice enlarged to judge the drawing.
    const int cols = 8;
    const int cellW = 140;
    const int cellH = 84;
    // Rounds up, so 60 names in 8 columns need (60 + 7) / 8 = 8 rows.
    const int rows = int((RequiredIcons.size() + cols - 1) / cols);
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setFont(QFont("DejaVu Sans", 7));
    for (int i = 0; i < RequiredIcons.size(); ++i) {
        const int cx = (i % cols) * cellW;
        const int cy = (i / cols) * cellH;
        const QString& name = RequiredIcons[i];
        p.drawImage(cx + 2, cy + 4, IconPicture(name, 20).Render(QSize(20, 20)));
        p.drawImage(cx + 2, cy + 30, IconPicture(name, 27).Render(QSize(27, 27)));
        p.fillRect(cx + 32, cy + 2, 40, 40, ToQColor(0xE2E2E2));
        p.drawImage(cx + 36, cy + 6, IconPicture(name, 32).Render(QSize(32, 32)));
        // The 24-pixel render is enlarged to 60 pixels, two and a half times, to judge its
        // drawing.
        p.drawImage(cx + 76, cy + 2, IconPicture(name, 24).Render(QSize(24, 24)).scaled(60, 60));
        p.setPen(Qt::black);
        p.drawText(cx + 2, cy + 78, name);
    }
    p.end();
    QVERIFY(sheet.save(ShotsDir() + "/icons.png"));
}

PLEXATO_TEST_CLASS(TestIcons)
#include "tst_uPicture.moc"
