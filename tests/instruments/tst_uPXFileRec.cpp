// The file recorder's widget: the box with its icon, caption and file name,
// the listing that edits it (the file row's save dialog stores a name
// relative to the project), the red file name of a failed recording with its
// reason, the count of values that never reached the file, its name in the
// user interface's language, and a recording made from the sheet.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXFileRec.h"
#include "models/uFileRecModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Pixels of the file name line drawn in a strong red.
int RedPixels(TPXFileRec& box)
{
    // grab renders the widget as it is painted now, so the count follows the colour actually drawn
    // and not only a style setting.
    const QImage image = box.grab().toImage();
    // Intersecting with the image's rectangle keeps every pixelColor call inside the grabbed
    // pixels.
    const QRect line = box.FileLabel()->geometry() & image.rect();
    int red = 0;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 for each pixel that is strongly red with little green and
            // blue; the grey fill (192,192,192) and a dark name both fail it, so a normal box
            // counts 0.
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}

} // namespace

// Sheet, Terminal, Port, MainProject, Start and Stop are not declared here; they come from
// TInstrumentStage, privately inherited so only the tests use them.
class TestPXFileRec : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void box();
    void longFileNameShowsItsEnd();
    void panelEditsTheRecorder_data();
    void panelEditsTheRecorder();
    void saveDialogStoresARelativeName();
    void recordsFromTheSheet();
    void failureTurnsTheFileNameRed_data();
    void failureTurnsTheFileNameRed();
    void showsWhatWasLost();
    void englishNameAndListing();

private:
    // The box is created with the stage's sheet as its parent; no test deletes it.
    TPXFileRec* NewRecorder() { return new TPXFileRec(Sheet.get()); }
    // Gives the full path inside the temporary project folder, which the model must report for a
    // name stored without a folder.
    QString PathOf(const QString& name) const { return Dir->filePath(name); }
    // Created anew in init, so each test records into an empty project folder.
    std::unique_ptr<QTemporaryDir> Dir;
};

void TestPXFileRec::initTestCase()
{
    // Operators and functions are registered once for the class, before any source such as "#5*2"
    // is parsed.
    InitOperators();
    InitFunctions();
}

void TestPXFileRec::init()
{
    Start(500, 300, true);
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    // Relative file names resolve against this folder, which is why FilePath and the tooltips
    // below equal PathOf(name).
    TFileLoad::Main().ProjectDir = (Dir->path() + '/').toStdString();
}

void TestPXFileRec::cleanup()
{
    // Cleared first so the loader no longer points at the folder that Dir.reset() deletes below.
    TFileLoad::Main().ProjectDir.clear();
    Stop();
    // Deleting the temporary folder also removes any record file written into it.
    Dir.reset();
}

void TestPXFileRec::box()
{
    TPXFileRec* box = NewRecorder();
    box->Model().SetSource("#5");
    // A new box is 120 by 40: a 20-pixel caption row above a 20-pixel file row.
    QCOMPARE(box->geometry(), QRect(0, 0, 120, 40));
    // The caption is the German default name, "=", then the source.
    QCOMPARE(box->NameLabel()->text(), QString("Rekorder=#5"));
    QCOMPARE(box->FileLabel()->text(), QString("record.dat"));
    QCOMPARE(box->Icon()->geometry(), QRect(0, 0, 24, 20));
    // The name starts at x 28, four pixels past the 24-wide icon; the file row starts at x 3
    // beside the frame.
    QCOMPARE(box->NameLabel()->geometry(), QRect(28, 0, 117, 20));
    QCOMPARE(box->FileLabel()->geometry(), QRect(3, 20, 117, 20));
    QVERIFY(box->FileLabel()->alignment() & Qt::AlignLeft);
    QVERIFY(box->LostLabel()->isHidden());
    QVERIFY(!box->ShowsFailure());
    // The label shows only the stored name, while the tooltip gives the path resolved in the
    // project folder.
    QCOMPARE(box->FileLabel()->toolTip(), PathOf("record.dat"));
    // The grey box: fill and frame alike.
    const QImage image = box->grab().toImage();
    // Pixel (100,38) lies at the bottom of the file row, away from the text, so it samples the
    // box's fill.
    QCOMPARE(image.pixelColor(100, 38), QColor(192, 192, 192));
    // The icon is drawn: its tape outline is dark.
    QVERIFY(image.pixelColor(2, 10).lightness() < 120);
    PlexatoTest::SaveShot(image, "filerec-new.png");
    // Hidden in the run view, shown in edit mode.
    QVERIFY(box->Model().HideInRun);
}

void TestPXFileRec::longFileNameShowsItsEnd()
{
    TPXFileRec* box = NewRecorder();
    // A name too long for the label is right-aligned so that its end, the file's own name, stays
    // visible.
    box->Model().SetFileName("/home/anna/messungen/2016/maerz/tank-links.csv");
    QVERIFY(box->FileLabel()->alignment() & Qt::AlignRight);
    PlexatoTest::SaveShot(box->grab().toImage(), "filerec-long-name.png");
    // Wide enough again: left-aligned.
    box->Model().SetWidth(400);
    // Setting the same name again makes the label decide its alignment anew for the 400-pixel
    // width.
    box->Model().SetFileName(box->Model().FileName());
    QVERIFY(box->FileLabel()->alignment() & Qt::AlignLeft);
}

