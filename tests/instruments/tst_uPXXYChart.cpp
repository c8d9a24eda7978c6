// The XY chart's widget with a channel table: frames become points on the
// curves at the next refresh, commands and "Werte löschen" empty them and
// show the full range, the caption line and the layout, the connecting line
// against the bare markers, the property panel with its sub-listings, the
// note of dropped points, and the run-mode menu with the data and picture
// export.
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "InstrumentStage.h"

#include "formula/ULexer.h"
#include "instruments/uPXXYChart.h"
#include "models/uProjectModel.h"
#include "models/uXYChartModel.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "protocol/uTerminal.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using X = TXYChartModel;

QStringList VisibleCaptions(const TEEListing& listing, const QString& prefix)
{
    QStringList shown;
    for (TEEEintrag* row : listing.Rows)
        for (const QLabel* label : row->findChildren<QLabel*>())
            if (label->text().startsWith(prefix) && row->isVisible())
                shown << label->text();
    return shown;
}

// The instrument as it looks once its queued replot has run.
QImage Picture(TPXXYChart& chart)
{
    chart.Chart()->replot(QCustomPlot::rpImmediateRefresh);
    return chart.grab().toImage();
}

} // namespace

class TestPXXYChart : public QObject, private TInstrumentStage
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void framesBecomePointsAtTheRefresh();
    void commandsAndClearValuesEmptyTheCurves_data();
    void commandsAndClearValuesEmptyTheCurves();
    void zoomStaysUntilReset();
    void captionAndLayout_data();
    void captionAndLayout();
    void lineOffLeavesTheMarkers();
    void droppedPointsAreShown();
    void panelEditsTheChart_data();
    void panelEditsTheChart();
    void formulaRowsEditTheInputs();
    void curveCountShowsItsRows();
    void curveSubListingEditsItsCurve();
    void listingFollowsTheLanguage();
    void runModeMenuExports();
    void csvOfTheCurves();
    void screenshot();

private:
    TPXXYChart* NewChart(int curves);
    void Feed(const QString& frames);
};

void TestPXXYChart::initTestCase()
{
    InitOperators();
    InitFunctions();
}

void TestPXXYChart::init()
{
    Start(700, 500, false);
    TPXXYChart::Register();
}

void TestPXXYChart::cleanup()
{
    // The edit-mode hook set in runModeMenuExports belongs to the whole project; clearing it here
    // keeps every later test in run mode.
    MainProject().Hooks.EditModeActive = nullptr;
    Stop();
}

// A chart of X formula #1 whose curve k reads #(k+1), control input #7,
// bound and shown at 10,10.
TPXXYChart* TestPXXYChart::NewChart(int curves)
{
    auto* chart = new TPXXYChart(Sheet.get());
    X& m = chart->Model();
    m.SetSource("#1");
    m.SetCurveCount(curves);
    // Every one of the MaxCurves inputs gets a source, not only the first few, so a test that
    // raises the curve count later finds those inputs already bound; curve 1 reads #2 and curve 2
    // reads #3.
    for (int k = 1; k <= X::MaxCurves; ++k)
        m.SetCurveSource(k, QStringLiteral("#%1").arg(k + 1));
    m.SetControlSource("#7");
    m.SetLeft(10);
    m.SetTop(10);
    chart->show();
    // Binding comes after all formulas are set, so each input is tied to its channel; a test that
    // changes a source afterwards must bind again, as csvOfTheCurves does.
    MainProject().BindAll();
    return chart;
}

void TestPXXYChart::Feed(const QString& frames)
{
    // Frames are split at spaces and decoded one by one in the given order, so a test decides
    // which channel values already exist when an X value arrives.
    for (const QString& frame : frames.split(' ', Qt::SkipEmptyParts))
        Terminal->DecodeFrame(frame.toStdString(), nullptr, true);
}

