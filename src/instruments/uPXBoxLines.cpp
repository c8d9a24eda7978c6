/*
 * Makes the labels of the grey edit-mode boxes: a plain line that lets clicks through, the same
 * line restyled as a hidden red warning mark, the setting of its count that shows it only above
 * zero, and its placing flush right on a given line.
 */
#include "uPXBoxLines.h"

#include <QLabel>

#include <algorithm>

QLabel* MakeBoxLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setMargin(0);
    return label;
}

QString BoxFailureStyle()
{
    return QStringLiteral("color: #C00000;");
}

QLabel* MakeBoxWarning(QWidget* parent)
{
    QLabel* mark = MakeBoxLine(parent);
    mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mark->setStyleSheet(BoxFailureStyle() +
                        QStringLiteral("background-color: #C0C0C0; padding-left: 3px;"));
    // The tool tip needs the mouse; a press still reaches the box, since a
    // label does not take it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    mark->hide();
    return mark;
}

void ShowBoxWarning(QLabel& mark, uint64_t count, const QString& toolTip)
{
    // A count of zero hides the mark; its text and tip are still updated.
    mark.setVisible(count > 0);
    mark.setText(QStringLiteral("\u26A0 %1").arg(count));
    mark.setToolTip(toolTip);
}

void PlaceBoxWarning(QLabel& mark, const QRect& line)
{
    // As wide as its text but never wider than the line; a line of negative width gives zero.
    const int w = std::min(mark.sizeHint().width(), std::max(line.width(), 0));
    mark.setGeometry(line.right() + 1 - w, line.top(), w, line.height());
    mark.raise();
}