void TestPXFileRec::panelEditsTheRecorder_data()
{
    // The lambda streams each row's five values in the column order these columns expect.
    AddPanelEditColumns();
    const auto row = [](const char* name, const char* caption, const char* control,
                        const char* typed, const char* key, const char* expected) {
        QTest::newRow(name) << caption << control << typed << key << expected;
    };
    // Each row names a listing row by caption, the control to work (edit, check, or edit1/edit2
    // for the pair fields), the text typed, and the saved key whose value must result.
    row("name", "Name", "edit", "Tank", "denom", "\"Tank\"");
    // A check row types nothing; expected is the value the key saves once the box has been
    // clicked.
    row("name hidden", "Name", "check", "", "showDenom", "false");
    row("input formula", "Eingang", "edit", "#5*2", "source", "\"#5*2\"");
    row("formula hidden", "Eingang", "check", "", "showSource", "false");
    // Only the first field of the position pair is typed, so y keeps 0; the height row below keeps
    // the width of 120.
    row("left", "Position", "edit1", "150", "position", "x=150 y=0");
    row("height", "Abmaße", "edit2", "60", "size", "x=120 y=60");
    row("numbering off", "Nummerierung", "check", "", "ordinal", "false");
    row("time stamp on", "Zeitstempel", "check", "", "timestamp", "true");
    row("csv on", "Dateiformat", "check", "", "csvfile", "true");
}

void TestPXFileRec::panelEditsTheRecorder()
{
    QFETCH(QString, expected);
    TPanelStage stage;
    TPXFileRec* box = NewRecorder();
    // PanelEditRow fetches the other columns itself; its returned text is compared with the saved
    // value expected.
    QCOMPARE(PanelEditRow(stage.Editor, *box), expected);
}

// The arrow opens the save dialog in the project's folder; a file chosen
// there is stored by its bare name, one elsewhere by its full path.
void TestPXFileRec::saveDialogStoresARelativeName()
{
    TPanelStage panel;
    TPXFileRec* box = NewRecorder();
    TEEListing* listing = box->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, box);
    // The cast fails, and the test stops, unless the row under this caption is the file-selection
    // kind whose Edit and Arrow are used below.
    auto* row = qobject_cast<TEEEDateiauswahl*>(RowByCaption(*listing, "Dateiname"));
    QVERIFY(row);
    QCOMPARE(row->Edit->text(), QString("record.dat"));
    QString startDir;
    QString chosen = PathOf("tank.csv");
    // Instead of running the dialog modally, the hook records the folder it opened in, selects the
    // chosen file and returns true for acceptance; any other dialog is declined with false.
    panel.Editor.RunDialog = [&](QDialog& d) {
        auto* dialog = qobject_cast<QFileDialog*>(&d);
        if (!dialog)
            return false;
        startDir = dialog->directory().absolutePath();
        dialog->selectFile(chosen);
        return true;
    };
    QTest::mouseClick(row->Arrow, Qt::LeftButton);
    // The dialog opens in the project folder, which is Dir's path without the trailing slash given
    // to ProjectDir.
    QCOMPARE(startDir, Dir->path());
    // A file inside the project folder is kept as its bare name; the edit field, the box's label
    // and FilePath all follow the new choice.
    QCOMPARE(box->Model().FileName(), QString("tank.csv"));
    QCOMPARE(row->Edit->text(), QString("tank.csv"));
    QCOMPARE(box->FileLabel()->text(), QString("tank.csv"));
    QCOMPARE(box->Model().FilePath(), PathOf("tank.csv"));

    QTemporaryDir elsewhere;
    // A second temporary folder lies outside the project, so the whole path is stored.
    chosen = elsewhere.filePath("tank.csv");
    QTest::mouseClick(row->Arrow, Qt::LeftButton);
    QCOMPARE(box->Model().FileName(), chosen);
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "filerec-listing.png");
}