void TestPXXYChart::framesBecomePointsAtTheRefresh()
{
    TPXXYChart* chart = NewChart(2);
    // Each X frame on #1 pairs with the current curve values: #1F1 meets #2 = 5 and gives (1,5),
    // then #1F2 meets #2 = 6 and gives (2,6), so curve 1 ends with two points.
    Feed("#2F5; #3F-1; #1F1; #2F6; #1F2;");
    // Decoded frames are held until the refresh, so the curve is still empty here.
    QCOMPARE(chart->Chart()->Series(1).PointCount(), 0);
    MainProject().RefreshInstruments();
    const std::vector<TChartPoint> first = chart->Chart()->Series(1).Points();
    QCOMPARE(first.size(), size_t(2));
    QCOMPARE(first[1].X, 2.0);
    QCOMPARE(first[1].Y, 6.0);
    // Curve 2 reads #3, which got -1 before either X frame, so it also gets two points.
    QCOMPARE(chart->Chart()->Series(2).PointCount(), 2);
    // Only curves within the count of 2 are active; curve 3 has a source but stays inactive.
    QVERIFY(chart->Chart()->Series(2).Active());
    QVERIFY(!chart->Chart()->Series(3).Active());
    // The next refresh adds only what came since.
    Feed("#1F0;");
    MainProject().RefreshInstruments();
    // Three points: the earlier two are kept and only the new X frame adds one.
    QCOMPARE(chart->Chart()->Series(1).PointCount(), 3);
    QCOMPARE(chart->Chart()->Series(1).Points().back().X, 0.0); // X went back: drawn in order
}

void TestPXXYChart::commandsAndClearValuesEmptyTheCurves_data()
{
    QTest::addColumn<QString>("how");
    // Commands arrive as frames on the control input #7, and the two rows spell them in different
    // letter cases.
    QTest::newRow("clear") << "#7SClear;";
    QTest::newRow("reset") << "#7SRESET;";
    // An empty command makes the test take the ResetAllValues path instead of feeding a frame.
    QTest::newRow("Werte löschen") << "";
}

void TestPXXYChart::commandsAndClearValuesEmptyTheCurves()
{
    QFETCH(QString, how);
    TPXXYChart* chart = NewChart(3);
    Feed("#1F1; #1F2;");
    MainProject().RefreshInstruments();
    // Curve 3 reads #4, which never got a value, yet it still has a point for each X frame.
    QCOMPARE(chart->Chart()->Series(3).PointCount(), 2);
    if (how.isEmpty())
        MainProject().ResetAllValues();
    else
        Feed(how);
    // The emptied curves only show after this refresh, and every active curve must then be at
    // zero.
    MainProject().RefreshInstruments();
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(chart->Chart()->Series(k).PointCount(), 0);
}

void TestPXXYChart::zoomStaysUntilReset()
{
    TPXXYChart* chart = NewChart(1);
    TChart* c = chart->Chart();
    // A new chart shows X from 0 to 20.
    QCOMPARE(c->ViewXMin(), 0.0);
    QCOMPARE(c->ViewXMax(), 20.0);
    c->ZoomTo(2, 4, 0.2, 0.4);
    // The clear removes the first point even though all three frames are decoded before the same
    // refresh, so one point remains.
    Feed("#1F3; #7Sclear; #1F3;");
    MainProject().RefreshInstruments();
    QVERIFY(c->IsZoomed()); // "clear" keeps the view
    QCOMPARE(c->Series(1).PointCount(), 1);
    Feed("#7Sreset;");
    MainProject().RefreshInstruments();
    // Reset, unlike clear, also drops the zoom and returns the view to 0 to 20.
    QVERIFY(!c->IsZoomed());
    QCOMPARE(c->ViewXMax(), 20.0);
    // A new range is the full view.
    chart->Model().SetXMin(25);
    QCOMPARE(c->ViewXMin(), 25.0);
    QCOMPARE(c->ViewXMax(), 45.0);
}

