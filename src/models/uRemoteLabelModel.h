#pragma once

// The remote label's model: the last text received on its one channel (its
// formula is exactly one channel reference such as #5), shown at the next
// periodic refresh. Number frames on the channel never reach a text input,
// so they change nothing. "leer" stands before the first text and after the
// values are cleared, the same in every language. The text is not stored in
// the project.

#include "models/uPXModel.h"

#include <QString>

#include <cstdint>

class TRemoteLabelModel : public TPXModel
{
public:
    static constexpr int32_t DefaultWidth = 200;
    static constexpr int32_t DefaultHeight = 50;
    static constexpr int32_t DefaultFontSize = 12;
    // Shown before any text arrived and after "Werte löschen".
    static constexpr char EmptyText[] = "leer";

    TRemoteLabelModel();

    // Takes the last received text as the shown one (user-interface thread).
    void Refresh() override;
    // Back to "leer", through the same text lock as the receive thread.
    void Reset() override;

    // The text as the label shows it, received bytes read as UTF-8; shown as
    // it arrived, without trimming.
    QString ShownText() const { return FShown; }

    TFontSpec Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    // "PXREMOTELABEL".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

private:
    QString FShown;
    TFontSpec FFont;
};
