// Project open and save through the main window, the window title, and the
// command line.
#include "MainFormKit.h"
#include "TestMain.h"

#include "models/uProjectModel.h"

#include "instruments/uPXControls.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "shell/uCmdArgs.h"
#include "shell/uMain.h"
#include "uikit/IconButton.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Declaring the enum as a metatype lets it serve as a QTest data column.
Q_DECLARE_METATYPE(TProjectReadFailure)

namespace {

QString DemoProject()
{
    // The demo lies in the source tree, whose path is given at build time.
    return QStringLiteral(PLEXATO_SOURCE_DIR "/resources/demo/demo.plex");
}

// The instrument of that kind that a block of the file would create.
TPXElement* NewInstrument(const char* setName)
{
    // The project creates the model, and ViewOf returns the widget that shows it.
    return ViewOf(MainProject().NewInstrument(setName));
}

// The instruments a user placed; output children of sliders do not count.
int InstrumentCount()
{
    // Counts the instruments on all sheets, skipping every attached element.
    int n = 0;
    for (TSheet* s : SheetList())
        for (const TPXElement* e : s->Instruments())
            n += e->IsAttached() ? 0 : 1;
    return n;
}

} // namespace

class TestFileHandling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void title_data();
    void title();
    void saveNewOpenRoundTrip();
    void savedDemoIsUnchanged();
    void saveMatchesCliRoundTrip_data();
    void saveMatchesCliRoundTrip();
    void ctrlSSavesWithoutChangingPage();
    void saveOnNewProjectAsksAndCancelSavesNothing();
    void unreadableFileLeavesEmptyProject_data();
    void unreadableFileLeavesEmptyProject();
    void unwritableFileKeepsName();
    void commandLine_data();
    void commandLine();
    void commandLineOpensDemo();

private:
    void StartForm(const QStringList& commandLine = {});

    // StartForm replaces Form; Messages collects the texts that would otherwise appear as message
    // boxes.
    std::unique_ptr<TMainForm> Form;
    QTemporaryDir Dir;
    QStringList Messages;
};

void TestFileHandling::StartForm(const QStringList& commandLine)
{
    QVERIFY(StartMainForm(Form, commandLine));
    // The hook replaces the message dialog so the tests can read the texts. It belongs to one
    // window, so StartForm sets it again after each start.
    Form->FileHandling().Hooks.ShowMessage = [this](const QString& text) {
        Messages << text;
    };
}

void TestFileHandling::initTestCase()
{
    QVERIFY(Dir.isValid());
    // One window serves every test except the last, which starts its own.
    StartForm();
}

void TestFileHandling::init()
{
    Messages.clear();
    // The ask hooks from the previous test are cleared; a test that opens or saves sets its own.
    Form->FileHandling().Hooks.AskOpenFile = nullptr;
    Form->FileHandling().Hooks.AskSaveFile = nullptr;
    // Clicking New before each test gives an empty project with one sheet, no ports and no file
    // name.
    QTest::mouseClick(Form->IconButtonNeu, Qt::LeftButton);
}

void TestFileHandling::cleanupTestCase()
{
    Form.reset();
    // The port list outlives the window; the next window starts afresh.
    TPXPort::RemoveAllPorts();
}

void TestFileHandling::title_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain") << "/home/anna/tank.plex"
                           << "tank - Plexato";
    // The directory holds a dot; the name is still the file's own.
    QTest::newRow("dotted directory") << "/home/anna/my.projects/tank.plex"
                                      << "tank - Plexato";
    QTest::newRow("no extension") << "/home/anna/tank"
                                  << "tank - Plexato";
    // The name part of the title is at most 32 bytes, so the 36-character name is cut to its first
    // 32.
    QTest::newRow("cut to 32 bytes") << "/p/abcdefghijklmnopqrstuvwxyz0123456789.plex"
                                     << "abcdefghijklmnopqrstuvwxyz012345 - Plexato";
    // 16 two-byte letters fill 32 bytes; a 17th would not fit whole.
    QTest::newRow("never half a character") << QString::fromUtf8("/p/ääääääääääääääääää.plex")
                                            << QString::fromUtf8("ääääääääääääääää - Plexato");
}

