#pragma once

// The lines of the small grey boxes that show in edit mode only (the in/out
// channel, the file recorder): text shown as typed, and a red warning mark
// with a count at the right end of a line.

#include <QRect>
#include <QString>

#include <cstdint>

class QLabel;
class QWidget;

// A line of text shown as typed, never read as markup; clicks pass through
// to the box.
QLabel* MakeBoxLine(QWidget* parent);

// The colour of a line that tells a failure, as a style sheet.
QString BoxFailureStyle();

// A red "⚠ N", hidden until ShowBoxWarning gives it a count; its tool tip
// says what N counts. It lies on the box's grey, so it covers the end of a
// long line instead of running into it.
QLabel* MakeBoxWarning(QWidget* parent);
void ShowBoxWarning(QLabel& mark, uint64_t count, const QString& toolTip);
// As wide as its text, at the right end of `line`.
void PlaceBoxWarning(QLabel& mark, const QRect& line);
