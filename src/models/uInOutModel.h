#pragma once

// The in/out channel's model: computes its input formula whenever a value
// arrives and forwards the result at once as a frame on its output channel,
// a number as "F", and the text of a lone input channel as "S". The ports'
// output filters decide where the frame goes; the channel table does not
// decode it here. On a sheet it is a small box with the name and the two
// formulas, hidden in the run view unless the user switches that off.
//
// Threads: SetValue and SetText run on the decoding thread under the channel
// table's lock and forward from there (the lock is recursive, so the send
// takes it again on the same thread). Everything else runs on the
// user-interface thread.

#include "models/uPXModel.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>

class TInOutModel : public TPXModel
{
public:
    static constexpr int32_t DefaultWidth = 120;
    static constexpr int32_t HeightWithName = 60;
    static constexpr int32_t HeightWithoutName = 40;
    static constexpr int32_t DefaultFrameWidth = 4;
    static constexpr TColor BoxColor = 0x00C0C0C0; // RGB 192, 192, 192

    TInOutModel();

    void SetValue(double x) override;
    void SetText(const std::string& s) override;
    // "Werte löschen" leaves an in/out alone: it shows no value.
    void Reset() override {}
    // A session starts with no refused frames; at its end the box shows them.
    void Connected() override;
    void Disconnected() override;

    // The output channel's formula.
    TAttachedPXModel& Output() const { return FOutput; }
    QString OutSource() const { return FOutput.Source(); }
    void SetOutSource(const QString& source);

    // On: the name line shows and the box is 60 pixels high; off: the
    // formula lines move up and the box is 40 pixels high.
    bool ShowName() const { return FShowName; }
    void SetShowName(bool show);
    bool HideInRunView() const { return HideInRun; }
    void SetHideInRunView(bool hide) { HideInRun = hide; }

    // The three lines of the box: the name (a blank while hidden), the input
    // and the output formula.
    QString NameText() const;
    QString InText() const { return Source(); }
    QString OutText() const { return OutSource(); }

    // Results that had a valid output channel and still went nowhere this
    // session: numbers with no decimal form (endless, not a number) and
    // frames longer than the protocol carries. Any thread.
    uint64_t RefusedFrames() const { return FRefused.load(std::memory_order_relaxed); }

    // "PXINOUT".
    static void DescribeSet(TFLSetOf<TPXModel>& set);

protected:
    // Grey while both formulas are empty; fine when the input is valid and
    // the output valid or empty; otherwise faulty.
    TColor StateColor() const override;

private:
    void Forward(TSendResult result);

    TAttachedPXModel& FOutput;
    bool FShowName = true;
    std::atomic<uint64_t> FRefused{0};
};