// Made on the sheet as a user makes it, the recorder writes what arrives.
void TestPXFileRec::recordsFromTheSheet()
{
    TPXFileRec* box = NewRecorder();
    // The frames below bring 1,5 and 2 on #5, so the formula gives 3 and 4; each line written
    // holds the running number and then the value.
    box->Model().SetSource("#5*2");
    // Sources are bound before Connect, which is when the recording starts.
    MainProject().BindAll();
    Terminal->Connect();
    QVERIFY(Terminal->DecodeFrame("#5F1,5;", nullptr, true));
    Terminal->RefreshTick();
    QVERIFY(Terminal->DecodeFrame("#5F2;", nullptr, true));
    // The file is read only after Disconnect has ended the recording.
    Terminal->Disconnect();
    QFile file(PathOf("record.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting on '\n' gives 4 pieces: the header, two value lines, and the empty piece after the
    // last newline.
    QCOMPARE(lines.size(), 4);
    // Only the header's framing "--- " and " ---" is checked, not the text between.
    QVERIFY(lines[0].startsWith("--- ") && lines[0].endsWith(" ---"));
    QCOMPARE(lines[1], QByteArray("1 3"));
    QCOMPARE(lines[2], QByteArray("2 4"));
    QVERIFY(!box->ShowsFailure());
}

void TestPXFileRec::failureTurnsTheFileNameRed_data()
{
    // Each row is a file name that cannot be recorded to, and the name of the screenshot taken of
    // the failed box.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shot");
    // Relative, so it resolves to a folder inside the project that does not exist.
    QTest::newRow("missing folder") << "fehlt/record.dat"
                                    << "filerec-missing-folder.png";
    QTest::newRow("a folder") << "/usr/share"
                              << "filerec-folder.png";
    QTest::newRow("a device") << "/dev/full"
                              << "filerec-device.png";
}

void TestPXFileRec::failureTurnsTheFileNameRed()
{
    QFETCH(QString, file);
    QFETCH(QString, shot);
    QStringList reports;
    // ReportStatus is a static hook; collecting each detail lets the test check that one failed
    // connection reports exactly once.
    TFileRecModel::ReportStatus = [&reports](const QString&, const QString& detail) {
        reports << detail;
    };
    // The guard clears the static hook when the test ends, even on an early failed check, so no
    // later report reaches the destroyed list.
    const auto noReports = qScopeGuard([] { TFileRecModel::ReportStatus = nullptr; });
    TPXFileRec* box = NewRecorder();
    box->Model().SetSource("#5");
    box->Model().SetFileName(file);
    // Nothing is red before Connect, since no file has been tried yet.
    QCOMPARE(RedPixels(*box), 0);
    MainProject().BindAll();
    Terminal->Connect();
    QVERIFY(box->ShowsFailure());
    QCOMPARE(box->FileLabel()->toolTip(), box->Model().FileError());
    // The failure text is the resolved path, ": ", then the reason.
    QVERIFY(box->FileLabel()->toolTip().startsWith(box->Model().FilePath() + ": "));
    QCOMPARE(reports.size(), 1);
    // More than 10 red pixels are required, so a few stray edge pixels cannot pass as a red file
    // name.
    QVERIFY(RedPixels(*box) > 10);
    // With no open file the value that arrives is lost; after the refresh the lost label shows a
    // warning sign and 1.
    Terminal->DecodeFrame("#5F1;", nullptr, true);
    Terminal->RefreshTick();
    QCOMPARE(box->LostLabel()->text(), QString::fromUtf8("\u26A0 1"));
    PlexatoTest::SaveShot(box->grab().toImage(), shot);
    Terminal->Disconnect();
    // A file that works takes the mark away at the next connection.
    box->Model().SetFileName("record.dat");
    // Setting the working name alone does not clear the mark; the new file is tried at this
    // Connect.
    Terminal->Connect();
    QVERIFY(!box->ShowsFailure());
    QVERIFY(box->LostLabel()->isHidden());
    QCOMPARE(box->FileLabel()->toolTip(), PathOf("record.dat"));
    QCOMPARE(RedPixels(*box), 0);
}

void TestPXFileRec::showsWhatWasLost()
{
    TPXFileRec* box = NewRecorder();
    box->Model().SetSource("#5");
    MainProject().BindAll();
    Terminal->Connect();
    // Three values beyond MaxQueuedRows arrive before any refresh, so 3 of them never reach the
    // file and are counted.
    for (size_t i = 0; i < TFileRecModel::MaxQueuedRows + 3; ++i)
        box->Model().SetValue(double(i));
    Terminal->RefreshTick();
    QVERIFY(!box->LostLabel()->isHidden());
    QCOMPARE(box->LostLabel()->text(), QString::fromUtf8("\u26A0 3"));
    QCOMPARE(box->LostLabel()->toolTip(), QString("3 Werte nicht aufgezeichnet"));
    // Lost values alone do not mark the file name as failed.
    QVERIFY(!box->ShowsFailure());
    PlexatoTest::SaveShot(box->grab().toImage(), "filerec-lost.png");
    Terminal->Disconnect();
}

void TestPXFileRec::englishNameAndListing()
{
    TPanelStage panel;
    TLangTexts::SetCurrent(TLangCode::En);
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TPXFileRec* box = NewRecorder();
    QCOMPARE(box->Model().Name(), QString("Recorder"));
    TEEListing* listing = box->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, box);
    for (const char* caption :
         {"File Recorder", "Filename", "Enumeration", "Time stamp", "File format"})
        QVERIFY2(RowByCaption(*listing, caption), caption);
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "filerec-listing-en.png");
}

PLEXATO_TEST_CLASS(TestPXFileRec)
#include "tst_uPXFileRec.moc"