void TestFileHandling::title()
{
    QFETCH(QString, file);
    QFETCH(QString, caption);
    // The title comes from the loader's project file name, which is set here directly instead of
    // by loading a file.
    TFileLoad& files = TFileLoad::Main();
    files.ProjectFileName = file.toStdString();
    files.ProjectDir = ExtractDir(file).toStdString();
    // Passing true shows the file's name in the title; passing false shows the bare program title.
    Form->FileHandling().UpdateTitle(true);
    QCOMPARE(Form->windowTitle(), caption);
    QCOMPARE(Form->FileHandling().CurrentAppTitle(), caption);
    Form->FileHandling().UpdateTitle(false);
    QCOMPARE(Form->windowTitle(), QString("Plexato"));
}

void TestFileHandling::saveNewOpenRoundTrip()
{
    // AddPort takes ownership of the port and hands back a reference, through which the remote
    // port is set so the test can check it survives the round trip.
    auto* udp = static_cast<TUDPPort*>(&TPXPort::AddPort(std::make_unique<TUDPPort>()));
    udp->RemotePort = "16001";
    TPXElement* disp = NewInstrument("PXNUMERICDISP");
    QVERIFY(disp);
    disp->Model().SetName("Level");
    disp->Model().SetLeft(70);
    disp->Model().SetTop(40);
    const QString path = Dir.filePath("round.plex");
    Form->FileHandling().Hooks.AskSaveFile = [path] {
        return path;
    };
    // Save As asks through AskSaveFile, writes to the returned path and names the project after
    // that file.
    QTest::mouseClick(Form->IconButtonSaveAs, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(Form->windowTitle(), QString("round - Plexato"));

    QTest::mouseClick(Form->IconButtonNeu, Qt::LeftButton);
    // New drops every port, every instrument and the file name.
    QCOMPARE(TPXPort::PortCount(), 0);
    QCOMPARE(int(SheetList().size()), 1);
    QCOMPARE(InstrumentCount(), 0);
    QCOMPARE(Form->windowTitle(), QString("Plexato"));
    QVERIFY(TFileLoad::Main().ProjectFileName.empty());

    // The file is opened from the run page, and the window ends up on the edit page.
    Form->ShowPage(PageRun);
    Form->FileHandling().Hooks.AskOpenFile = [path] {
        return path;
    };
    QTest::mouseClick(Form->IconButtonOeffnen, Qt::LeftButton);
    QCOMPARE(Form->ActivePage(), int(PageEdit));
    QCOMPARE(Form->windowTitle(), QString("round - Plexato"));
    QCOMPARE(TPXPort::PortCount(), 1);
    auto* loaded = dynamic_cast<TUDPPort*>(TPXPort::PortList().front().get());
    QVERIFY(loaded);
    QCOMPARE(loaded->RemotePort, std::string("16001"));
    QCOMPARE(InstrumentCount(), 1);
    // The display's name and position come back exactly as they were saved.
    TPXElement* back = SheetList().front()->Instruments().front();
    QCOMPARE(back->Name(), QString("Level"));
    QCOMPARE(back->pos(), QPoint(70, 40));
    // No message means no step reported an error.
    QVERIFY(Messages.isEmpty());
}

// The demo is kept in the form the program writes, so opening and saving it
// must give back the same bytes.
void TestFileHandling::savedDemoIsUnchanged()
{
    QFile demo(DemoProject());
    QVERIFY(demo.open(QIODevice::ReadOnly));
    // The original bytes are kept in memory before the demo is opened.
    const QByteArray original = demo.readAll();
    const QString path = Dir.filePath("demo-copy.plex");
    Form->FileHandling().Hooks.AskOpenFile = [] {
        return DemoProject();
    };
    Form->FileHandling().Hooks.AskSaveFile = [path] {
        return path;
    };
    QTest::mouseClick(Form->IconButtonOeffnen, Qt::LeftButton);
    QTest::mouseClick(Form->IconButtonSaveAs, Qt::LeftButton);
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The saved copy must match the demo byte for byte.
    QCOMPARE(copy.readAll(), original);
}

// What plexato-cli's round trip prints for a file is what the program's own
// Save writes after opening it, for every kind, for files as the program
// writes them and for files it has to make sense of. Every sheet names its
// picture size, which the program otherwise takes from the screen.
void TestFileHandling::saveMatchesCliRoundTrip_data()
{
    // Each row holds a whole project file as bytes.
    QTest::addColumn<QByteArray>("file");
    QFile demo(DemoProject());
    QVERIFY(demo.open(QIODevice::ReadOnly));
    QTest::newRow("demo") << demo.readAll();
    // The explicit picture size keeps the saved output independent of the screen.
    const QByteArray sheet = "PXSHEET\nname \"S\"\npicWidth 640\npicHeight 480\n";
    QTest::newRow("every kind, few keys")
        << sheet + "PXNUMERICDISP\ndenom \"d\"\nPXNUMERICOUT\nedittext \"7\"\n"
                   "PXANALOGDISP\nmode inOut\noutSource \"#11\"\nPXLED\nsource \"#3\"\n"
                   "PXBUTTON\nmode doubleNotify\nPXSWITCH\nswitchQty 3\n"
                   "PXBarGraph\ninSource \"#1\"\n";
    // Keys of numbered families beyond the count, keys of another mode,
    // values out of range, and keys in another order.
    QTest::newRow("indicators and controls, shuffled")
        << sheet + "PXLED\nledColor5 $000000FF\ncolorQty 2\nledColor2 $00FF0000\n"
                   "colorQty 12\nPXBUTTON\nfreeText \"a;b#\"\nmode freeNumber\n"
                   "freeNumber -0,25\nPXSWITCH\ncaption4 \"E\"\nswitchQty 0\n"
                   "caption0 \"A\"\norientation vert\nmode dipSwitch\n"
                   "PXBarGraph\nstepQty 0\nclearance x=-3 y=2\nmaxScale inf\n"
                   "orientation horz\nmode out\noutSource \"#12\"\n";
    QTest::newRow("shuffled keys")
        << sheet + "PXANALOGDISP\nscaleColor $00FF0000\ndenom \"g\"\nminScale -5\n"
                   "orientation vert\nsize x=80 y=260\nPXNUMERICDISP\nframewidth 1\nunit \"V\"\n";
    QTest::newRow("values that do not parse")
        << sheet + "PXNUMERICDISP\nshowName yes\nframeColor 255\nposition x=-5 y=10\n"
                   "decimal 1e3\nPXANALOGDISP\nmode sideways\nmaxScale abc\n";
    QTest::newRow("unknown sets and keys")
        << "PXNOSUCHSET\nx 1\n" + sheet + "PXPICTURE\ndenom \"later\"\nPXNUMERICOUT\nnoKey 3\n";
    QTest::newRow("two sheets, a port") << "PXUDPPORT\nclientPort \"9\"\n" + sheet +
                                               "PXNUMERICDISP\ndenom \"a\"\n" + sheet +
                                               "PXNUMERICOUT\ndenom \"b\"\n";
}

void TestFileHandling::saveMatchesCliRoundTrip()
{
    QFETCH(QByteArray, file);
    const QString in = Dir.filePath("cli-in.plex");
    const QString out = Dir.filePath("cli-out.plex");
    {
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The write is checked to be complete before the window opens the file.
        QCOMPARE(f.write(file), file.size());
    }
    Form->FileHandling().Hooks.AskOpenFile = [in] {
        return in;
    };
    Form->FileHandling().Hooks.AskSaveFile = [out] {
        return out;
    };
    QTest::mouseClick(Form->IconButtonOeffnen, Qt::LeftButton);
    QTest::mouseClick(Form->IconButtonSaveAs, Qt::LeftButton);
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));

    QProcess cli;
    // The command-line tool given by PLEXATO_CLI runs its round trip on the same input file that
    // the window opened.
    cli.start(PLEXATO_CLI, {"project", "roundtrip", in});
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 0);
    const QStringList printed = QString::fromUtf8(cli.readAllStandardOutput()).split('\n');
    // Comparing lists of lines makes any difference show as a single differing line.
    QCOMPARE(printed, QString::fromUtf8(saved.readAll()).split('\n'));
    QVERIFY(Messages.isEmpty());
}

