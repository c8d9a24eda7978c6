/*
 * Checks that the example project file is read into the expected fields and that saving it again
 * gives the same bytes. TExampleProject registers three sets on one TFileLoad and binds each key
 * to a member. The sheet and numeric display factories append a new object for every block they
 * are asked for. The general factory returns the single General member each time. OnWriteProject
 * writes the general block, then every sheet, then every display, and that walk decides the block
 * order of a saved file. Both tests start by loading the same data file, and the second one saves
 * a copy into a temporary directory.
 */
#include "TestMain.h"

#include "persistence/uFileLoader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

// The small example project of the file format (general settings, one sheet,
// one numeric display), read with sets that carry exactly its keys.

namespace {

// Every default in this struct and the two that follow differs from the example file's value, so
// each comparison in loads shows that its key was really read and not left at the default.
struct TGeneralSettings
{
    bool ShowCompileState = true;
    bool ConsoleActive = false;
    bool ConsoleRecActive = true;
    std::string ConsoleRecFile = "console.txt";
    TFontSpec ConsoleFont;
    TColor ConsoleBackColor = 0;
};

struct TSheetData
{
    std::string Name = "Sheet";
    std::string PicFile = "back.png";
    int32_t PicMode = 1;
    int32_t PicWidth = 5;
    int32_t PicHeight = 5;
    TColor BckColor = 0x8000000F;
    TColor EditColor = 0x8000000F;
};

struct TDisplay
{
    std::string Denom;
    std::string Source;
    std::string Unit;
    int32_t Left = 0, Top = 0, Width = 200, Height = 50;
    bool ShowName = false, ShowSource = true, ShowUnit = false;
    int32_t Decimal = 3;
    bool FixedDecimal = false;
    TFontSpec Font;
    TColor BckGndColor = 0, FrameColor = 0x00C0C0C0;
    int32_t FrameWidth = 6;
};

struct TExampleProject
{
    TFileLoad Files;
    TGeneralSettings General;
    std::vector<std::unique_ptr<TSheetData>> Sheets;
    std::vector<std::unique_ptr<TDisplay>> Displays;

