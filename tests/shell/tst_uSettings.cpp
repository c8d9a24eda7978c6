// The general settings "PXGENERAL" through the program's own Save and Open:
// what the console and its page controls show goes into the file in the
// file's key order and comes back from it; keys a file lacks, and New, leave
// the settings alone.
#include "MainFormKit.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "shell/uMain.h"
#include "shell/uSettings.h"
#include "terminal/uCons.h"
#include "uikit/IconButton.h"

#include <QCheckBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// What the user can set, read back from the windows.
struct TShown
{
    // CompileState, ConsoleActive and ConsoleRecord are the page check boxes, while Active and
    // Recording are the console object's own state, so a test can see whether a box and the
    // console agree.
    bool CompileState;
    bool ConsoleActive;
    bool ConsoleRecord;
    bool Active;
    bool Recording;
    QString FileName;
    // Family, Points and Bold come from the console memo's font, so they show what the console
    // draws with, not only what a file holds.
    QString Family;
    int Points;
    bool Bold;
    // Text and Back are the console sheet's colours as QColor; FontSwatch and BackSwatch are the
    // ribbon swatches as TColor, whose value holds blue in its high byte: QColor(0x12, 0x34, 0x56)
    // becomes TColor(0x00563412).
    QColor Text;
    QColor Back;
    TColor FontSwatch;
    TColor BackSwatch;
};

} // namespace

// One main form serves every test. Each test starts after New, and tests that change general
// settings put them back themselves, since New keeps them.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startValuesAreSavedInKeyOrder();
    void saveNewOpenRoundTrip();
    void missingKeysLeaveSettings_data();
    void missingKeysLeaveSettings();
    void loadedCompileStateHidesStates();
    void reconnectBoxSavesAndLoads();
    void fontSizeFromFileIsBounded_data();
    void fontSizeFromFileIsBounded();

private:
    TShown Shown() const;
    QByteArray Save();
    void Open(const QByteArray& text);
    void ChangeEverything();

    // Built once in initTestCase and dropped in cleanupTestCase; Dir holds the file written by
    // Save and the one read by Open, each overwritten on every call.
    std::unique_ptr<TMainForm> Form;
    QTemporaryDir Dir;
};

void TestSettings::initTestCase()
{
    QVERIFY(Dir.isValid());
    TPXPort::RemoveAllPorts();
    QVERIFY(StartMainForm(Form));
    // Any message the file handling would show fails the test at once, so a load or save that
    // complains cannot pass.
    Form->FileHandling().Hooks.ShowMessage = [](const QString& text) {
        QFAIL(qPrintable("unexpected message " + text));
    };
}

void TestSettings::init()
{
    // New gives each test an empty project but leaves the general settings as they were.
    QTest::mouseClick(Form->IconButtonNeu, Qt::LeftButton);
}

void TestSettings::cleanupTestCase()
{
    // The form goes first, then the ports, the reverse of the order in initTestCase.
    Form.reset();
    TPXPort::RemoveAllPorts();
}

TShown TestSettings::Shown() const
{
    // Reads both the widgets and the console behind them, so a box that shows one thing while the
    // console does another is caught.
    TCons& cons = Form->Cons();
    const QFont font = Form->ConsoleSheet->Memo1->font();
    return {Form->CheckBoxCompileState->isChecked(),
            Form->CheckBoxConsActive->isChecked(),
            Form->CheckBoxConsRec->isChecked(),
            cons.Active(),
            cons.Recording(),
            cons.FileName(),
            font.family(),
            font.pointSize(),
            font.bold(),
            Form->ConsoleSheet->TextColor(),
            Form->ConsoleSheet->BackColor(),
            TMainForm::SwatchColor(Form->ConsFontColor),
            TMainForm::SwatchColor(Form->ConsBackColor)};
}

