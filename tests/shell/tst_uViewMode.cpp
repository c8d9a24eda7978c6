// Full window and full screen: the ribbon buttons and the bars, what the
// bars' buttons do, the alive mark, the window state on the way back, and the
// command line that enters the modes.
#include "MainFormKit.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "models/ModelKit.h"

#include "models/uProjectModel.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "shell/uMain.h"
#include "shell/uStatusMark.h"
#include "shell/uViewMode.h"
#include "uikit/IconButton.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uTabBar.h"

#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Names a mode's ribbon button, bar and back button as the rows give them.
struct TModeParts
{
    TRibbonButton* Enter;
    QWidget* Bar;
    TIconButton* Connect;
    TIconButton* Disconnect;
    TIconButton* Back;
};

} // namespace

class TestViewMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void enterAndLeave_data();
    void enterAndLeave();
    void barLayout_data();
    void barLayout();
    void requestsOutOfTurnAreIgnored_data();
    void requestsOutOfTurnAreIgnored();
    void barConnectFromEditPageRunsFirst_data();
    void barConnectFromEditPageRunsFirst();
    void aliveMarkTravelsWithTheConnection_data();
    void aliveMarkTravelsWithTheConnection();
    void windowStateComesBack_data();
    void windowStateComesBack();
    void escapeLeaves_data();
    void escapeLeaves();
    void closeButtonClosesTheWindow();
    void commandLine_data();
    void commandLine();

private:
    void StartForm(const QStringList& args = {});
    TModeParts Parts(int mode);
    void Enter(int mode);

    std::unique_ptr<TMainForm> Form;
};

void TestViewMode::StartForm(const QStringList& args)
{
    Form.reset();
    TPXPort::RemoveAllPorts();
    QVERIFY(StartMainForm(Form, args));
}

void TestViewMode::initTestCase()
{
    StartForm();
}

void TestViewMode::cleanup()
{
    Form->Terminal().Disconnect();
    Form->ViewMode().StopFullScreen();
    Form->ViewMode().StopFullWindow();
    if (!Form->isVisible())
        Form->show();
    Form->showNormal();
    Form->ShowPage(PageEdit);
    TPXPort::RemoveAllPorts();
}

void TestViewMode::cleanupTestCase()
{
    Form.reset();
    TPXPort::RemoveAllPorts();
}

TModeParts TestViewMode::Parts(int mode)
{
    TViewMode& v = Form->ViewMode();
    if (mode == TViewMode::FullWindowMode)
        return {Form->ButtonFullWindow, v.FullWindowMenu, v.ButtonFWConnect, v.ButtonFWDisconnect,
                v.ButtonStopFullWindow};
    return {Form->ButtonFullScreen, v.FullScreenMenu, v.ButtonFSConnect, v.ButtonFSDisconnect,
            v.ButtonStopFullScreen};
}

// As the user does: the Run page, then its ribbon button.
void TestViewMode::Enter(int mode)
{
    QTest::mouseClick(Form->PageTabBar->Tabs[PageRun], Qt::LeftButton);
    QTest::mouseClick(Parts(mode).Enter, Qt::LeftButton);
    QCOMPARE(Form->ViewMode().ViewMode(), mode);
}

void TestViewMode::enterAndLeave_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("Vollfenster") << int(TViewMode::FullWindowMode) << false;
    QTest::newRow("Vollbild") << int(TViewMode::FullScreenMode) << true;
}

