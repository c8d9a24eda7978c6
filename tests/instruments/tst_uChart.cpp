// The chart layer over QCustomPlot, with real mouse events: tick labels from
// the axes, rectangle zoom and restore on click, panning, wheel zoom, value
// axes with their own ranges and sides, and the export of data and picture.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "instruments/uChart.h"
#include "models/uChartAxes.h"
#include "uikit/uLangStrings.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A chart 400 × 300 over [0, 10] with one curve of three points.
struct TChartStage
{
    // The axis settings the chart is built from; a test changes them and calls ApplyAxes again
    // before the chart shows the change.
    TChartAxes Axes;
    std::unique_ptr<TChart> Chart;

    // The x extent is given twice, to the axes and to the chart through SetExtent; the latter is
    // the full view that a click restores, as dragZoomsAndClickRestores shows after moving it to
    // 10..20.
    TChartStage()
    {
        Axes.SetXExtent(0, 10);
        Chart = std::make_unique<TChart>();
        Chart->resize(400, 300);
        // This curve is Series(1) in the tests below, and its name is the header "Kurve 1" that
        // the CSV test expects.
        Chart->AddSeries().Name = "Kurve 1";
        Chart->ApplyAxes(Axes);
        Chart->SetExtent(0, 10);
        // Showing and replotting lays out the axis rectangle, which PlotPoint reads for every
        // pixel position it hands out.
        Chart->show();
        Chart->replot();
    }

    // Maps fractions of the axis rectangle to widget pixels, fy counted down from the top; with a
    // rectangle at left 50 and 300 wide, fx 0.3 gives 50 + 90 = 140. The int truncation is why
    // tests compare view values with a tolerance.
    QPoint PlotPoint(double fx, double fy) const
    {
        const QRect r = Chart->axisRect()->rect();
        return QPoint(r.left() + int(fx * r.width()), r.top() + int(fy * r.height()));
    }

    // Moves to the midpoint before the end, so the chart sees a drag in progress and not one jump;
    // the modifiers go with press and release only, since QTest::mouseMove takes none.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(Chart.get(), button, keys, from);
        QTest::mouseMove(Chart.get(), (from + to) / 2);
        QTest::mouseMove(Chart.get(), to);
        QTest::mouseRelease(Chart.get(), button, keys, to);
    }
};

// An angle delta of 120 is one wheel notch in Qt's eighths of a degree; sendEvent delivers it at
// once, so the view can be checked on the next line.
void SendWheel(QWidget* w, QPoint at, int delta, Qt::KeyboardModifiers keys)
{
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

} // namespace

