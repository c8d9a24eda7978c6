#pragma once

// The bar graph's widget: paints a TBarGraphModel as an optional caption
// line, the bar control and, when shown, the scale limits at the bar's ends
// (beside a vertical bar, below a horizontal one). In the output modes a
// drag of the bar's end sends the chosen value through the model on release.
// Turning the orientation turns the bar by a quarter (not while a file is
// read), so width and height change places around it.

#include "uBargraph.h"
#include "uPXControls.h"

#include "models/uBarGraphModel.h"

#include <QSize>

#include <memory>

class QLabel;

class TPXBargraph : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int IndicatorHeight = 6;
    // Between a vertical bar and its mark labels.
    static constexpr int MarkGap = 2;

    // A new bar graph (its model joins the sheet's model).
    explicit TPXBargraph(QWidget* owner);
    // The view of a model that exists.
    TPXBargraph(QWidget* owner, TBarGraphModel& model);
    ~TPXBargraph() override;

    TBarGraphModel& Model() const { return FModel; }

    void Refresh() override;
    void CaptionChanged() override;
    void LookChanged() override;
    void Layout() override;
    void KindChanged() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // Sends a value as a release does and shows the send indicator; answers
    // its kind (TAnim::Sent, NotSent or Rejected).
    int SendValue(double value);

    // The parts, for the tests and the edit-mode pictures.
    TBargraph* Bar() const { return FBar; }
    QLabel* Caption() const { return FCaption; }
    QLabel* MinMark() const { return FMinMark; }
    QLabel* MaxMark() const { return FMaxMark; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXBargraph(QWidget* owner, std::unique_ptr<TBarGraphModel> model);
    void Build();
    // Caption and mark texts, which of them show, and the room they take.
    void ArrangeTexts();
    void TurnBar(QSize before);
    // True while the project's file set is being read: the stored size holds.
    bool Loading() const;
    int BarTop() const;
    void BarReleased(double pos, bool cancelled);

    TBarGraphModel& FModel;
    TBargraph* FBar = nullptr;
    QLabel* FCaption = nullptr;
    QLabel* FMinMark = nullptr;
    QLabel* FMaxMark = nullptr;
    int FCaptionHeight = 0;
    int FMarkWidth = 0;  // beside a vertical bar
    int FMarkHeight = 0; // below a horizontal one
    bool FVertical = true;
};
