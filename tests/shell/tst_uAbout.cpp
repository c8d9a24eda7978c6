// The about box: shown modally from the Extras menu, its texts in the
// current language with the program's real version, release date and
// libraries.
#include "MainFormKit.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "plexato_version.h"
#include "ports/uPorts.h"
#include "shell/uAbout.h"
#include "shell/uMain.h"
#include "uikit/IconButton.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>

#include <memory>

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void extrasMenuShowsItModally();
    void texts_data();
    void texts();

private:
    // One window serves both tests, and the about box it builds is reached through AboutBox.
    std::unique_ptr<TMainForm> Form;
};

void TestAbout::initTestCase()
{
    // Ports are cleared before the window starts and after it goes, because the port list outlives
    // a window.
    TPXPort::RemoveAllPorts();
    QVERIFY(StartMainForm(Form));
}

void TestAbout::cleanupTestCase()
{
    // The language is set back to "de" before the window is destroyed.
    Form->SetLanguage(QStringLiteral("de"));
    Form.reset();
    TPXPort::RemoveAllPorts();
}

// A language switch before the box exists must leave it to be built in the
// language of the moment; then the menu item shows it modally and "Schließen"
// closes it.
void TestAbout::extrasMenuShowsItModally()
{
    // No box exists yet, so both language switches must pass without one.
    QVERIFY(!Form->AboutBox());
    Form->SetLanguage(QStringLiteral("en"));
    Form->SetLanguage(QStringLiteral("de"));

    bool checked = false;
    // The checks run from a zero timer because the box is modal. The menu click does not return
    // until the box closes, and the timer fires inside the box's event loop.
    QTimer::singleShot(0, Form.get(), [this, &checked] {
        TFormAbout* about = Form->AboutBox();
        QVERIFY(about);
        QTRY_VERIFY(about->isVisible());
        QVERIFY(about->isModal());
        QCOMPARE(QApplication::activeModalWidget(), about);
        QCOMPARE(about->windowTitle(), QString::fromUtf8("Über Plexato"));
        PlexatoTest::SaveShot(about->grab().toImage(), QStringLiteral("about-de.png"));
        // Clicking the button closes the box, which lets the menu click return.
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        checked = true;
    });
    QTest::mouseClick(Form->IconButtonExtras, Qt::LeftButton);
    PlexatoTest::ClickMenuItem(Form->MenuExtras, QString::fromUtf8("Über Plexato"));
    // A failed QVERIFY inside the lambda returns early and leaves checked false, so the test fails
    // here as well.
    QTRY_VERIFY(checked);
    QVERIFY(!Form->AboutBox()->isVisible());
}

void TestAbout::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dateLabel");
    QTest::addColumn<QString>("licence");
    QTest::newRow("de") << "de" << QString::fromUtf8("Über Plexato") << "Plexato - Vorversion"
                        << QString::fromUtf8("Schließen")
                        << "Datum: " << QString::fromUtf8("OHNE JEDE GEWÄHRLEISTUNG");
    QTest::newRow("en") << "en"
                        << "About Plexato"
                        << "Plexato - preversion"
                        << "Close"
                        << "Date: "
                        << "WITHOUT ANY WARRANTY";
}

// The box follows a language switch through UpdateTexts, at its own size.
void TestAbout::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QString, dateLabel);
    QFETCH(QString, licence);
    // The box already exists from the first test, so each switch updates it in place.
    Form->SetLanguage(language);
    TFormAbout* about = Form->AboutBox();
    QVERIFY(about);
    QCOMPARE(about->size(), QSize(TFormAbout::ClientWidth, TFormAbout::ClientHeight));
    QCOMPARE(about->windowTitle(), caption);
    QCOMPARE(about->Label1->text(), title);
    QCOMPARE(about->Button1->text(), button);
    // The button sits 16 pixels from the right and 12 from the bottom of a 722 × 545 area, so x =
    // 722 − 16 − 108 = 598 and y = 545 − 12 − 34 = 499.
    QCOMPARE(about->Button1->geometry(), QRect(722 - 16 - 108, 545 - 12 - 34, 108, 34));

    // The memo has three lines: the version with the platform in parentheses, the date, and a
    // third line that is only checked to be non-empty.
    const QStringList version = about->MemoVersion->toPlainText().split('\n');
    QCOMPARE(version.size(), 3);
    QVERIFY2(version[0].startsWith("Version: " PLEXATO_VERSION " (Linux "), qPrintable(version[0]));
    QVERIFY(version[0].endsWith(')'));
    QCOMPARE(version[1], dateLabel + QDate::fromString(PLEXATO_RELEASE_DATE, Qt::ISODate)
                                         .toString(QStringLiteral("dd.MM.yyyy")));
    QVERIFY(!version[2].isEmpty());

    const QString libs = about->MemoLibs->toPlainText();
    // Both the run-time and the build-time Qt versions must appear.
    QVERIFY(libs.contains(QStringLiteral("Qt ") + qVersion()));
    QVERIFY(libs.contains(QStringLiteral(QT_VERSION_STR)));
    QVERIFY(libs.contains(QStringLiteral("QCustomPlot " QCUSTOMPLOT_VERSION_STR)));
    const QString terms = about->MemoLizenz->toPlainText();
    QVERIFY(terms.contains("GPL-3.0-or-later"));
    QVERIFY(terms.contains(licence));
    PlexatoTest::SaveShot(about->grab().toImage(), "about-" + language + ".png");
}

PLEXATO_TEST_CLASS(TestAbout)
#include "tst_uAbout.moc"