// Each slot builds its own TChartStage, so no zoom, curve or axis setting carries from one test to
// the next.
class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void ticksFollowTheAxes()
    {
        TChartStage s;
        // Axis 1 gets one fixed decimal, so its labels keep ".0"; axis 0, the x axis, is left
        // alone and shows whole numbers for its steps of 2.
        s.Axes.SetDecimals(1, 1);
        s.Axes.SetFixDecimals(1, true);
        s.Chart->ApplyAxes(s.Axes);
        QCOMPARE(s.Chart->TickLabels(1), QStringList({"0.0", "2.0", "4.0", "6.0", "8.0", "10.0"}));
        QCOMPARE(s.Chart->TickLabels(0), QStringList({"0", "2", "4", "6", "8", "10"}));
        PlexatoTest::SaveShot(s.Chart->grab().toImage(), "chart-full.png");
    }

    void dragZoomsAndClickRestores()
    {
        TChartStage s;
        s.Axes.SetDecimals(0, 0);
        s.Chart->ApplyAxes(s.Axes);
        // Counts OnViewChanged calls: a whole drag must report exactly once, not once per mouse
        // move.
        int changes = 0;
        s.Chart->OnViewChanged = [&changes] {
            ++changes;
        };
        // From 30 % to 40 % of the width over the extent 0..10 gives the view 3..4; 20 % to 80 %
        // of the height gives the units 0.2..0.8.
        s.Drag(Qt::LeftButton, s.PlotPoint(0.3, 0.2), s.PlotPoint(0.4, 0.8));
        QVERIFY(s.Chart->IsZoomed());
        QCOMPARE(changes, 1);
        QVERIFY(std::abs(s.Chart->ViewXMin() - 3) < 0.1);
        QVERIFY(std::abs(s.Chart->ViewXMax() - 4) < 0.1);
        QVERIFY(std::abs(s.Chart->ViewUnitMin() - 0.2) < 0.02);
        QVERIFY(std::abs(s.Chart->ViewUnitMax() - 0.8) < 0.02);
        // Zoomed about tenfold horizontally: the labels get a decimal more.
        const QStringList zoomed = s.Chart->TickLabels(0);
        QVERIFY2(zoomed.contains("3.2"), qPrintable(zoomed.join(' ')));
        s.Chart->replot();
        PlexatoTest::SaveShot(s.Chart->grab().toImage(), "chart-zoomed.png");

        // The owner's extent moves on; the zoomed view stays.
        s.Chart->SetExtent(10, 20);
        QVERIFY(std::abs(s.Chart->ViewXMin() - 3) < 0.1);
        // A click restores the full view, now the new extent.
        QTest::mouseClick(s.Chart.get(), Qt::LeftButton, {}, s.PlotPoint(0.5, 0.5));
        QVERIFY(!s.Chart->IsZoomed());
        // Exact comparisons hold here because the restored view takes the extent values
        // themselves, with no pixel mapping in between.
        QCOMPARE(s.Chart->ViewXMin(), 10.0);
        QCOMPARE(s.Chart->ViewXMax(), 20.0);
        QCOMPARE(s.Chart->ViewUnitMin(), 0.0);
        QCOMPARE(s.Chart->ViewUnitMax(), 1.0);
    }

    void rightDragPans_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("both directions") << false;
        QTest::newRow("with Ctrl horizontally") << true;
    }
    void rightDragPans()
    {
        QFETCH(bool, ctrl);
        TChartStage s;
        s.Drag(Qt::RightButton, s.PlotPoint(0.6, 0.5), s.PlotPoint(0.4, 0.3),
               ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QVERIFY(s.Chart->IsZoomed());
        // Dragged a fifth of the width to the left: the view moved 2 right.
        QVERIFY(std::abs(s.Chart->ViewXMin() - 2) < 0.1);
        QVERIFY(std::abs(s.Chart->ViewXMax() - 12) < 0.1);
        // With Ctrl the pan is horizontal only and the unit range stays at 0; without it, dragging
        // up by 0.2 of the height moves the unit range down by 0.2.
        if (ctrl)
            QCOMPARE(s.Chart->ViewUnitMin(), 0.0);
        else
            QVERIFY(std::abs(s.Chart->ViewUnitMin() + 0.2) < 0.02);
    }

    void wheelZoomsOnlyWithCtrl()
    {
        TChartStage s;
        const QPoint centre = s.PlotPoint(0.5, 0.5);
        // Without Ctrl the wheel leaves the view as it is.
        SendWheel(s.Chart.get(), centre, 120, Qt::NoModifier);
        QVERIFY(!s.Chart->IsZoomed());
        SendWheel(s.Chart.get(), centre, 120, Qt::ControlModifier);
        QVERIFY(s.Chart->IsZoomed());
        // One notch with Ctrl shrinks the span from 10 to 7.5, and the notch back brings it to 10
        // again.
        QVERIFY(std::abs((s.Chart->ViewXMax() - s.Chart->ViewXMin()) - 7.5) < 0.1);
        SendWheel(s.Chart.get(), centre, -120, Qt::ControlModifier);
        QVERIFY(std::abs((s.Chart->ViewXMax() - s.Chart->ViewXMin()) - 10) < 0.1);
    }

    void valueAxesMapTheirOwnRanges()
    {
        TChartStage s;
        // The added curve is series 2; SetCurveAxis(2, 2) puts it on value axis 2, which has its
        // own range -100..100.
        s.Chart->AddSeries();
        s.Axes.SetAxisCount(2);
        s.Axes.SetYMin(2, -100);
        s.Axes.SetYMax(2, 100);
        s.Axes.SetCurveAxis(2, 2);
        s.Chart->ApplyAxes(s.Axes);
        QCPAxis* second = s.Chart->ChartAxis(2);
        QVERIFY(second->visible());
        QCOMPARE(second->range().lower, -100.0);
        QCOMPARE(second->range().upper, 100.0);
        QCOMPARE(s.Chart->Series(2).Plottable()->valueAxis(), second);
        QCOMPARE(s.Chart->TickLabels(2).first(), QString("-100"));
        // Zooming into the lower half of the plot shows the lower half of
        // every axis.
        s.Chart->ZoomTo(0, 10, 0, 0.5);
        // ZoomTo takes unit fractions for the value range: the lower half maps axis 1's 0..10 to
        // 0..5 and axis 2's -100..100 to -100..0.
        QCOMPARE(s.Chart->ChartAxis(1)->range().upper, 5.0);
        QCOMPARE(s.Chart->ChartAxis(2)->range().upper, 0.0);
        // To the right side: a new axis there, the curve goes along.
        s.Axes.SetAxisLeft(2, false);
        s.Chart->ApplyAxes(s.Axes);
        QCOMPARE(s.Chart->ChartAxis(2)->axisType(), QCPAxis::atRight);
        QCOMPARE(s.Chart->Series(2).Plottable()->valueAxis(), s.Chart->ChartAxis(2));
        // The zoomed range moves with the axis to its new side.
        QCOMPARE(s.Chart->ChartAxis(2)->range().upper, 0.0);
        s.Chart->replot();
        PlexatoTest::SaveShot(s.Chart->grab().toImage(), "chart-two-axes.png");
        // Fewer axes: the curve returns to axis 1 and axis 2 hides.
        s.Axes.SetAxisCount(1);
        s.Chart->ApplyAxes(s.Axes);
        QVERIFY(!s.Chart->ChartAxis(2)->visible());
        QCOMPARE(s.Chart->Series(2).Plottable()->valueAxis(), s.Chart->ChartAxis(1));
    }

    // A chart on a sheet not shown does not draw at each refresh; it draws
    // once when shown again, or when painted without being shown (a grab),
    // and then shows the newest points.
    void hiddenChartDrawsOnlyWhenShown_data()
    {
        QTest::addColumn<bool>("byGrab");
        QTest::newRow("shown again") << false;
        QTest::newRow("grabbed while hidden") << true;
    }
    void hiddenChartDrawsOnlyWhenShown()
    {
        QFETCH(bool, byGrab);
        TChartStage s;
        QCoreApplication::processEvents(); // draws what setting up queued
        // Counts real draws through QCustomPlot's afterReplot, whatever path triggers them.
        QSignalSpy drawn(s.Chart.get(), &QCustomPlot::afterReplot);
        s.Chart->hide();
        // Eleven points at y = 5 for x 0..10, each followed by Redraw and event processing as a
        // live refresh would do; while hidden, none of them draws.
        for (int i = 0; i <= 10; ++i) {
            const TChartPoint point[] = {{double(i), 5}};
            s.Chart->Series(1).Add(point);
            s.Chart->Redraw();
            QCoreApplication::processEvents();
        }
        QCOMPARE(drawn.count(), 0);
        // RedrawDue keeps the skipped draw pending, which showing or grabbing then carries out.
        QVERIFY(s.Chart->RedrawDue());

        QImage image;
        if (byGrab) {
            image = s.Chart->grab().toImage();
        } else {
            s.Chart->show();
            QTRY_COMPARE(drawn.count(), 1);
            image = s.Chart->grab().toImage();
        }
        // Either path draws exactly once and clears the pending flag.
        QCOMPARE(drawn.count(), 1);
        QVERIFY(!s.Chart->RedrawDue());
        // The black curve runs through the middle of the plot at 5.
        const QRect plot = s.Chart->axisRect()->rect();
        int dark = 0;
        // Scans the middle row 2 pixels in from each edge; the curve at 5 on the 0..10 axis lies
        // on it, and more than three quarters dark means the points up to x = 10 were drawn, e.g.
        // over 225 of a 300 pixel plot.
        for (int x = plot.left() + 2; x < plot.right() - 2; ++x)
            dark += qGray(image.pixel(x, plot.center().y())) < 100;
        QVERIFY2(dark > plot.width() * 3 / 4, qPrintable(QString::number(dark)));
        // Shown, a refresh draws again.
        s.Chart->show();
        s.Chart->Redraw();
        QTRY_VERIFY(drawn.count() >= 2);
    }

    void csvHoldsEveryPoint()
    {
        TChartStage s;
        TChartSeries& second = s.Chart->AddSeries();
        second.Name = "Druck, innen";
        s.Chart->XColumnName = "Zeit";
        const TChartPoint first[] = {{0, 1.5}, {0.2, 2}, {0.4, -1e-7}};
        const TChartPoint other[] = {{0.2, 7}, {0.4, 8}, {0.6, 9}};
        s.Chart->Series(1).Add(first);
        second.Add(other);
        // Rows follow the union of the curves' x values: 0 exists only in the first curve, so the
        // row ends with an empty field, and 0.6 only in the second, so the row starts with one;
        // the name with a comma is quoted.
        QCOMPARE(s.Chart->CsvText(), QString("Zeit,Kurve 1,\"Druck, innen\"\n"
                                             "0,1.5,\n"
                                             "0.2,2,7\n"
                                             "0.4,-1E-7,8\n"
                                             "0.6,,9\n"));
        // Inactive curves are not exported.
        second.SetActive(false);
        // With the second curve inactive only the header and its three rows remain, and the row
        // for 0.6 goes with it.
        QCOMPARE(s.Chart->CsvText().count('\n'), 4);
    }

    void csvOfAnUnsortedCurve()
    {
        TChartStage s;
        TChartSeries& xy = s.Chart->AddSeries(false);
        xy.Name = "xy";
        s.Chart->Series(1).SetActive(false);
        // The points go back to x 0 and repeat x 1, and PointCount shows all three kept.
        const TChartPoint loop[] = {{1, 1}, {0, 2}, {1, 3}};
        xy.Add(loop);
        QCOMPARE(xy.PointCount(), 3);
        // Every point has its row, none is merged away.
        QCOMPARE(s.Chart->CsvText().count('\n'), 4);
    }

    void exportsWriteFilesOrSayWhy()
    {
        TChartStage s;
        const TChartPoint points[] = {{1, 2}, {2, 3}};
        s.Chart->Series(1).Add(points);
        QTemporaryDir dir;
        const QString csv = dir.filePath("data.csv");
        QString error;
        QVERIFY(s.Chart->ExportCsv(csv, &error));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), s.Chart->CsvText());

        const QString png = dir.filePath("chart.png");
        QVERIFY(s.Chart->SavePng(png, &error));
        const QImage image(png);
        // The picture has the widget's size.
        QCOMPARE(image.size(), s.Chart->size());

        // A folder that is not there: false, a reason, and no file.
        const QString nowhere = dir.filePath("missing/data.csv");
        error.clear();
        QVERIFY(!s.Chart->ExportCsv(nowhere, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(nowhere));
        QVERIFY(!s.Chart->SavePng(dir.filePath("missing/chart.png"), &error));
    }

    void contextMenuInBothLanguages_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("png");
        QTest::newRow("German") << int(TLangCode::De) << "Daten als CSV exportieren…"
                                << "Bild als PNG speichern…";
        QTest::newRow("English") << int(TLangCode::En) << "Export data as CSV…"
                                 << "Save picture as PNG…";
    }
    void contextMenuInBothLanguages()
    {
        QFETCH(int, lang);
        QFETCH(QString, csv);
        QFETCH(QString, png);
        TLangTexts::SetCurrent(TLangCode(lang));
        TChartStage s;
        const std::unique_ptr<QMenu> menu = s.Chart->MakeContextMenu();
        // Set back to German before the checks, so the language does not carry into later tests;
        // the menu keeps the texts it was made with.
        TLangTexts::SetCurrent(TLangCode::De);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions()[0]->text(), csv);
        QCOMPARE(menu->actions()[1]->text(), png);
    }

    void rightClickOpensTheMenuOnlyWhereAllowed()
    {
        TChartStage s;
        bool allowed = false;
        // Consulted at each right click, so changing `allowed` between the clicks changes the
        // outcome.
        s.Chart->ContextMenuAllowed = [&allowed] {
            return allowed;
        };
        QTest::mouseClick(s.Chart.get(), Qt::RightButton, {}, s.PlotPoint(0.5, 0.5));
        QVERIFY(!QApplication::activePopupWidget());
        allowed = true;
        bool shown = false;
        // A zero timer fires inside the menu's own event loop; closing the menu lets the click
        // return, and `shown` records that a menu was open.
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = true;
                menu->close();
            }
        });
        QTest::mouseClick(s.Chart.get(), Qt::RightButton, {}, s.PlotPoint(0.5, 0.5));
        QVERIFY(shown);
        // The right click opened the menu without panning the view.
        QVERIFY(!s.Chart->IsZoomed());
    }
};

PLEXATO_TEST_CLASS(TestChart)
#include "tst_uChart.moc"
