#pragma once

// The bytes that carry one copied instrument through the clipboard: its kind
// and its generic control properties (position, size, fonts and control
// colour), written with the kind's own file-set entries so that reading them
// back goes through the same setters as a project file. The kind's other
// settings (formula, name, kind values) do not travel.
//
// The bytes come from outside the program (any clipboard owner may offer the
// format): reading accepts any input and answers with nothing rather than
// guess. User-interface thread.

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

class TPXModel;
class TProjectModel;

class TElementStream
{
public:
    // Longer contents are not ours: nothing is read from them.
    static constexpr qsizetype MaxBytes = 64 * 1024;
    // Shorter contents hold nothing.
    static constexpr qsizetype MinBytes = 4;

    // The instrument's kind and generic control properties; empty for an
    // instrument without a kind set in `project`.
    static QByteArray Write(const TProjectModel& project, TPXModel& e);

    // A temporary instrument of the stored kind: the kind's defaults with the
    // stored properties applied. It belongs to no sheet. Null when the bytes
    // do not hold an instrument of a kind the project knows.
    static std::unique_ptr<TPXModel> Read(const TProjectModel& project, QByteArrayView bytes);

    // The paste: a new instrument of the stored kind on the project's current
    // sheet with every file-set value of the temporary one, at 0,0; null
    // when nothing was read or there is no current sheet.
    static TPXModel* Paste(TProjectModel& project, QByteArrayView bytes);
};