QByteArray TestSettings::Save()
{
    // Save As runs with the dialog replaced by a hook that returns a fixed path. An unreadable
    // file yields an empty array, which then fails the callers' comparisons.
    const QString path = Dir.filePath("settings.plex");
    Form->FileHandling().Hooks.AskSaveFile = [path] {
        return path;
    };
    QTest::mouseClick(Form->IconButtonSaveAs, Qt::LeftButton);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TestSettings::Open(const QByteArray& text)
{
    const QString path = Dir.filePath("open.plex");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The whole text must be written, so a short write fails here rather than later as a loading
    // fault.
    QCOMPARE(f.write(text), text.size());
    f.close();
    Form->FileHandling().Hooks.AskOpenFile = [path] {
        return path;
    };
    QTest::mouseClick(Form->IconButtonOeffnen, Qt::LeftButton);
}

// As the user would: the check boxes by click, the log file chosen inside
// the project directory, a bold font and other colours.
void TestSettings::ChangeEverything()
{
    Form->ShowPage(PageRun);
    QTest::mouseClick(Form->CheckBoxCompileState, Qt::LeftButton);
    Form->ShowPage(PageConsole);
    QTest::mouseClick(Form->CheckBoxConsActive, Qt::LeftButton);
    QTest::mouseClick(Form->CheckBoxConsRec, Qt::LeftButton);
    Form->ShowPage(PageEdit);
    // The project directory is set before the log file, which lies inside it; the saved file and
    // FileName() then show only "run.txt".
    TFileLoad::Main().ProjectDir = (Dir.path() + "/").toStdString();
    Form->Cons().SetFileName(Dir.filePath("run.txt"));
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(15);
    font.setBold(true);
    Form->ConsoleSheet->Memo1->setFont(font);
    // Every byte differs, so the saved $00563412 and $00EFCDAB show the reversed byte order.
    Form->ConsoleSheet->SetTextColor(QColor(0x12, 0x34, 0x56));
    Form->ConsoleSheet->SetBackColor(QColor(0xAB, 0xCD, 0xEF));
}

// A fresh program saves the six keys in their order with the console's
// start values.
void TestSettings::startValuesAreSavedInKeyOrder()
{
    // Only the header and the six keys are compared; the lines after them belong to the rest of
    // the project.
    const QList<QByteArray> lines = Save().split('\n');
    QVERIFY(lines.size() > 7);
    QCOMPARE(lines.mid(0, 7),
             (QList<QByteArray>{"PXGENERAL", "showCompileState true", "consoleActive false",
                                "consoleRecActive false", "consoleRecFile \"ConsoleLog.txt\"",
                                "consoleFont name=\"DejaVu Sans Mono\" size=13 color=$00ECFFFF",
                                "consoleBackColor $00474747"}));
    const TShown s = Shown();
    // The start text colour (0xFF, 0xFF, 0xEC) is written as $00ECFFFF, the same value the font
    // swatch holds.
    QCOMPARE(s.Text, QColor(0xFF, 0xFF, 0xEC));
    QCOMPARE(s.Back, QColor(0x47, 0x47, 0x47));
    QCOMPARE(s.FontSwatch, TColor(0x00ECFFFF));
    QCOMPARE(s.BackSwatch, TColor(0x00474747));
}

// Everything set goes into the file; New keeps it; a file brings back what
// it holds to the check boxes, the console and the swatches.
void TestSettings::saveNewOpenRoundTrip()
{
    // Taken before anything changes, so opening startFile later proves that a file can restore
    // every start value.
    const TShown start = Shown();
    ChangeEverything();
    const QByteArray saved = Save();
    QVERIFY2(saved.startsWith("PXGENERAL\nshowCompileState false\nconsoleActive true\n"
                              "consoleRecActive true\nconsoleRecFile \"run.txt\"\n"
                              "consoleFont name=\"DejaVu Serif\" size=15 color=$00563412 "
                              "style=bold\nconsoleBackColor $00EFCDAB\n"),
             saved.constData());

    // New must not touch general settings, so the changed values survive it.
    QTest::mouseClick(Form->IconButtonNeu, Qt::LeftButton);
    const TShown changed = Shown();
    QVERIFY(!changed.CompileState);
    QVERIFY(changed.Active && changed.Recording);
    QCOMPARE(changed.FileName, QString("run.txt"));

    // Back to the start values by a file that holds them.
    QByteArray startFile = saved;
    // Each changed value is swapped for its start value, so only the general section differs from
    // the saved project.
    startFile.replace("showCompileState false", "showCompileState true");
    startFile.replace("consoleActive true", "consoleActive false");
    startFile.replace("consoleRecActive true", "consoleRecActive false");
    startFile.replace("\"run.txt\"", "\"ConsoleLog.txt\"");
    startFile.replace("name=\"DejaVu Serif\" size=15 color=$00563412 style=bold",
                      "name=\"DejaVu Sans Mono\" size=13 color=$00ECFFFF");
    startFile.replace("$00EFCDAB", "$00474747");
    Open(startFile);
    const TShown back = Shown();
    QCOMPARE(back.CompileState, start.CompileState);
    QCOMPARE(back.ConsoleActive, false);
    QCOMPARE(back.ConsoleRecord, false);
    QCOMPARE(back.Active, false);
    QCOMPARE(back.Recording, false);
    QCOMPARE(back.FileName, QString("ConsoleLog.txt"));
    QCOMPARE(back.Points, 13);
    QCOMPARE(back.Bold, false);
    QCOMPARE(back.Text, start.Text);
    QCOMPARE(back.Back, start.Back);
    QCOMPARE(back.FontSwatch, start.FontSwatch);
    QCOMPARE(back.BackSwatch, start.BackSwatch);

    // Opening the changed file straight after the start file shows that loading sets every value,
    // not only those that differ.
    Open(saved);
    const TShown loaded = Shown();
    QVERIFY(!loaded.CompileState);
    QVERIFY(loaded.ConsoleActive && loaded.ConsoleRecord && loaded.Active && loaded.Recording);
    QCOMPARE(loaded.FileName, QString("run.txt"));
    QCOMPARE(loaded.Family, QString("DejaVu Serif"));
    QCOMPARE(loaded.Points, 15);
    QVERIFY(loaded.Bold);
    QCOMPARE(loaded.Text, QColor(0x12, 0x34, 0x56));
    QCOMPARE(loaded.Back, QColor(0xAB, 0xCD, 0xEF));
    QCOMPARE(loaded.FontSwatch, TColor(0x00563412));
    QCOMPARE(loaded.BackSwatch, TColor(0x00EFCDAB));
    // Saved again, the same bytes.
    QCOMPARE(Save(), saved);
    // Leaves the start values in place for the next tests, which New alone would not bring back.
    Open(startFile);
}

void TestSettings::missingKeysLeaveSettings_data()
{
    QTest::addColumn<QByteArray>("general");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QColor>("back");
    // Each row gives the general section a file holds and what must show after opening it. Keys
    // the file lacks keep the test's own values: active, "mine.txt", colour (1, 2, 3).
    QTest::newRow("no PXGENERAL") << QByteArray() << true << "mine.txt" << QColor(1, 2, 3);
    QTest::newRow("consoleActive only")
        << QByteArray("PXGENERAL\nconsoleActive false\n") << false << "mine.txt" << QColor(1, 2, 3);
    // $00030201 is the colour already set, so this row checks only that consoleRecFile is read.
    QTest::newRow("file and colour only")
        << QByteArray("PXGENERAL\nconsoleRecFile \"other.txt\"\nconsoleBackColor $00030201\n")
        << true << "other.txt" << QColor(1, 2, 3);
    // $00102030 comes back as QColor(0x30, 0x20, 0x10), the low byte being red.
    QTest::newRow("colour only") << QByteArray("PXGENERAL\nconsoleBackColor $00102030\n") << true
                                 << "mine.txt" << QColor(0x30, 0x20, 0x10);
}

void TestSettings::missingKeysLeaveSettings()
{
    QFETCH(QByteArray, general);
    QFETCH(bool, active);
    QFETCH(QString, fileName);
    QFETCH(QColor, back);
    Form->ShowPage(PageConsole);
    QTest::mouseClick(Form->CheckBoxConsActive, Qt::LeftButton);
    Form->ShowPage(PageEdit);
    QVERIFY(Form->Cons().Active());
    Form->Cons().SetStoredFileName(QStringLiteral("mine.txt"));
    Form->ConsoleSheet->SetBackColor(QColor(1, 2, 3));

    // A PXSHEET section follows the general one, so every row, even the empty one, opens a file
    // with one sheet.
    Open(general + "PXSHEET\nname \"S\"\n");
    QCOMPARE(Form->Cons().Active(), active);
    QCOMPARE(Form->CheckBoxConsActive->isChecked(), active);
    QCOMPARE(Form->Cons().FileName(), fileName);
    QCOMPARE(Form->ConsoleSheet->BackColor(), back);
    // The next save writes what is shown now.
    QVERIFY(Save().contains("consoleRecFile \"" + fileName.toUtf8() + "\"\n"));

    // Puts the console back to its start values by hand, because New keeps them for the next test.
    Form->CheckBoxConsActive->setChecked(false);
    Form->Cons().SetStoredFileName(QStringLiteral("ConsoleLog.txt"));
    Form->ConsoleSheet->SetBackColor(QColor(0x47, 0x47, 0x47));
}

// A project saved without the formula states clears the box and keeps them
// hidden on the Run page.
void TestSettings::loadedCompileStateHidesStates()
{
    // The Run page is shown only after each open, so it takes the states' visibility from the
    // loaded setting.
    Open("PXGENERAL\nshowCompileState false\nPXSHEET\nname \"S\"\n");
    QVERIFY(!Form->CheckBoxCompileState->isChecked());
    Form->ShowPage(PageRun);
    QVERIFY(!MainProject().FormulaStatesShown());
    Open("PXGENERAL\nshowCompileState true\nPXSHEET\nname \"S\"\n");
    QVERIFY(Form->CheckBoxCompileState->isChecked());
    Form->ShowPage(PageRun);
    QVERIFY(MainProject().FormulaStatesShown());
    // Back to Edit, the page the other tests start from.
    Form->ShowPage(PageEdit);
}

// The interface page's "Wiederverbinden" is the project's reconnect setting: off
// it leaves the file as before, on it is written after the other keys, and
// a file decides it either way. The ports read it at their next connect.
void TestSettings::reconnectBoxSavesAndLoads()
{
    // German is restored however the test ends, since it switches to English midway and the other
    // tests read German captions.
    const auto restore = qScopeGuard([this] { Form->SetLanguage(QStringLiteral("de")); });
    Form->ShowPage(PageInterface);
    QVERIFY(!Form->CheckBoxReconnect->isChecked());
    QCOMPARE(Form->CheckBoxReconnect->text(), QString("Wiederverbinden"));
    const QByteArray off = Save();
    // With the box off, no reconnect key is written at all.
    QVERIFY2(!off.contains("reconnect"), off.constData());

    QTest::mouseClick(Form->CheckBoxReconnect, Qt::LeftButton);
    QVERIFY(TPXPort::ReconnectWanted());
    PlexatoTest::SaveShot(Form->grab().toImage(), "interface-page-reconnect-de.png");
    const QByteArray on = Save();
    // The on file must equal the off file with "reconnect true" added after consoleBackColor, so
    // the key follows the six general keys and nothing else moves.
    QVERIFY2(on.startsWith(QByteArray(off).replace("consoleBackColor $00474747\n",
                                                   "consoleBackColor $00474747\nreconnect true\n")),
             on.constData());
    Form->SetLanguage(QStringLiteral("en"));
    QCOMPARE(Form->CheckBoxReconnect->text(), QString("Reconnect"));
    PlexatoTest::SaveShot(Form->grab().toImage(), "interface-page-reconnect-en.png");

    // The click turns the ports' setting off before loading, so the next Open must switch it on
    // from the file.
    QTest::mouseClick(Form->CheckBoxReconnect, Qt::LeftButton);
    QVERIFY(!TPXPort::ReconnectWanted());
    Open(on);
    QVERIFY(Form->CheckBoxReconnect->isChecked());
    QVERIFY(TPXPort::ReconnectWanted());
    // The off file has no reconnect key, yet opening it turns the setting off. Unlike the console
    // keys, a missing reconnect key does not keep the current value.
    Open(off);
    QVERIFY(!Form->CheckBoxReconnect->isChecked());
    QVERIFY(!TPXPort::ReconnectWanted());
}

void TestSettings::fontSizeFromFileIsBounded_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<int>("points");
    QTest::newRow("ordinary") << QByteArray("11") << 11;
    // Zero and negative sizes fall back to 13, the start size; 90000 is capped at 200.
    QTest::newRow("zero") << QByteArray("0") << 13;
    QTest::newRow("negative") << QByteArray("-4") << 13;
    QTest::newRow("huge") << QByteArray("90000") << 200;
}

// A damaged or hostile file cannot make the console lay out giant glyphs.
void TestSettings::fontSizeFromFileIsBounded()
{
    QFETCH(QByteArray, size);
    QFETCH(int, points);
    Open("PXGENERAL\nconsoleFont name=\"DejaVu Sans Mono\" size=" + size +
         " color=$00ECFFFF\nPXSHEET\nname \"S\"\n");
    // Checked on the memo's font, the one the console lays out with.
    QCOMPARE(Form->ConsoleSheet->Memo1->font().pointSize(), points);
}

// Registers the class with the shared test main.
PLEXATO_TEST_CLASS(TestSettings)
#include "tst_uSettings.moc"
