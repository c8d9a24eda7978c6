#include "uPXKindViews.h"

#include "uPXAnalogDisp.h"
#include "uPXBargraph.h"
#include "uPXButton.h"
#include "uPXControls.h"
#include "uPXFileRec.h"
#include "uPXInOut.h"
#include "uPXNumericDisp.h"
#include "uPXNumericOut.h"
#include "uPXPicture.h"
#include "uPXRemoteLabel.h"
#include "uPXStringSend.h"
#include "uPXSwitch.h"
#include "uPXTimeChart.h"
#include "uPXXYChart.h"
#include "uPXled.h"

#include "models/uProjectModel.h"
#include "uikit/uLangStrings.h"

void RegisterPXWidgetKinds()
{
    // Called at start-up rather than from static initialisers, which the
    // linker would drop from the static library.
    // Texts the models store (a new in/out channel's name) come in the
    // language the user interface shows.
    SetPXTextLookup(&PXText);
    TPXAnalogDisp::Register();
    TPXNumericDisp::Register();
    TPXTimeChart::Register();
    TPXXYChart::Register();
    TPXSwitch::Register();
    TPXBargraph::Register();
    TPXButton::Register();
    TPXled::Register();
    TPXPicture::Register();
    TPXInOut::Register();
    TPXFileRec::Register();
    TPXNumericOut::Register();
    TPXRemoteLabel::Register();
    TPXStringSend::Register();
}

std::vector<std::string> PXKindsWithoutWidget()
{
    std::vector<std::string> missing;
    for (const TPXKind& kind : PXKinds())
        if (kind.MakeModel && !HasPXWidgetKind(kind.ClassTag))
            missing.emplace_back(kind.ClassTag);
    return missing;
}