void TestPXXYChart::captionAndLayout_data()
{
    QTest::addColumn<bool>("showName");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("caption"); // empty: no caption line
    // The expected caption is the only text that differs between rows; in "unit alone" it keeps
    // the leading space of the " in mA" part.
    QTest::newRow("nothing shown") << false << false << "mA"
                                   << "";
    QTest::newRow("name") << true << false << "mA"
                          << "Kennlinie";
    QTest::newRow("name and unit") << true << true << "mA"
                                   << "Kennlinie in mA";
    QTest::newRow("unit alone") << false << true << "mA"
                                << " in mA";
    QTest::newRow("empty unit adds nothing") << true << true << ""
                                             << "Kennlinie";
}

void TestPXXYChart::captionAndLayout()
{
    QFETCH(bool, showName);
    QFETCH(bool, showUnit);
    QFETCH(QString, unit);
    QFETCH(QString, caption);
    TPXXYChart* chart = NewChart(1);
    X& m = chart->Model();
    m.SetName("Kennlinie");
    m.SetUnitText(unit);
    m.SetShowName(showName);
    m.SetShowUnit(showUnit);
    // With frame width f = 4 on the 300 by 200 chart, the plot is 292 wide from x = 4 in both
    // branches; only its top and height depend on the caption.
    m.SetFrameWidth(4);
    const int f = 4;
    const QRect plot = chart->Chart()->geometry();
    QCOMPARE(plot.left(), f);
    QCOMPARE(plot.width(), 300 - 2 * f);
    // Without a caption the label is hidden and takes no height, so the plot runs from y = 4 and
    // is 192 high.
    if (!showName && !showUnit) {
        QVERIFY(chart->NameLabel()->isHidden());
        QCOMPARE(chart->LabelHeight(), 0);
        QCOMPARE(plot.top(), f);
        QCOMPARE(plot.height(), 200 - 2 * f);
        return;
    }
    QVERIFY(chart->NameLabel()->isVisible());
    QCOMPARE(chart->NameLabel()->text(), caption);
    const int h = chart->LabelHeight();
    QVERIFY(h > 0);
    // The label sits 6 pixels in from the left frame edge and 3 below the top one; with a caption
    // height h of 16 the plot would start at 4 + 16 + 5 = 25 and be 200 - 8 - 16 - 6 = 170 high.
    QCOMPARE(chart->NameLabel()->geometry(), QRect(f + 6, f + 3, 300 - 2 * f - 6, h));
    QCOMPARE(plot.top(), f + h + 5);
    QCOMPARE(plot.height(), 200 - 2 * f - h - 6);
}

// Two points far apart on a thick red curve: the middle between them is red
// with the line and plot background without it, while the points stay.
void TestPXXYChart::lineOffLeavesTheMarkers()
{
    TPXXYChart* chart = NewChart(1);
    X& m = chart->Model();
    // The colour value 0x000000FF paints as Qt::red, so its low byte is the red part.
    m.SetCurveColor(1, 0x000000FF);
    m.SetCurveStrength(1, 3);
    m.ChartAxes().SetYMin(1, 0);
    m.ChartAxes().SetYMax(1, 10);
    // Y = 5 comes first, then X = 4 and X = 16 make two points at height 5, far enough apart that
    // x = 10 touches only the line.
    Feed("#2F5; #1F4; #1F16;");
    MainProject().RefreshInstruments();
    TChart* c = chart->Chart();
    // Each sample replots at once and maps chart coordinates to pixels through the plot's own
    // axes, so it follows any change of range or layout.
    const auto colorAt = [c](double x, double y) {
        c->replot(QCustomPlot::rpImmediateRefresh);
        const QImage image = c->grab().toImage();
        const QPoint p(int(c->xAxis->coordToPixel(x)), int(c->yAxis->coordToPixel(y)));
        return image.pixelColor(p);
    };
    QCOMPARE(colorAt(10, 5), QColor(Qt::red));
    QCOMPARE(colorAt(4, 5), QColor(Qt::red));
    m.SetLineVisible(false);
    // The setting is written to the project file as lineVisible.
    QCOMPARE(FileValue(m, "lineVisible"), QString("false"));
    // Without the line the middle shows the white plot background.
    QCOMPARE(colorAt(10, 5), QColor(Qt::white));
    QCOMPARE(colorAt(4, 5), QColor(Qt::red)); // the marker
    PlexatoTest::SaveShot(Picture(*chart), "xychart-markers-only.png");
}

