#pragma once

// Copy and paste of instruments through the system clipboard. A copied
// instrument travels under the private format "CF_PXELEMENT" (the bytes of
// TElementStream), so it survives switching sheets and lasts as long as the
// clipboard holds it. User-interface thread.

class TPXModel;
class TProjectModel;

class TCopyPaste
{
public:
    static constexpr const char* Format = "CF_PXELEMENT";

    // The clipboard then holds the instrument under our format and nothing
    // else; an instrument of no known kind leaves the clipboard as it was.
    static void Copy(const TProjectModel& project, TPXModel& e);
    // A new instrument on the project's current sheet at 0,0 with the kind,
    // size, fonts and colour of the copied one; null when the clipboard holds
    // nothing of ours that reads.
    static TPXModel* Paste(TProjectModel& project);
};