// The work area takes the whole window while the bar stands at the top right
// corner; the way back gives the ribbon its place again and leaves the page
// as it was.
void TestViewMode::enterAndLeave()
{
    QFETCH(int, mode);
    QFETCH(bool, fullScreen);
    QCOMPARE(Form->ViewMode().ViewMode(), int(TViewMode::Normal));
    Enter(mode);
    const TModeParts p = Parts(mode);
    QVERIFY(Form->PanelRibbon->isHidden());
    QCOMPARE(Form->PanelWork->geometry(), Form->rect());
    QVERIFY(p.Bar->isVisible());
    QCOMPARE(p.Bar->geometry().topRight(), Form->rect().topRight());
    QCOMPARE(Form->isFullScreen(), fullScreen);
    PlexatoTest::SaveShot(Form->grab().toImage(), QStringLiteral("viewmode-%1.png").arg(mode));

    QTest::mouseClick(p.Back, Qt::LeftButton);
    QCOMPARE(Form->ViewMode().ViewMode(), int(TViewMode::Normal));
    QVERIFY(!Form->PanelRibbon->isHidden());
    QVERIFY(p.Bar->isHidden());
    QVERIFY(!Form->isFullScreen());
    QCOMPARE(Form->PanelWork->geometry(), QRect(0, TMainForm::RibbonHeight, Form->width(),
                                                Form->height() - TMainForm::RibbonHeight));
    QCOMPARE(Form->ActivePage(), int(PageRun));
}

void TestViewMode::barLayout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("separatorTop");
    QTest::addColumn<int>("separatorHeight");
    QTest::newRow("full window") << int(TViewMode::FullWindowMode) << 90 << 3 << 2 << 26;
    QTest::newRow("full screen") << int(TViewMode::FullScreenMode) << 119 << 4 << 1 << 27;
}

// 29 × 29 picture buttons every 30 pixels with grey lines between them, and
// the bar follows the right edge when the window changes its size.
void TestViewMode::barLayout()
{
    QFETCH(int, mode);
    QFETCH(int, width);
    QFETCH(int, buttons);
    QFETCH(int, separatorTop);
    QFETCH(int, separatorHeight);
    Enter(mode);
    QWidget* bar = Parts(mode).Bar;
    QCOMPARE(bar->size(), QSize(width, 29));
    const QList<TIconButton*> found =
        bar->findChildren<TIconButton*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(found.size(), buttons);
    for (const TIconButton* b : found) {
        QCOMPARE(b->size(), QSize(29, 29));
        QCOMPARE(b->x() % 30, 0);
        QVERIFY(!b->Picture().IsEmpty());
        QVERIFY(b->Caption().isEmpty());
    }
    const QImage image = bar->grab().toImage();
    const QColor line(0xAC, 0xAC, 0xAC);
    for (int x = 29; x < width; x += 30) {
        QCOMPARE(image.pixelColor(x, separatorTop), line);
        QCOMPARE(image.pixelColor(x, separatorTop + separatorHeight - 1), line);
        QVERIFY(image.pixelColor(x, separatorTop + separatorHeight) != line);
    }
    if (mode == TViewMode::FullWindowMode) {
        Form->resize(Form->width() - 50, Form->height());
        QCOMPARE(bar->geometry().topRight(), Form->rect().topRight());
    }
}

void TestViewMode::requestsOutOfTurnAreIgnored_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("request");
    QTest::newRow("full screen in full window") << int(TViewMode::FullWindowMode) << "FullScreen";
    QTest::newRow("full window in full screen") << int(TViewMode::FullScreenMode) << "FullWindow";
    QTest::newRow("stop full window in full screen")
        << int(TViewMode::FullScreenMode) << "StopFullWindow";
    QTest::newRow("stop full screen in full window")
        << int(TViewMode::FullWindowMode) << "StopFullScreen";
    QTest::newRow("stop full window in normal") << int(TViewMode::Normal) << "StopFullWindow";
    QTest::newRow("stop full screen in normal") << int(TViewMode::Normal) << "StopFullScreen";
}