void TestFileHandling::ctrlSSavesWithoutChangingPage()
{
    const QString path = Dir.filePath("keys.plex");
    Form->FileHandling().Hooks.AskSaveFile = [path] {
        return path;
    };
    // The first save asks for a name and writes the file; the file is then removed, so only a
    // later save can bring it back.
    QTest::mouseClick(Form->IconButtonSave, Qt::LeftButton);
    QVERIFY(QFile::remove(path));
    // From now on asking returns no name, so the Ctrl+S save can only produce the file by using
    // the known name without asking.
    Form->FileHandling().Hooks.AskSaveFile = [] {
        return QString();
    };
    Form->ShowPage(PageRun);
    QVERIFY(NewInstrument("PXNUMERICDISP"));
    // The key goes to the sheet while the run page is showing, and the save must not change the
    // page.
    QTest::keyClick(CurrentSheet(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(Form->ActivePage(), int(PageRun));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("PXNUMERICDISP"));
}

void TestFileHandling::saveOnNewProjectAsksAndCancelSavesNothing()
{
    int asked = 0;
    // Counts the questions and returns an empty name, which acts as a cancel.
    Form->FileHandling().Hooks.AskSaveFile = [&asked] {
        ++asked;
        return QString();
    };
    QTest::mouseClick(Form->IconButtonSave, Qt::LeftButton);
    QCOMPARE(asked, 1);
    // A cancelled save leaves the project without a name, and the title stays bare.
    QVERIFY(TFileLoad::Main().ProjectFileName.empty());
    QCOMPARE(Form->windowTitle(), QString("Plexato"));
    QVERIFY(Messages.isEmpty());
}

// What cannot be a project never blocks or floods the program: a pipe would
// wait for a writer, a device may never end, a huge file would fill memory.
void TestFileHandling::unreadableFileLeavesEmptyProject_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<TProjectReadFailure>("failure");
    QTest::newRow("missing") << "missing" << TProjectReadFailure::Missing;
    QTest::newRow("directory") << "directory" << TProjectReadFailure::NotRegular;
    QTest::newRow("named pipe") << "fifo" << TProjectReadFailure::NotRegular;
    // A link to a device also counts as not regular; reading /dev/zero would never end.
    QTest::newRow("link to /dev/zero") << "zero" << TProjectReadFailure::NotRegular;
    // The file is one byte over MaxProjectFileBytes, the smallest size that must be refused.
    QTest::newRow("above 64 MB") << "huge" << TProjectReadFailure::TooLarge;
}

