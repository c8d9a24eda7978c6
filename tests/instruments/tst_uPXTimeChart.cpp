// The time chart's widget on a sheet: points reach the chart at the
// refresh, the zoomed view holds the window until it is restored, a control
// text through the channel table clears the curves, the date-time axis in
// German and English, and the listing with its curve and axis rows.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "instruments/InstrumentStage.h"
#include "instruments/uPXTimeChart.h"
#include "models/uTimeChartModel.h"
#include "uikit/uLangStrings.h"

#include <QLabel>
#include <QtTest>

namespace {

using T = TTimeChartModel;

// Converts the model's time in seconds to whole milliseconds, rounding by +0.5, then ticks n times
// period seconds apart; with the default 0.2 s, 50 samples advance the time by 10 s.
void Sample(T& chart, int n, double period = 0.2)
{
    const int64_t start = int64_t(chart.CurrentTime() * 1000 + 0.5);
    for (int i = 1; i <= n; ++i)
        chart.SampleTick(start + int64_t(i * period * 1000));
}

// Opens the sub-listing behind a row of `listing` as a click on its arrow does.
TEESubListing* OpenSub(TEEListing& listing, const QString& caption)
{
    // Anything other than a sub-lister row, including a missing row, gives nullptr, so the
    // callers' QVERIFY fails.
    TEEEintrag* row = RowByCaption(listing, caption);
    if (auto* lister = qobject_cast<TEEESubLister*>(row)) {
        // Clicking the arrow opens the sub-listing in the editor, as a user would.
        QTest::mouseClick(lister->Arrow, Qt::LeftButton);
        return lister->SubListing;
    }
    return nullptr;
}

} // namespace

class TestPXTimeChart : public QObject, public TInstrumentStage
{
    Q_OBJECT

private slots:
    void init()
    {
        TPXTimeChart::Register();
        Start(800, 600, false);
    }
    void cleanup()
    {
        // Tests switch to English; German is restored because the other tests' row captions are
        // German.
        TLangTexts::SetCurrent(TLangCode::De);
        Stop();
    }

    void pointsArriveAtTheRefresh()
    {
        auto* chart = new TPXTimeChart(Sheet.get());
        chart->show();
        T& m = chart->Model();
        m.SetCurveCount(2);
        m.Value = 3;
        // Curve 1 reads the model's own Value and further curves read their CurveInput, with
        // curves numbered from 1.
        m.CurveInput(2).Value = 7;
        Sample(m, 50);
        // Sampling alone does not reach the chart; points are handed over only at Refresh.
        QCOMPARE(chart->Chart()->Series(1).PointCount(), 0);
        m.Refresh();
        QCOMPARE(chart->Chart()->Series(1).PointCount(), 50);
        QCOMPARE(chart->Chart()->Series(2).PointCount(), 50);
        // Series 3 stays inactive because only two curves are set.
        QVERIFY(!chart->Chart()->Series(3).Active());
        // More points are appended; a clear empties the chart too.
        Sample(m, 10);
        m.Refresh();
        QCOMPARE(chart->Chart()->Series(1).PointCount(), 60);
        m.ClearCurves();
        m.Refresh();
        QCOMPARE(chart->Chart()->Series(1).PointCount(), 0);
        // The chart shows the window: [20, 40] once the time passed 20.
        Sample(m, 101);
        m.Refresh();
        QCOMPARE(chart->Chart()->ViewXMin(), 20.0);
        QCOMPARE(chart->Chart()->ViewXMax(), 40.0);
        chart->Chart()->replot();
        PlexatoTest::SaveShot(chart->grab().toImage(), "timechart-run.png");
    }

    void zoomHoldsTheWindowUntilRestored()
    {
        auto* chart = new TPXTimeChart(Sheet.get());
        chart->show();
        T& m = chart->Model();
        TChart* c = chart->Chart();
        const QRect plot = c->axisRect()->rect();
        QTest::mousePress(c, Qt::LeftButton, {}, plot.topLeft() + QPoint(20, 20));
        QTest::mouseMove(c, plot.topLeft() + QPoint(60, 60));
        QTest::mouseRelease(c, Qt::LeftButton, {}, plot.topLeft() + QPoint(80, 80));
        // A drag inside the plot zooms the chart.
        QVERIFY(c->IsZoomed());
        Sample(m, 150); // 30 s
        m.Refresh();
        Sample(m, 100); // 50 s
        m.Refresh();
        QVERIFY(m.ViewMin() == 0.0);
        // With 50 s sampled the window would start at 40, but while zoomed the shift is held as
        // pending and ViewMin stays 0.
        QCOMPARE(m.PendingShift(), 40.0);
        // A plain click in the plot restores the zoom; the held shift is applied at the next
        // Refresh.
        QTest::mouseClick(c, Qt::LeftButton, {}, plot.center());
        QVERIFY(!c->IsZoomed());
        m.Refresh();
        QCOMPARE(m.ViewMin(), 40.0);
        QCOMPARE(c->ViewXMin(), 40.0);
    }

