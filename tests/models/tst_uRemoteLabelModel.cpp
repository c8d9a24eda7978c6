/*
 * Checks the remote label, an instrument that shows the text received on one channel. Each test
 * runs on a TSendStage that init starts and cleanup stops, which supplies Project, Terminal and
 * the save helpers. Frames go in through Terminal->DecodeFrame, but the label takes the received
 * text over only when Project->RefreshInstruments walks the instruments, so the tests decode, then
 * refresh, then read ShownText. "leer" is what a new label and a reset label show, and the
 * received text is kept out of the saved file.
 */
#include "TestMain.h"

#include "models/ModelKit.h"

#include "models/uProjectModel.h"
#include "models/uRemoteLabelModel.h"

#include <QBuffer>
#include <QSet>
#include <QStringList>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using R = TRemoteLabelModel;

} // namespace

// The private base gives the slots direct use of Start, Stop, Project, Terminal, NewBound and
// SavedProject without making them part of the test class's interface.
class TestRemoteLabelModel : public QObject, private TSendStage
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and cleanup after it, so every test starts from
    // a freshly started stage.
    void init();
    void cleanup();

    void newOneShowsLeer();
    void receivedTextShowsAtTheRefresh_data();
    void receivedTextShowsAtTheRefresh();
    void clearingValuesShowsLeer();
    void clearingMeetsTheReceiveThread();
    void receivedTextIsNotSaved();

private:
    // A remote label on the first sheet with its formula bound.
    R& NewLabel(const QString& source);
    QByteArray Save();
};

void TestRemoteLabelModel::init()
{
    Start();
}

void TestRemoteLabelModel::cleanup()
{
    Stop();
}

// The class tag picks the kind of instrument and source becomes its formula; the tests read
// FormulaOk afterwards to see whether that formula was accepted.
R& TestRemoteLabelModel::NewLabel(const QString& source)
{
    return NewBound<R>(*Project, "PXRemoteLabel", source);
}

// The whole project is written, so callers search the bytes for this instrument's set header
// before comparing.
QByteArray TestRemoteLabelModel::Save()
{
    return SavedProject(*Project);
}

void TestRemoteLabelModel::newOneShowsLeer()
{
    auto* r = dynamic_cast<R*>(Project->NewInstrument("PXREMOTELABEL"));
    QVERIFY(r);
    QCOMPARE(r->TypeCode, int32_t(tcRemoteLabel));
    QCOMPARE(r->ClassTag, std::string("PXRemoteLabel"));
    QCOMPARE(r->IoKind, int32_t(ioTextIn));
    QVERIFY(r->RefreshByTimer);
    QCOMPARE(r->FileSet, Project->KindSet("PXRemoteLabel"));
    // Both the shown and the stored text read "leer" on a new label, and Changed being false means
    // no update is waiting for a refresh.
    QCOMPARE(r->ShownText(), QString("leer"));
    QCOMPARE(r->Text(), std::string("leer"));
    QVERIFY(!r->Changed.load());

    // Every key in file order with the value a new one has.
    const QByteArray file = Save();
    // The header is searched together with its newline so the match starts this instrument's
    // block; the rest is split into non-empty lines and must match key for key, so an added,
    // dropped or reordered key fails here.
    const qsizetype at = file.indexOf("PXREMOTELABEL\n");
    QVERIFY(at >= 0);
    QCOMPARE(QString::fromUtf8(file.mid(at)).split('\n', Qt::SkipEmptyParts),
             (QStringList{"PXREMOTELABEL", "denom \"\"", "source \"\"", "position x=0 y=0",
                          "size x=200 y=50", "font name=\"default\" size=12 color=$20000000",
                          "bckGndColor $00FFFFFF", "frameColor $00C0C0C0", "framewidth 6"}));
}

void TestRemoteLabelModel::receivedTextShowsAtTheRefresh_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("shown");
    // Each row gives the formula, the frames decoded in order and the text expected after one
    // refresh; "S" frames carry text for the channel, while the "F" rows show that a number frame
    // never replaces it.
    QTest::newRow("text") << "#5" << QStringList{"#5SEins;"} << "Eins";
    QTest::newRow("the last of several") << "#5" << QStringList{"#5SEins;", "#5SZwei;"} << "Zwei";
    QTest::newRow("a number after it changes nothing")
        << "#5" << QStringList{"#5SEins;", "#5F3;"} << "Eins";
    QTest::newRow("a number alone changes nothing") << "#5" << QStringList{"#5F3;"} << "leer";
    // An empty text frame yields an empty string, not "leer", so an empty received text is not the
    // same as none.
    QTest::newRow("empty text") << "#5" << QStringList{"#5SEins;", "#5S;"} << "";
    QTest::newRow("blanks are kept") << "#5" << QStringList{"#5S  a b  ;"} << "  a b  ";
    QTest::newRow("UTF-8") << "#5" << QStringList{"#5SGrüße;"} << "Grüße";
    QTest::newRow("other channel") << "#5" << QStringList{"#6SEins;"} << "leer";
    // A text input takes exactly one channel reference.
    QTest::newRow("computed formula") << "#5+1" << QStringList{"#5SEins;", "#5F3;"} << "leer";
    QTest::newRow("no formula") << "" << QStringList{"#5SEins;"} << "leer";
}