void TestFileHandling::unreadableFileLeavesEmptyProject()
{
    QFETCH(QString, kind);
    QFETCH(TProjectReadFailure, failure);
    const QString path = Dir.filePath(kind + ".plex");
    if (kind == "directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (kind == "huge") {
        // Sparse: the size counts, not the disk.
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write("PXGENERAL\n") > 0);
        QVERIFY(huge.resize(MaxProjectFileBytes + 1));
    }
    // A port and an instrument are added before the failed open, so counts of zero afterwards show
    // the open left an empty project.
    TPXPort::AddPort(std::make_unique<TUDPPort>());
    QVERIFY(NewInstrument("PXNUMERICDISP"));
    Form->FileHandling().Hooks.AskOpenFile = [path] {
        return path;
    };
    QTest::mouseClick(Form->IconButtonOeffnen, Qt::LeftButton);
    QCOMPARE(TFileLoad::Main().LastReadFailure, failure);
    const TFileHandling& files = Form->FileHandling();
    // A missing file has no reason text, so the message is OpenErrorText alone. Every other
    // failure gives OpenErrorText, a line break and the reason.
    const QString reason = failure == TProjectReadFailure::TooLarge     ? files.TooLargeText
                           : failure == TProjectReadFailure::NotRegular ? files.NotRegularText
                                                                        : QString();
    QCOMPARE(Messages, QStringList{reason.isEmpty() ? files.OpenErrorText
                                                    : files.OpenErrorText + "\n" + reason});
    QCOMPARE(TPXPort::PortCount(), 0);
    QCOMPARE(InstrumentCount(), 0);
    // The title still takes the file's name, so the name is kept even though reading failed.
    QCOMPARE(Form->windowTitle(), kind + " - Plexato");
}

