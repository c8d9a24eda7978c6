/*
 * Embeds the property form in a panel of the main window and keeps the attached editor laid out as
 * sizes change. Install links form, editor and panel both ways and filters events of the panel's
 * parent. A resize of the form realigns the editor's boxes, and a resize of that parent re-anchors
 * the panel. Detach drops the link, after which both resize paths do nothing.
 */
#include "uPropertyForm.h"

#include "uPropertyEditor.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

TPropertyForm::TPropertyForm(QWidget* owner) : QWidget(owner)
{
    setWindowFlag(Qt::FramelessWindowHint);
    resize(DesignWidth, DesignHeight);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setGeometry(rect());
    ScrollBox1->hide();
}

void TPropertyForm::Install(QWidget* panel, TPropertyEditor& editor)
{
    if (!panel)
        return;
    FEditor = &editor;
    editor.PropertyForm = this;
    editor.PanelProperties = panel;
    auto* layout = panel->layout();
    // Without a layout the form would not stretch with the panel; a zero-margin vertical layout
    // makes it fill the panel.
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    setParent(panel);
    layout->addWidget(this);
    const QFont mainFont = panel->window()->font();
    QFont f = font();
    f.setFamily(mainFont.family());
    f.setPointSizeF(mainFont.pointSizeF());
    setFont(f);
    show();
    if (QWidget* host = panel->parentWidget())
        host->installEventFilter(this);
}

void TPropertyForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScrollBox1->setGeometry(rect());
    if (FEditor && FEditor->PropertyForm == this)
        FEditor->AlignBoxes();
}

void TPropertyForm::Detach(const TPropertyEditor* editor)
{
    if (FEditor == editor)
        FEditor = nullptr;
}

bool TPropertyForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && FEditor && FEditor->PanelProperties &&
        watched == FEditor->PanelProperties->parentWidget())
        FEditor->AnchorPanel();
    return QWidget::eventFilter(watched, event);
}