void TestRemoteLabelModel::receivedTextShowsAtTheRefresh()
{
    QFETCH(QString, source);
    QFETCH(QStringList, frames);
    QFETCH(QString, shown);

    R& r = NewLabel(source);
    // Only the rows with the plain single reference "#5" bind; "#5+1" and "" leave FormulaOk
    // false, and those labels show nothing received.
    QCOMPARE(r.FormulaOk, source == "#5");
    for (const QString& frame : frames)
        Terminal->DecodeFrame(frame.toStdString(), nullptr, true);
    // Nothing is shown before the refresh walk.
    QCOMPARE(r.ShownText(), QString("leer"));
    // The refresh copies the last stored text into the shown one; with two text frames the second
    // has already overwritten the first, so only "Zwei" appears.
    Project->RefreshInstruments();
    QCOMPARE(r.ShownText(), shown);
    // The refresh clears Changed again once the text is shown.
    QVERIFY(!r.Changed.load());
}

void TestRemoteLabelModel::clearingValuesShowsLeer()
{
    R& r = NewLabel("#5");
    Terminal->DecodeFrame("#5SEins;", nullptr, true);
    Project->RefreshInstruments();
    QCOMPARE(r.ShownText(), QString("Eins"));

    // The log records each aspect the label reports to its view; attaching it just before the
    // reset isolates the single Value notice the reset sends.
    TAspectLog log;
    r.SetView(&log);
    Project->ResetAllValues();
    QCOMPARE(r.ShownText(), QString("leer"));
    QCOMPARE(r.Text(), std::string("leer"));
    QVERIFY(!r.Changed.load());
    QCOMPARE(log.Aspects, std::vector<TPXAspect>{TPXAspect::Value});
    // The view is detached so the label is not left pointing at a log that ends with this
    // function.
    r.SetView(nullptr);

    // A text that arrived but was not shown yet is cleared as well.
    Terminal->DecodeFrame("#5SZwei;", nullptr, true);
    // Reset clears the text that arrived after the last refresh as well as the shown one, so the
    // next refresh finds nothing to show.
    r.Reset();
    Project->RefreshInstruments();
    QCOMPARE(r.ShownText(), QString("leer"));
    // The next text shows again.
    Terminal->DecodeFrame("#5SDrei;", nullptr, true);
    Project->RefreshInstruments();
    QCOMPARE(r.ShownText(), QString("Drei"));
}

// "Werte löschen" runs on the user-interface thread while a receive thread
// stores texts: both go through the text lock, so every text shown is one
// that was sent or "leer", never a mix (the sanitizer builds check the
// lock itself).
void TestRemoteLabelModel::clearingMeetsTheReceiveThread()
{
    R& r = NewLabel("#5");
    // Texts of different lengths and letters make a torn read visible: a mix would hold both
    // letters or a wrong length and so would not be in valid.
    const QString one(200, 'a');
    const QString two(100, 'b');
    const QSet<QString> valid{"leer", one, two};
    std::atomic<bool> stop{false};
    // The receiver alternates the two frames until stop is set; it captures by reference, so join
    // must come before stop, one, two and Terminal go away.
    std::thread receiver([&] {
        const std::string frames[] = {"#5S" + one.toStdString() + ";",
                                      "#5S" + two.toStdString() + ";"};
        for (int i = 0; !stop.load(); ++i)
            Terminal->DecodeFrame(frames[i % 2], nullptr, true);
    });
    QSet<QString> seen;
    // On this thread every third round resets and the others refresh, e.g. rounds 0, 3 and 6 reset
    // while 1 and 2 refresh, and each reading of ShownText is collected.
    for (int i = 0; i < 2000; ++i) {
        if (i % 3 == 0)
            r.Reset();
        else
            r.Refresh();
        seen.insert(r.ShownText());
    }
    // Setting stop first ends the receiver's loop; join would otherwise wait forever.
    stop = true;
    receiver.join();
    for (const QString& text : seen)
        QVERIFY2(valid.contains(text), qPrintable(text.left(20)));
}

void TestRemoteLabelModel::receivedTextIsNotSaved()
{
    R& r = NewLabel("#5");
    Terminal->DecodeFrame("#5SGeheim;", nullptr, true);
    Project->RefreshInstruments();
    QCOMPARE(r.ShownText(), QString("Geheim"));
    QBuffer file;
    file.setData(Save());
    // The saved bytes must not contain the received text anywhere.
    QVERIFY(!file.data().contains("Geheim"));

    TFileLoad otherFiles;
    // A second project loaded from the same bytes must hold exactly this one label, with its
    // formula but with "leer", so loading brings back no received text.
    TProjectModel other(otherFiles);
    QVERIFY(file.open(QIODevice::ReadOnly));
    other.LoadFromDevice(file);
    const std::vector<TPXModel*> loaded = other.AllInstruments();
    QCOMPARE(loaded.size(), size_t(1));
    auto* copy = dynamic_cast<R*>(loaded.front());
    QVERIFY(copy);
    QCOMPARE(copy->Source(), QString("#5"));
    QCOMPARE(copy->ShownText(), QString("leer"));
}

PLEXATO_TEST_CLASS(TestRemoteLabelModel)
#include "tst_uRemoteLabelModel.moc"