void TestFileHandling::unwritableFileKeepsName()
{
    // The directory chain does not exist, so writing the file fails.
    const QString path = Dir.filePath("no/such/dir/x.plex");
    Form->FileHandling().Hooks.AskSaveFile = [path] {
        return path;
    };
    QTest::mouseClick(Form->IconButtonSaveAs, Qt::LeftButton);
    QCOMPARE(Messages, QStringList{Form->FileHandling().SaveErrorText});
    // The chosen name is kept even though saving failed.
    QCOMPARE(QString::fromStdString(TFileLoad::Main().ProjectFileName), path);
    QCOMPARE(Form->windowTitle(), QString("x - Plexato"));
}

void TestFileHandling::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("fullWindow");
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("runMode");
    QTest::addColumn<bool>("connect");
    QTest::newRow("none") << QStringList{} << "" << false << false << "" << false << false;
    // The file name is made absolute against the "/work" directory passed to Evaluate. The options
    // after the file set their flags.
    QTest::newRow("file, run and connect") << QStringList{"tank.plex", "-runmode", "-connect"} << ""
                                           << false << false << "/work/tank.plex" << true << true;
    // An option in first place stops the file and the run and connect options from counting,
    // though language and view options still count, as a later row shows.
    QTest::newRow("leading option stops")
        << QStringList{"-runmode", "tank.plex"} << "" << false << false << "" << false << false;
    // Among several languages zh wins over en, and en over de, whatever their order.
    QTest::newRow("zh over en over de") << QStringList{"-lang=zh", "-lang=en", "-lang=de"} << "zh"
                                        << false << false << "" << false << false;
    QTest::newRow("en and de") << QStringList{"-lang=en", "-lang=de"} << "en" << false << false
                               << "" << false << false;
    QTest::newRow("upper case option")
        << QStringList{"-LANG=EN"} << "en" << false << false << "" << false << false;
    // A first argument that does not start with a dash lets the options after it count, even when
    // it is not taken as the project.
    QTest::newRow("upper case extension")
        << QStringList{"TANK.PLEX", "-runmode"} << "" << false << false << "" << true << false;
    // Full screen wins over full window, whatever their order.
    QTest::newRow("full screen wins")
        << QStringList{"-fullwindow", "-fullscreen"} << "" << true << false << "" << false << false;
    QTest::newRow("full window") << QStringList{"-fullwindow"} << "" << false << true << "" << false
                                 << false;
    // -connected begins with -connect and counts as it.
    QTest::newRow("prefix counts")
        << QStringList{"x", "-connected"} << "" << false << false << "" << false << true;
    QTest::newRow("empty first argument")
        << QStringList{"", "-runmode"} << "" << false << false << "" << true << false;
    // Only a name that ends in .plex is taken as the project.
    QTest::newRow("not the extension")
        << QStringList{"tank.plex.bak"} << "" << false << false << "" << false << false;
    QTest::newRow("path kept") << QStringList{"/data/a.b/t.plex"} << "" << false << false
                               << "/data/a.b/t.plex" << false << false;
    // The five characters of the extension alone are enough to make a project name.
    QTest::newRow("five characters are enough")
        << QStringList{".plex"} << "" << false << false << "/work/.plex" << false << false;
    QTest::newRow("relative with a folder") << QStringList{"sub/t.plex"} << "" << false << false
                                            << "/work/sub/t.plex" << false << false;
    QTest::newRow("options after the file in any case")
        << QStringList{"t.plex", "-Lang=ZH", "-FullScreen", "-RUNMODE"} << "zh" << true << false
        << "/work/t.plex" << true << false;
    QTest::newRow("leading connect stops")
        << QStringList{"-connect", "t.plex"} << "" << false << false << "" << false << false;
    QTest::newRow("leading option still sets language and view")
        << QStringList{"-fullscreen", "-lang=en", "-runmode"} << "en" << true << false << ""
        << false << false;
    // An empty later argument matches no option.
    QTest::newRow("empty argument matches nothing")
        << QStringList{"x", ""} << "" << false << false << "" << false << false;
}