void TestPXXYChart::droppedPointsAreShown()
{
    TPXXYChart* chart = NewChart(1);
    QVERIFY(chart->DroppedLabel()->isHidden());
    // The X input is fed through SetValue directly, 3 values more than MaxChartPoints; i % 20
    // keeps every X within 0 to 20.
    for (size_t i = 0; i < X::MaxChartPoints + 3; ++i)
        chart->Model().SetValue(double(i % 20));
    MainProject().RefreshInstruments();
    QVERIFY(chart->DroppedLabel()->isVisible());
    // The note counts exactly the points beyond the limit.
    QCOMPARE(chart->DroppedLabel()->text(), QString("3 Punkte verworfen"));
    const QRect note = chart->DroppedLabel()->geometry();
    QVERIFY(chart->Chart()->rect().contains(note));
    Feed("#7Sclear;");
    MainProject().RefreshInstruments();
    // A clear resets the dropped count, which hides the note again.
    QVERIFY(chart->DroppedLabel()->isHidden());
}

void TestPXXYChart::panelEditsTheChart_data()
{
    // The test body fetches only the expected column; the caption, control, typed text and file
    // key columns are left to PanelEditRow.
    AddPanelEditColumns();
    QTest::newRow("curve count") << "Anzahl Kurven"
                                 << "edit"
                                 << "4"
                                 << "curveQty"
                                 << "4";
    // Twelve curves are stored as 10.
    QTest::newRow("curve count above ten") << "Anzahl Kurven"
                                           << "edit"
                                           << "12"
                                           << "curveQty"
                                           << "10";
    // Typing 25 into X min beyond the max of 20 moves X max to 45, keeping the width of 20.
    QTest::newRow("X min beyond max moves the range") << "X-Achse"
                                                      << "edit1"
                                                      << "25"
                                                      << "scaleXMax"
                                                      << "45";
    QTest::newRow("Y max of axis 1") << "Y-Achse"
                                     << "edit2"
                                     << "50"
                                     << "axis1YMax"
                                     << "50";
    QTest::newRow("X spacing") << "Skalenteilung"
                               << "edit1"
                               << "7"
                               << "spacingX"
                               << "7";
    // A Y spacing of 0 is stored as 1.
    QTest::newRow("Y spacing") << "Skalenteilung"
                               << "edit2"
                               << "0"
                               << "axis1YSpacing"
                               << "1";
    QTest::newRow("connection line off") << "Kurvenlinie"
                                         << "check"
                                         << ""
                                         << "lineVisible"
                                         << "false";
    // The typed "Milliampere" is stored as its first ten characters.
    QTest::newRow("unit") << "Einheit"
                          << "edit"
                          << "Milliampere"
                          << "unit"
                          << "\"Milliamper\"";
    QTest::newRow("plot background") << "Kurvenhintergrund"
                                     << "edit"
                                     << "$00C0FFC0"
                                     << "curveBackColor"
                                     << "$00C0FFC0";
}

void TestPXXYChart::panelEditsTheChart()
{
    QFETCH(QString, expected);
    TPanelStage panel;
    TPXXYChart* chart = NewChart(1);
    QCOMPARE(PanelEditRow(panel.Editor, *chart), expected);
}

