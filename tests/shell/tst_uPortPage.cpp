// The port page in the main window: it is built when it is first needed, so
// every port that came before it (the default port, a loaded project's ports)
// must get its box then, in the language chosen by then, and the ribbon's
// remove command must work on it.
#include "MainFormKit.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "portpage/uInterfaceSheet.h"
#include "portpage/uPortBox.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "protocol/uTerminal.h"
#include "shell/uMain.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uTabBar.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <set>

class TestPortPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstNeedBuildsEveryBox_data();
    void firstNeedBuildsEveryBox();
    void ribbonRemovesTheMarkedPort();

private:
    std::unique_ptr<TMainForm> Form;
};

void TestPortPage::init()
{
    TPXPort::RemoveAllPorts();
    QVERIFY(StartMainForm(Form));
}

void TestPortPage::cleanup()
{
    Form.reset();
    TPXPort::RemoveAllPorts();
}

void TestPortPage::firstNeedBuildsEveryBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refreshCaption");
    QTest::newRow("its tab") << "tab"
                             << "de"
                             << "Aktualisieren";
    QTest::newRow("its tab, after English") << "tab"
                                            << "en"
                                            << "Refresh";
    QTest::newRow("the connection test") << "test"
                                         << "de"
                                         << "Aktualisieren";
}

void TestPortPage::firstNeedBuildsEveryBox()
{
    QFETCH(QString, how);
    QFETCH(QString, language);
    QFETCH(QString, refreshCaption);
    // The default port came with the start; two more come as a project's would.
    TPXPort::AddPort(std::make_unique<TUDPPort>());
    TPXPort::AddPort(std::make_unique<TComPort>());
    QCOMPARE(TPXPort::PortCount(), 3);
    Form->SetLanguage(language);
    QVERIFY(TPortBox::Boxes().isEmpty());

    if (how == QLatin1String("tab"))
        QTest::mouseClick(Form->PageTabBar->Tabs[PageInterface], Qt::LeftButton);
    else
        Form->ButtonTest->Click();

    QVERIFY(Form->InterfaceSheet);
    std::set<TPXPort*> boxed;
    for (TPortBox* box : TPortBox::Boxes())
        boxed.insert(box->Port());
    std::set<TPXPort*> ports;
    for (const auto& port : TPXPort::PortList())
        ports.insert(port.get());
    QCOMPARE(boxed.size(), size_t(TPortBox::Boxes().size()));
    QVERIFY(boxed == ports);
    QCOMPARE(Form->InterfaceSheet->ButtonRefresh->text(), refreshCaption);
    QCOMPARE(Form->InterfaceSheet->isVisible(), how == QLatin1String("tab"));

    // A port added afterwards gets its box at once.
    TPXPort& later = TPXPort::AddPort(std::make_unique<TUDPPort>());
    QCOMPARE(TPortBox::Boxes().size(), 4);
    QCOMPARE(TPortBox::Boxes().back()->Port(), &later);
}

void TestPortPage::ribbonRemovesTheMarkedPort()
{
    TPXPort::AddPort(std::make_unique<TUDPPort>());
    QTest::mouseClick(Form->PageTabBar->Tabs[PageInterface], Qt::LeftButton);
    QVERIFY(!Form->BitBtnEntf->isEnabled());
    TPortBox* udp = nullptr;
    for (TPortBox* box : TPortBox::Boxes())
        if (dynamic_cast<TUDPPort*>(box->Port()))
            udp = box;
    QVERIFY(udp);
    QTest::mouseClick(udp, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(Form->BitBtnEntf->isEnabled());
    Form->BitBtnEntf->Click();
    QCOMPARE(TPXPort::PortCount(), 1);
    QVERIFY(dynamic_cast<TComPort*>(TPXPort::PortList().front().get()));
    QVERIFY(!Form->BitBtnEntf->isEnabled());
}

PLEXATO_TEST_CLASS(TestPortPage)
#include "tst_uPortPage.moc"
