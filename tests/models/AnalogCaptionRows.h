#pragma once

// The caption table of the analog display, shared by the model's test (the
// texts) and the widget's test (the labels that show them): a mode, the
// options switched on, the input and output caption ("-": hidden) and
// whether the numeric read-outs show. Name T, formula #5, output name S,
// output formula #7, unit V.

#include <QStringList>
#include <QTest>

inline void AddAnalogCaptionRows()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("inCaption");
    QTest::addColumn<QString>("outCaption");
    QTest::addColumn<bool>("values");
    QTest::newRow("nothing shown") << 0 << QStringList{} << "-"
                                   << "-" << false;
    QTest::newRow("name") << 0 << QStringList{"showName"} << "T"
                          << "-" << false;
    QTest::newRow("name, unit, formula")
        << 0 << QStringList{"showName", "showUnit", "showSource"} << "T in V=#5"
        << "-" << false;
    QTest::newRow("unit moves to the value")
        << 0 << QStringList{"showName", "showUnit", "showSource", "showNumeric"} << "T=#5="
        << "-" << true;
    QTest::newRow("numeric alone") << 0 << QStringList{"showNumeric"} << ""
                                   << "-" << true;
    QTest::newRow("unit alone") << 0 << QStringList{"showUnit"} << " in V"
                                << "-" << false;
    QTest::newRow("output options hide nothing in input mode")
        << 0 << QStringList{"showOutName", "showOutSource"} << "-"
        << "-" << false;
    QTest::newRow("output") << 1 << QStringList{"showOutName", "showOutSource", "showName"} << "-"
                            << "S->#7" << false;
    QTest::newRow("output numeric") << 1 << QStringList{"showOutName", "showNumeric"} << "-"
                                    << "S=" << true;
    QTest::newRow("output unit alone") << 1 << QStringList{"showUnit"} << "-"
                                       << " in V" << false;
    QTest::newRow("both") << 2 << QStringList{"showName", "showOutSource", "showNumeric"} << "T="
                          << "->#7=" << true;
    QTest::newRow("both, unit shows only the input caption")
        << 2 << QStringList{"showUnit"} << " in V"
        << "-" << false;
}