// The X input, a curve's input and the control input, typed into their rows.
void TestPXXYChart::formulaRowsEditTheInputs()
{
    TPanelStage panel;
    TPXXYChart* chart = NewChart(2);
    TEEListing* listing = chart->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, chart);
    // Each entry clicks the field, selects all with Ctrl+A so the typed text replaces the old
    // formula, and confirms with Return.
    const auto type = [](QLineEdit* edit, const QString& text) {
        QVERIFY(edit && edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    auto* x = qobject_cast<TEEEEingang*>(RowByCaption(*listing, "Eingang X"));
    QVERIFY(x);
    type(x->Edit, "#9*2");
    auto* y2 = qobject_cast<TEEEEingColSub*>(RowByCaption(*listing, "Eingang Y2"));
    QVERIFY(y2);
    // Before the edit, curve 2's row shows the source NewChart gave it.
    QCOMPARE(y2->Edit->text(), QString("#3"));
    type(y2->Edit, "#12");
    // The control input's field is not in the main listing but inside the sub-listing the arrow
    // opens.
    auto* control = qobject_cast<TEEESubLister*>(RowByCaption(*listing, "Steuerkanal"));
    QVERIFY(control && control->SubListing);
    QTest::mouseClick(control->Arrow, Qt::LeftButton);
    TEEEEingang* controlInput = nullptr;
    // The last plain input row of the sub-listing is taken as the control input field.
    for (TEEEintrag* row : control->SubListing->Rows)
        if (auto* input = qobject_cast<TEEEEingang*>(row))
            controlInput = input;
    QVERIFY(controlInput);
    type(controlInput->Edit, "#30");
    X& m = chart->Model();
    QCOMPARE(FileValue(m, "sourceX"), QString("\"#9*2\""));
    QCOMPARE(FileValue(m, "sourceY2"), QString("\"#12\""));
    // Curve 1 was not touched and keeps #2, so an edit reaches only its own curve.
    QCOMPARE(FileValue(m, "sourceY1"), QString("\"#2\""));
    QCOMPARE(FileValue(m, "controlSource"), QString("\"#30\""));
}

void TestPXXYChart::curveCountShowsItsRows()
{
    TPanelStage panel;
    TPXXYChart* chart = NewChart(2);
    TEEListing* listing = chart->GetListing(panel.Editor);
    QVERIFY(listing);
    panel.Editor.ShowListing(listing, chart);
    // Two curves show two input rows; the rows for the other curves exist but are hidden.
    QCOMPARE(VisibleCaptions(*listing, "Eingang Y"), QStringList({"Eingang Y1", "Eingang Y2"}));
    // Raising the count to 3 shows a third row and also activates curve 3 on the chart.
    QCOMPARE(PanelEdit(panel.Editor, *chart, "Anzahl Kurven", "edit", "3", "curveQty"),
             QString("3"));
    QCOMPARE(VisibleCaptions(*listing, "Eingang Y"),
             QStringList({"Eingang Y1", "Eingang Y2", "Eingang Y3"}));
    // The rows below move up and down with them.
    TEEEintrag* third = RowByCaption(*listing, "Eingang Y3");
    TEEEintrag* unit = RowByCaption(*listing, "Einheit");
    QVERIFY(third && unit);
    QCOMPARE(unit->y(), third->y() + third->height() + 1); // a line between
    QVERIFY(chart->Chart()->Series(3).Active());
    QVERIFY(!chart->Chart()->Series(4).Active());
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "xychart-listing.png");
}