    void controlTextThroughTheChannelTable()
    {
        auto* chart = new TPXTimeChart(Sheet.get());
        T& m = chart->Model();
        m.SetControlSource("#7");
        // Binding connects the control source "#7" to the channel table, so a frame on that
        // channel reaches this chart.
        MainProject().BindAll();
        Sample(m, 20);
        m.Refresh();
        QCOMPARE(chart->Chart()->Series(1).PointCount(), 20);
        QVERIFY(Terminal->DecodeFrame("#7SClear;", nullptr, true));
        // Carried out on the user-interface thread when the loop comes round.
        QTRY_COMPARE(chart->Chart()->Series(1).PointCount(), 0);
        QCOMPARE(m.Curve(1).Points.size(), size_t(0));
    }

    void dateTimeAxisInBothLanguages_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("label");
        QTest::newRow("German") << int(TLangCode::De) << "13. 18:00";
        QTest::newRow("English") << int(TLangCode::En) << "/13 18:00";
    }
    void dateTimeAxisInBothLanguages()
    {
        QFETCH(int, lang);
        QFETCH(QString, label);
        auto* chart = new TPXTimeChart(Sheet.get());
        chart->show();
        T& m = chart->Model();
        m.SetWidth(600);
        // Fixing the clock makes the tick labels repeatable from run to run.
        m.Now = [] {
            return DateTimeToNumber(QDateTime(QDate(2026, 12, 13), QTime(14, 0)));
        };
        m.SetTimeMax(86400); // one day
        m.SetUseTimeDate(true);
        TLangTexts::SetCurrent(TLangCode(lang));
        // The chart is told of the language change explicitly, so the axis labels are rebuilt in
        // the new language.
        chart->LanguageChanged();
        const QStringList labels = chart->Chart()->TickLabels(0);
        // On failure the message lists all the labels that were found.
        QVERIFY2(labels.contains(label), qPrintable(labels.join(" | ")));
        chart->Chart()->replot();
        PlexatoTest::SaveShot(chart->grab().toImage(),
                              QString("timechart-datetime-%1.png").arg(lang));
        // Seconds again: numbers.
        m.SetUseTimeDate(false);
        // 17280 is a fifth of the 86400-second window, shown as a plain number once the axis is
        // back in seconds.
        QVERIFY(chart->Chart()->TickLabels(0).contains("17280"));
    }

    void captionLine()
    {
        auto* chart = new TPXTimeChart(Sheet.get());
        chart->show();
        T& m = chart->Model();
        const int chartTop = chart->Chart()->y();
        m.SetName("Druck");
        m.SetUnitText("bar");
        m.SetShowUnit(true);
        m.SetShowName(true);
        // Name and unit are joined with " in ".
        QCOMPARE(chart->NameLabel()->text(), QString("Druck in bar"));
        QVERIFY(chart->NameLabel()->isVisible());
        // The caption pushes the chart down by the label's height plus 5 pixels, and hiding it
        // moves the chart back.
        QCOMPARE(chart->Chart()->y(), chartTop + chart->LabelHeight() + 5);
        m.SetShowName(false);
        m.SetShowUnit(false);
        QVERIFY(chart->NameLabel()->isHidden());
        QCOMPARE(chart->Chart()->y(), chartTop);
    }

    void panelEdits_data()
    {
        AddPanelEditColumns();
        QTest::newRow("curves") << "Anzahl Kurven"
                                << "edit"
                                << "3"
                                << "curveQty"
                                << "3";
        // The period has a lower bound: 0.001 is saved as 0,01, written with a decimal comma.
        QTest::newRow("period clamped") << "Abtastperiode/Sek"
                                        << "edit"
                                        << "0.001"
                                        << "dutycycle"
                                        << "0,01";
        // Moving the window's start to 25 moves its end to 45, keeping the 20 s width.
        QTest::newRow("time window keeps its width") << "Zeitskala X"
                                                     << "edit1"
                                                     << "25"
                                                     << "scaleTMax"
                                                     << "45";
        // Axis 1 keeps a range of 10: a minimum of 15 gives a maximum of 25.
        QTest::newRow("value scale of axis 1") << "Werteskala Y"
                                               << "edit1"
                                               << "15"
                                               << "axis1YMax"
                                               << "25";
        QTest::newRow("time and date") << "Uhrzeit und Datum"
                                       << "check"
                                       << ""
                                       << "useTimeDate"
                                       << "true";
    }
    void panelEdits()
    {
        TPanelStage panel;
        auto* chart = new TPXTimeChart(Sheet.get());
        QTEST(PanelEditRow(panel.Editor, *chart), "expected");
    }

    void curveRowsFollowTheCount()
    {
        TPanelStage panel;
        auto* chart = new TPXTimeChart(Sheet.get());
        TEEListing* listing = chart->GetListing(panel.Editor);
        panel.Editor.ShowListing(listing, chart);
        QCOMPARE(PanelEdit(panel.Editor, *chart, "Anzahl Kurven", "edit", "2", "curveQty"),
                 QString("2"));
        QVERIFY(RowByCaption(*listing, "Eingang Kurve 2")->isVisible());
        QVERIFY(RowByCaption(*listing, "Eingang Kurve 3")->isHidden());
        // The second curve's own rows: its line width.
        auto* curve2 = qobject_cast<TEEEEingColSub*>(RowByCaption(*listing, "Eingang Kurve 2"));
        QTest::mouseClick(curve2->Arrow, Qt::LeftButton);
        TEEEintrag* width = RowByCaption(*curve2->SubListing, "Linienstärke");
        // The width row limits its value: 60 typed is written to the file as 50.
        QVERIFY(DriveRow(width, "edit", "60"));
        QCOMPARE(FileValue(chart->Model(), "curve2Strength"), QString("50"));
        QCOMPARE(chart->Model().CurveStrength(1), 1);
    }

    void axisRowsFollowTheCount()
    {
        TPanelStage panel;
        auto* chart = new TPXTimeChart(Sheet.get());
        TEEListing* listing = chart->GetListing(panel.Editor);
        panel.Editor.ShowListing(listing, chart);
        TEESubListing* axes = OpenSub(*listing, "Achseneinstellungen");
        QVERIFY(axes);
        QVERIFY(RowByCaption(*axes, "Einstellungen Y-Achse 2")->isHidden());
        // Showing a second axis makes its settings row visible; the third stays hidden.
        QVERIFY(DriveRow(RowByCaption(*axes, "Anzahl Y-Achsen"), "edit", "2"));
        QCOMPARE(FileValue(chart->Model(), "axisQty"), QString("2"));
        QVERIFY(RowByCaption(*axes, "Einstellungen Y-Achse 2")->isVisible());
        QVERIFY(RowByCaption(*axes, "Einstellungen Y-Achse 3")->isHidden());
        // Axis 2's own rows act on axis 2.
        TEESubListing* y = OpenSub(*axes, "Einstellungen Y-Achse 2");
        QVERIFY(y);
        // Changing axis 2's range leaves axis 1 at its minimum of 0 and reaches the drawn axis 2
        // at once.
        QVERIFY(DriveRow(RowByCaption(*y, "Werteskala Y"), "edit1", "15"));
        QCOMPARE(FileValue(chart->Model(), "axis2YMin"), QString("15"));
        QCOMPARE(FileValue(chart->Model(), "axis2YMax"), QString("25"));
        QCOMPARE(FileValue(chart->Model(), "axis1YMin"), QString("0"));
        QCOMPARE(chart->Chart()->ChartAxis(2)->range().lower, 15.0);
        // The time axis' decimals.
        panel.Editor.Back();
        TEESubListing* x = OpenSub(*axes, "Einstellungen Zeitachse");
        QVERIFY(x);
        QVERIFY(DriveRow(RowByCaption(*x, "Nachkommastellen"), "edit", "2"));
        QCOMPARE(FileValue(chart->Model(), "axisXDecimal"), QString("2"));
        // Setting the time axis' decimals leaves axis 1's saved value as it was.
        QCOMPARE(FileValue(chart->Model(), "axis1Decimal"), QString("20"));
    }
};

PLEXATO_TEST_CLASS(TestPXTimeChart)
#include "tst_uPXTimeChart.moc"
