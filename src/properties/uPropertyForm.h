#pragma once

// The window that holds every property listing. The main window puts it into
// its panel PanelProperties, filling it; the listings' boxes fill the form and
// the sub-listings leave room for the bottom bar with the back button.

#include <QWidget>

class QScrollArea;
class TPropertyEditor;

class TPropertyForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 400;
    static constexpr int DesignHeight = 240;

    explicit TPropertyForm(QWidget* owner = nullptr);

    // Not used; kept so that the form looks as it was designed.
    QScrollArea* ScrollBox1 = nullptr;

    // Fills `panel` with the form, shows it and takes the main window's font.
    // The form becomes the PropertyForm of `editor` and the panel its
    // PanelProperties; when the panel's host resizes, the panel keeps the
    // edge chosen for it. Call the editor's InitPanel next.
    void Install(QWidget* panel, TPropertyEditor& editor);
    // The editor is going away; the form no longer lays out its boxes.
    void Detach(const TPropertyEditor* editor);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPropertyEditor* FEditor = nullptr;
};