void TestPXXYChart::curveSubListingEditsItsCurve()
{
    TPanelStage panel;
    TPXXYChart* chart = NewChart(3);
    TEEListing* listing = chart->GetListing(panel.Editor);
    panel.Editor.ShowListing(listing, chart);
    auto* third = qobject_cast<TEEEEingColSub*>(RowByCaption(*listing, "Eingang Y3"));
    QVERIFY(third && third->SubListing);
    QTest::mouseClick(third->Arrow, Qt::LeftButton);
    TEESubListing* sub = third->SubListing;
    // The arrow opens this curve's sub-listing, and the editor records it as the one shown.
    QCOMPARE(panel.Editor.ShownSubListing, sub);
    const auto* title = qobject_cast<TEEEIndexTitel*>(sub->Rows.front());
    QVERIFY(title);
    QCOMPARE(title->Caption->text(), QString("Einstellungen Kurve 3"));
    // A line width of 60 is stored as 50, and only on curve 3; curve 1 keeps its width of 1.
    QVERIFY(DriveRow(RowByCaption(*sub, "Linienstärke"), "edit", "60"));
    QCOMPARE(chart->Model().CurveStrength(3), 50);
    QCOMPARE(chart->Model().CurveStrength(1), 1);
    QCOMPARE(chart->Chart()->Series(3).LineWidth(), 50);
    // The curve's value axis: beyond the axis count it stays on axis 1.
    QVERIFY(DriveRow(RowByCaption(*sub, "Y-Achse"), "edit", "2"));
    // With only one value axis, choosing axis 2 is turned back to 1.
    QCOMPARE(chart->Model().CurveAxis(3), 1);
    // After a second axis is added, the same entry is accepted, saved as curve3axis, and moves the
    // curve's plottable onto chart axis 2.
    chart->Model().ChartAxes().SetAxisCount(2);
    QVERIFY(DriveRow(RowByCaption(*sub, "Y-Achse"), "edit", "2"));
    QCOMPARE(FileValue(chart->Model(), "curve3axis"), QString("2"));
    QCOMPARE(chart->Chart()->Series(3).Plottable()->valueAxis(), chart->Chart()->ChartAxis(2));
    PlexatoTest::SaveShot(panel.Window.grab().toImage(), "xychart-curve-listing.png");
}

// A language change rebuilds the same rows and sub-listings with the new
// texts; the curve rows still follow the count.
void TestPXXYChart::listingFollowsTheLanguage()
{
    TPanelStage panel;
    TPXXYChart* chart = NewChart(2);
    TEEListing* listing = chart->GetListing(panel.Editor);
    // The counts are taken in German so the rebuilt English listing can be compared row for row.
    const size_t rows = listing->Rows.size();
    const size_t subs = listing->SubListings.size();
    QCOMPARE(subs, size_t(5)); // curve, control, axes, X axis, Y axis
    // The panel is closed before the language changes and the listing is rebuilt.
    panel.Editor.ClosePanel();
    TLangTexts::SetCurrent(TLangCode::En);
    // The guard restores German when the test ends, even after a failed check, so later tests find
    // German captions.
    const auto german = qScopeGuard([] { TLangTexts::SetCurrent(TLangCode::De); });
    TPXXYChart::BuildListing(panel.Editor);
    // BuildListing refreshes the editor's existing listing, and the chart still hands out that
    // same object.
    QCOMPARE(chart->GetListing(panel.Editor), listing);
    QCOMPARE(listing->Rows.size(), rows);
    QCOMPARE(listing->SubListings.size(), subs);
    panel.Editor.ShowListing(listing, chart);
    QCOMPARE(VisibleCaptions(*listing, "Input Y"), QStringList({"Input Y1", "Input Y2"}));
    QVERIFY(RowByCaption(*listing, "Input X"));
    QVERIFY(RowByCaption(*listing, "Quantity curves"));
    QVERIFY(RowByCaption(*listing, "Connection line"));
    auto* second = qobject_cast<TEEEEingColSub*>(RowByCaption(*listing, "Input Y2"));
    QVERIFY(second);
    QTest::mouseClick(second->Arrow, Qt::LeftButton);
    const auto* title = qobject_cast<TEEEIndexTitel*>(second->SubListing->Rows.front());
    QCOMPARE(title->Caption->text(), QString("Settings curve 2"));
    QVERIFY(RowByCaption(*second->SubListing, "Curve color"));
    auto* axes = qobject_cast<TEEESubLister*>(RowByCaption(*listing, "Axes settings"));
    QVERIFY(axes && axes->SubListing);
    QVERIFY(RowByCaption(*axes->SubListing, "Settings X-axis"));
    QVERIFY(RowByCaption(*axes->SubListing, "Settings Y-axis 1"));
}