void TestViewMode::requestsOutOfTurnAreIgnored()
{
    QFETCH(int, mode);
    QFETCH(QString, request);
    TViewMode& v = Form->ViewMode();
    if (mode != TViewMode::Normal)
        Enter(mode);
    const QRect work = Form->PanelWork->geometry();
    const bool fullScreen = Form->isFullScreen();
    if (request == "FullScreen")
        v.FullScreen();
    else if (request == "FullWindow")
        v.FullWindow();
    else if (request == "StopFullWindow")
        v.StopFullWindow();
    else
        v.StopFullScreen();
    QCOMPARE(v.ViewMode(), mode);
    QCOMPARE(Form->PanelWork->geometry(), work);
    QCOMPARE(Form->isFullScreen(), fullScreen);
    QCOMPARE(Form->PanelRibbon->isHidden(), mode != TViewMode::Normal);
}

void TestViewMode::barConnectFromEditPageRunsFirst_data()
{
    enterAndLeave_data();
}

// From the Edit page (as the command line can leave it) the bar's connect
// switches to the run view, whose binding pass lets the instruments take
// part, and then connects; disconnect ends it.
void TestViewMode::barConnectFromEditPageRunsFirst()
{
    QFETCH(int, mode);
    TPXPort::AddPort(std::make_unique<TRecordingPort>());
    TPXModel* display = MainProject().NewInstrument("PXNUMERICDISP");
    QVERIFY(display);
    display->SetSource(QStringLiteral("#7*2"));
    QCOMPARE(Form->ActivePage(), int(PageEdit));
    if (mode == TViewMode::FullWindowMode)
        Form->ViewMode().FullWindow();
    else
        Form->ViewMode().FullScreen();
    const TModeParts p = Parts(mode);

    QTest::mouseClick(p.Connect, Qt::LeftButton);
    QCOMPARE(Form->ActivePage(), int(PageRun));
    QVERIFY(Form->Terminal().IsConnected());
    QVERIFY(Form->Terminal().DecodeFrame("#7F4;", nullptr, true));
    QCOMPARE(display->Value.load(), 8.0);
    QCOMPARE(Form->ViewMode().ViewMode(), mode);

    QTest::mouseClick(p.Disconnect, Qt::LeftButton);
    QVERIFY(!Form->Terminal().IsConnected());
    QCOMPARE(Form->ActivePage(), int(PageRun));
    CurrentSheet()->ClearInstruments();
}

void TestViewMode::aliveMarkTravelsWithTheConnection_data()
{
    enterAndLeave_data();
}

// The mark blinks in the bar while a mode is on and stands 36 pixels left of
// the ribbon's right edge, 6 from its top, after the way back.
void TestViewMode::aliveMarkTravelsWithTheConnection()
{
    QFETCH(int, mode);
    TPXPort::AddPort(std::make_unique<TRecordingPort>());
    Enter(mode);
    const TModeParts p = Parts(mode);
    QCOMPARE(Form->AliveMark->parentWidget(), p.Bar);
    QCOMPARE(Form->AliveMark->pos(), QPoint(22, 2));
    QVERIFY(Form->AliveMark->isHidden());

    QTest::mouseClick(p.Connect, Qt::LeftButton);
    QVERIFY(Form->AliveMark->isVisible());
    QCOMPARE(Form->AliveMark->parentWidget(), p.Bar);

    QTest::mouseClick(p.Back, Qt::LeftButton);
    QCOMPARE(Form->AliveMark->parentWidget(), Form->PanelRibbon);
    QCOMPARE(Form->AliveMark->pos(), QPoint(Form->PanelRibbon->width() - 36, 6));
    QVERIFY(Form->AliveMark->isVisible());
    QVERIFY(Form->Terminal().IsConnected());

    Form->Terminal().Disconnect();
    QVERIFY(Form->AliveMark->isHidden());
    // The ribbon keeps it at its place when the window changes size.
    Form->resize(Form->width() + 40, Form->height());
    QCOMPARE(Form->AliveMark->pos(), QPoint(Form->PanelRibbon->width() - 36, 6));
}

void TestViewMode::windowStateComesBack_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("maximized") << true;
    QTest::newRow("normal") << false;
}

