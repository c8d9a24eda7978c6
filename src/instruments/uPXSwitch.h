#pragma once

// The switch bar's widget: shows a TSwitchModel as a caption line above 1 to
// 10 switch elements (TSwitch) in a row or a column. A click on an element
// goes to the model, which changes the pressed states and sends; the send
// indicator shows what became of the frame.

#include "uPXControls.h"

#include "models/uSwitchModel.h"

#include <array>
#include <memory>

class QLabel;
class TSwitch;

class TPXSwitch : public TPXElement
{
    Q_OBJECT

public:
    static constexpr int IndicatorHeight = 6;

    // A new switch bar (its model joins the sheet's model).
    explicit TPXSwitch(QWidget* owner);
    // The view of a model that exists.
    TPXSwitch(QWidget* owner, TSwitchModel& model);

    TSwitchModel& Model() const { return FModel; }

    void CaptionChanged() override;
    void LookChanged() override;
    void KindChanged() override;
    void Layout() override;
    TEEListing* GetListing(TPropertyEditor& editor) override;

    // The click handler of every element: the model decides, the indicator
    // shows the outcome of a send (none when the click sent nothing).
    void SwitchClick(int i);

    TSwitch* Element(int i) const;
    QLabel* CaptionLabel() const { return FCaptionLabel; }

    static void BuildListing(TPropertyEditor& editor);
    // Hands the kind's view maker and listing to the start-up registry.
    static void Register();

private:
    TPXSwitch(QWidget* owner, std::unique_ptr<TSwitchModel> model);
    void Build();

    TSwitchModel& FModel;
    QLabel* FCaptionLabel = nullptr;
    std::array<TSwitch*, TSwitchModel::MaxSwitches> FElements{};
};