    TExampleProject()
    {
        // Each PXSHEET block calls this factory, which appends a new sheet and returns its
        // address. The unique_ptr keeps that address stable while the vector grows.
        auto& sheet = Files.CreateSet<TSheetData>("PXSHEET", [this] {
            Sheets.push_back(std::make_unique<TSheetData>());
            return Sheets.back().get();
        });
        sheet.String("name", &TSheetData::Name);
        sheet.String("picFile", &TSheetData::PicFile);
        // The file holds a name from this list, and the member gets that name's position. The
        // first name gives 0, which is what loads expects for PicMode.
        sheet.Enum("picMode", {"stretch", "fixWidth", "fixHeight", "orig"}, &TSheetData::PicMode);
        sheet.Integer("picWidth", &TSheetData::PicWidth);
        sheet.Integer("picHeight", &TSheetData::PicHeight);
        sheet.Color("bckColor", &TSheetData::BckColor);
        sheet.Color("editColor", &TSheetData::EditColor);

        // The general factory hands back the one General member, so a second PXGENERAL block would
        // fill the same object again rather than add one.
        auto& general = Files.CreateSet<TGeneralSettings>("PXGENERAL", [this] { return &General; });
        general.Bool("showCompileState", &TGeneralSettings::ShowCompileState);
        general.Bool("consoleActive", &TGeneralSettings::ConsoleActive);
        general.Bool("consoleRecActive", &TGeneralSettings::ConsoleRecActive);
        general.String("consoleRecFile", &TGeneralSettings::ConsoleRecFile);
        general.Font("consoleFont", &TGeneralSettings::ConsoleFont);
        general.Color("consoleBackColor", &TGeneralSettings::ConsoleBackColor);

        auto& disp = Files.CreateSet<TDisplay>("PXNUMERICDISP", [this] {
            Displays.push_back(std::make_unique<TDisplay>());
            return Displays.back().get();
        });
        disp.String("denom", &TDisplay::Denom);
        disp.String("source", &TDisplay::Source);
        disp.String("unit", &TDisplay::Unit);
        // One line carries both coordinates, in the form "position x=40 y=16".
        disp.IntXY("position", &TDisplay::Left, &TDisplay::Top);
        disp.IntXY("size", &TDisplay::Width, &TDisplay::Height);
        disp.Bool("showName", &TDisplay::ShowName);
        disp.Bool("showSource", &TDisplay::ShowSource);
        disp.Bool("showUnit", &TDisplay::ShowUnit);
        disp.Integer("decimal", &TDisplay::Decimal);
        disp.Bool("fixedDecimal", &TDisplay::FixedDecimal);
        disp.Font("font", &TDisplay::Font);
        disp.Color("bckGndColor", &TDisplay::BckGndColor);
        disp.Color("frameColor", &TDisplay::FrameColor);
        // Keys are matched whole and case-sensitively, so this all-lower-case key must appear
        // exactly so in the file.
        disp.Integer("framewidth", &TDisplay::FrameWidth);

        // The walk fixes the written order: general first, then sheets and displays in vector
        // order. Writing back the same file depends on the example file using that same order.
        Files.OnWriteProject = [this, &general, &sheet, &disp](TFLWriter& w) {
            w.Write(&general, General);
            for (const auto& s : Sheets)
                w.Write(&sheet, *s);
            for (const auto& d : Displays)
                w.Write(&disp, *d);
        };
    }
};

// A file that cannot be opened yields a fixed marker text instead of its bytes, so the failure
// shows in the comparison output.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestExampleProject : public QObject
{
    Q_OBJECT

private slots:
    void loads();
    void writesBackTheSameFile();
};

void TestExampleProject::loads()
{
    TExampleProject p;
    // The data directory macro is a string literal joined at compile time with the file name.
    p.Files.ProjectFileName = PLEXATO_TEST_DATA_DIR "/example.plex";
    QVERIFY(p.Files.LoadFromFile());

    const TGeneralSettings& g = p.General;
    QVERIFY(!g.ShowCompileState);
    QVERIFY(g.ConsoleActive);
    QVERIFY(!g.ConsoleRecActive);
    QCOMPARE(g.ConsoleRecFile, std::string());
    // The aggregate order is name, size, colour, then bold, italic, strikeout and underline. So
    // the console font is a plain 10-point font with colour 0.
    QVERIFY(g.ConsoleFont == (TFontSpec{"DejaVu Sans", 10, 0, false, false, false, false}));
    QCOMPARE(g.ConsoleBackColor, TColor(0x00FFFFFF));

    // The file holds one PXSHEET block, so the factory ran exactly once.
    QCOMPARE(p.Sheets.size(), size_t(1));
    const TSheetData& s = *p.Sheets[0];
    QCOMPARE(s.Name, std::string("Tank"));
    QCOMPARE(s.PicFile, std::string());
    QCOMPARE(s.PicMode, 0);
    QCOMPARE(s.PicWidth, 0);
    QCOMPARE(s.PicHeight, 0);
    QCOMPARE(s.BckColor, TColor(0x00FFFFFF));
    QCOMPARE(s.EditColor, TColor(0x00FFFFFF));

    QCOMPARE(p.Displays.size(), size_t(1));
    const TDisplay& d = *p.Displays[0];
    QCOMPARE(d.Denom, std::string("Level"));
    QCOMPARE(d.Source, std::string("#5"));
    QCOMPARE(d.Unit, std::string("cm"));
    QCOMPARE(d.Left, 40);
    QCOMPARE(d.Top, 16);
    QCOMPARE(d.Width, 120);
    QCOMPARE(d.Height, 60);
    QVERIFY(d.ShowName && !d.ShowSource && d.ShowUnit);
    QCOMPARE(d.Decimal, 1);
    QVERIFY(d.FixedDecimal);
    QVERIFY(d.Font == (TFontSpec{"DejaVu Sans", 14, 0, true, false, false, false}));
    QCOMPARE(d.BckGndColor, TColor(0x00FFFFFF));
    QCOMPARE(d.FrameColor, TColor(0x00808080));
    QCOMPARE(d.FrameWidth, 1);
}

void TestExampleProject::writesBackTheSameFile()
{
    TExampleProject p;
    p.Files.ProjectFileName = PLEXATO_TEST_DATA_DIR "/example.plex";
    QVERIFY(p.Files.LoadFromFile());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the target name changes; the objects loaded above are written back through
    // OnWriteProject.
    p.Files.ProjectFileName = dir.filePath("copy.plex").toStdString();
    QVERIFY(p.Files.SaveToFile());
    // A byte-for-byte match needs the example file in the writer's exact form: LF line ends, keys
    // in registration order and blocks in the order of the project walk.
    QCOMPARE(ReadAll(dir.filePath("copy.plex")), ReadAll(PLEXATO_TEST_DATA_DIR "/example.plex"));
}

PLEXATO_TEST_CLASS(TestExampleProject)
#include "tst_exampleProject.moc"