// In run mode a right click offers the export; in edit mode it does not.
void TestPXXYChart::runModeMenuExports()
{
    TPXXYChart* chart = NewChart(1);
    TChart* c = chart->Chart();
    const QPoint middle = c->axisRect()->rect().center();
    QStringList offered;
    // The zero-delay timer is armed before each click so it runs while the popup is open; it
    // records the offered actions and closes the menu.
    const auto watch = [&offered] {
        QTimer::singleShot(0, [&offered] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (const QAction* a : menu->actions())
                    offered << a->text();
                menu->close();
            }
        });
    };
    watch();
    QTest::mouseClick(c, Qt::RightButton, {}, middle);
    QCOMPARE(offered, QStringList({"Daten als CSV exportieren…", "Bild als PNG speichern…"}));

    // The hook makes the project report edit mode; cleanup clears it again.
    MainProject().Hooks.EditModeActive = [] {
        return true;
    };
    offered.clear();
    QTest::mouseClick(c, Qt::RightButton, {}, middle);
    // In edit mode the right click opens no popup at all.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(offered.isEmpty());
}

// One row per point in arrival order, X first, a column per curve in use
// named by its formula, "." as decimal mark; the files are written whole.
void TestPXXYChart::csvOfTheCurves()
{
    TPXXYChart* chart = NewChart(2);
    // Curve 2 now reads a formula, so BindAll runs again to tie the new source to its channel.
    chart->Model().SetCurveSource(2, "#3*2");
    MainProject().BindAll();
    // Values use a comma as the decimal mark; three X frames give three rows, and curve 2 reads #3
    // = 0.25 and shows 0.5 throughout.
    Feed("#2F5; #3F0,25; #1F1,5; #2F-7; #1F-2; #1F1,5;");
    MainProject().RefreshInstruments();
    QTemporaryDir dir;
    const QString csv = dir.filePath("xy.csv");
    QString error;
    // On failure ExportCsv fills error, which becomes the check's message.
    QVERIFY2(chart->Chart()->ExportCsv(csv, &error), qPrintable(error));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The header is #1 for X and then each curve's formula; the repeated X of 1.5 gets its own
    // row, so arrival order is kept.
    QCOMPARE(QString::fromUtf8(file.readAll()), QString("#1,#2,#3*2\n"
                                                        "1.5,5,0.5\n"
                                                        "-2,-7,0.5\n"
                                                        "1.5,-7,0.5\n"));
    const QString png = dir.filePath("xy.png");
    QVERIFY(chart->Chart()->SavePng(png, &error));
    // The PNG has the chart widget's pixel size.
    QCOMPARE(QImage(png).size(), chart->Chart()->size());
}

void TestPXXYChart::screenshot()
{
    TPXXYChart* chart = NewChart(2);
    X& m = chart->Model();
    m.SetName("Kennlinie");
    m.SetShowName(true);
    m.SetUnitText("V");
    m.SetShowUnit(true);
    m.SetWidth(420);
    m.SetHeight(300);
    m.SetXMax(100);
    m.ChartAxes().SetYMin(1, -100);
    m.ChartAxes().SetYMax(1, 100);
    // X runs from 0 to 100 in steps of 4, giving 26 values; for i = 4, y = 148 - 100 = 48 and
    // curve 2 gets -24.
    for (int i = 0; i <= 100; i += 4) {
        const int y = (i * 37) % 200 - 100;
        // In each group the curve channels come before X, so each point takes the new Y values.
        Feed(QStringLiteral("#2F%1; #3F%2; #1F%3;").arg(y).arg(-y / 2).arg(i));
    }
    MainProject().RefreshInstruments();
    QCOMPARE(chart->Chart()->Series(1).PointCount(), 26);
    PlexatoTest::SaveShot(Picture(*chart), "xychart.png");
    chart->Chart()->ZoomTo(20, 60, 0.25, 0.75);
    PlexatoTest::SaveShot(Picture(*chart), "xychart-zoomed.png");
    QVERIFY(chart->Chart()->IsZoomed());
}

PLEXATO_TEST_CLASS(TestPXXYChart)
#include "tst_uPXXYChart.moc"