void TestFileHandling::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, language);
    QFETCH(bool, fullScreen);
    QFETCH(bool, fullWindow);
    QFETCH(QString, project);
    QFETCH(bool, runMode);
    QFETCH(bool, connect);
    QStringList steps;
    TCmdArgsHooks hooks;
    hooks.SetLanguage = [&](const QString& code) {
        steps << "lang " + code;
    };
    hooks.FullScreen = [&] {
        steps << "fullscreen";
    };
    hooks.FullWindow = [&] {
        steps << "fullwindow";
    };
    // Returning false makes every load in this test fail, which is why the expected steps hold the
    // error message after the load.
    hooks.LoadProject = [&](const QString& name, const QString& dir) {
        steps << "load " + name + " " + dir;
        return false;
    };
    hooks.ShowMessage = [&](const QString& text) {
        steps << text;
    };
    hooks.FinishLoad = [&] {
        steps << "finish";
    };
    hooks.ShowRunPage = [&] {
        steps << "run";
    };
    hooks.Connect = [&] {
        steps << "connect";
    };
    // Evaluate is called directly with these hooks and "/work" as the directory; no window is
    // involved.
    const TCmdArgsResult r = TCmdArgs::Evaluate(args, "/work", hooks);
    QCOMPARE(r.Language, language);
    QCOMPARE(r.FullScreen, fullScreen);
    QCOMPARE(r.FullWindow, fullWindow);
    QCOMPARE(r.ProjectFile, project);
    QCOMPARE(r.RunMode, runMode);
    QCOMPARE(r.Connect, connect);

    QStringList expected;
    if (!language.isEmpty())
        expected << "lang " + language;
    if (fullScreen)
        expected << "fullscreen";
    if (fullWindow)
        expected << "fullwindow";
    // For a project the expected order is: load with the name and its directory up to and
    // including the last slash, then the error message, then finish. For example, "/work/t.plex"
    // loads with "/work/".
    if (!project.isEmpty())
        expected << "load " + project + " " + project.left(project.lastIndexOf('/') + 1)
                 << QString::fromUtf8("Fehler beim Öffnen der Datei \"") + project + "\""
                 << "finish";
    // The run page is shown for run mode and also for connect alone, and connecting comes after
    // it.
    if (runMode || connect)
        expected << "run";
    if (connect)
        expected << "connect";
    QCOMPARE(steps, expected);
}

// The demo opens in the run view with its port and instruments, and the
// general settings of the file are left alone by the reset before it.
void TestFileHandling::commandLineOpensDemo()
{
    QVERIFY(QFileInfo::exists(DemoProject()));
    // StartForm replaces the shared window with one started on the demo in run mode, and sets the
    // message hook again.
    StartForm({DemoProject(), "-runmode"});
    QVERIFY(Form->CommandLineResult().Loaded);
    QCOMPARE(Form->ActivePage(), int(PageRun));
    QCOMPARE(Form->windowTitle(), QString("demo - Plexato"));
    QCOMPARE(TPXPort::PortCount(), 1);
    QVERIFY(dynamic_cast<TUDPPort*>(TPXPort::PortList().front().get()));
    // Values with two recorders, charts, the switching sheet (LEDs, a bar
    // graph, a switch bar, a push button, a picture and the display of what
    // comes back) and the text sheet (two remote labels, a string send, an
    // in/out channel and a display).
    QCOMPARE(SheetList().size(), size_t(4));
    QCOMPARE(InstrumentCount(), 23);
    QVERIFY(Messages.isEmpty());
    // At the window's start size every sheet shows all its instruments.
    QCOMPARE(SheetList().front()->parentWidget()->size(),
             QSize(954, 509 - TMainForm::RibbonHeight));
    // Every instrument must lie inside its sheet's parent area, less SheetBottomGap at the bottom.
    for (TSheet* sheet : SheetList()) {
        const QRect area =
            QRect(QPoint(0, 0), sheet->parentWidget()->size() - QSize(0, SheetBottomGap));
        for (const TPXElement* e : sheet->Instruments())
            QVERIFY2(area.contains(e->geometry()), qPrintable(sheet->Caption() + ": " + e->Name()));
    }
    // The run view bound the formulas: the third display computes #3*100.
    QVERIFY(Form->Terminal().DecodeFrame("#3F1;", nullptr, true));
    // After the terminal decodes the frame, the third instrument on the first sheet must hold 100.
    QCOMPARE(SheetList().front()->Instruments()[2]->Model().Value.load(), 100.0);
}

PLEXATO_TEST_CLASS(TestFileHandling)
#include "tst_uFileHandling.moc"