// Full screen and back: a maximized window is maximized again, a normal one
// gets exactly its bounds back.
void TestViewMode::windowStateComesBack()
{
    QFETCH(bool, maximized);
    if (maximized) {
        const QRect normal = Form->geometry();
        Form->showMaximized();
        QTRY_VERIFY(Form->isMaximized() && Form->geometry() != normal);
    } else {
        Form->setGeometry(37, 41, 901, 517);
        QTRY_COMPARE(Form->geometry(), QRect(37, 41, 901, 517));
    }
    const QRect before = Form->geometry();
    Enter(TViewMode::FullScreenMode);
    QTRY_VERIFY(Form->isFullScreen());
    QTRY_COMPARE(Form->geometry(), Form->screen()->geometry());

    QTest::mouseClick(Form->ViewMode().ButtonStopFullScreen, Qt::LeftButton);
    QTRY_VERIFY(!Form->isFullScreen());
    QCOMPARE(Form->isMaximized(), maximized);
    QTRY_COMPARE(Form->geometry(), before);
    // The ribbon is laid out at the size the window came back with.
    QCOMPARE(Form->PanelRibbon->width(), before.width());
}

void TestViewMode::escapeLeaves_data()
{
    enterAndLeave_data();
}

void TestViewMode::escapeLeaves()
{
    QFETCH(int, mode);
    Enter(mode);
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QCOMPARE(Form->ViewMode().ViewMode(), int(TViewMode::Normal));
    QVERIFY(!Form->PanelRibbon->isHidden());
    QVERIFY(!Form->isFullScreen());
    // In the normal view Esc changes nothing.
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QCOMPARE(Form->ViewMode().ViewMode(), int(TViewMode::Normal));
}

// The full-screen bar's close button closes the window the normal way: the
// ports go down first.
void TestViewMode::closeButtonClosesTheWindow()
{
    TPXPort::AddPort(std::make_unique<TRecordingPort>());
    Enter(TViewMode::FullScreenMode);
    QTest::mouseClick(Form->ViewMode().ButtonFSConnect, Qt::LeftButton);
    QVERIFY(Form->Terminal().IsConnected());
    QTest::mouseClick(Form->ViewMode().ButtonFSClose, Qt::LeftButton);
    QVERIFY(!Form->isVisible());
    QVERIFY(!Form->Terminal().IsConnected());
}

void TestViewMode::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("mode");
    QTest::newRow("-fullwindow") << QStringList{"-fullwindow"} << int(TViewMode::FullWindowMode);
    QTest::newRow("-fullscreen") << QStringList{"-fullscreen"} << int(TViewMode::FullScreenMode);
    QTest::newRow("window then screen")
        << QStringList{"-fullwindow", "-fullscreen"} << int(TViewMode::FullScreenMode);
    QTest::newRow("screen then window")
        << QStringList{"-fullscreen", "-fullwindow"} << int(TViewMode::FullScreenMode);
    QTest::newRow("upper case prefix")
        << QStringList{"-FULLWINDOWED"} << int(TViewMode::FullWindowMode);
}

// The modes from the command line, entered on the Edit page where the start
// leaves the window.
void TestViewMode::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, mode);
    StartForm(args);
    QCOMPARE(Form->ViewMode().ViewMode(), mode);
    QCOMPARE(Form->ActivePage(), int(PageEdit));
    QVERIFY(Form->PanelRibbon->isHidden());
    QCOMPARE(Form->isFullScreen(), mode == TViewMode::FullScreenMode);
    QVERIFY(Parts(mode).Bar->isVisible());
    QVERIFY(!Parts(mode == TViewMode::FullScreenMode ? TViewMode::FullWindowMode
                                                     : TViewMode::FullScreenMode)
                 .Bar->isVisible());
}

PLEXATO_TEST_CLASS(TestViewMode)
#include "tst_uViewMode.moc"
