#pragma once

// The console's record file: the channel 0 texts as the console shows them,
// split into lines, written to a log file. The console window records through
// it, and so does plexato-cli run, which has no window.
//
// The text of one pass of the connection loop is collected and handed to the
// system at once by Flush, so a crash loses at most one pass. The file opens
// like a recorder's (TRecordFile): without blocking, only as a regular file,
// never while a recorder writes it. The first recording replaces the file;
// later ones append after a blank line, each under a header line of its own.
//
// User-interface thread (the event loop's thread in plexato-cli).

#include "models/uRecordFile.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class TConsoleLog
{
public:
    bool IsOpen() const { return File.IsOpen(); }
    // Why the log last failed; empty when it did not.
    QString Error() const { return FError; }
    void ClearError() { FError.clear(); }
    // The next Open replaces the file (a new file name was chosen).
    void StartNewFile() { WrittenBefore = false; }

    // Opens `path` and writes the header "--- d-M-yy hh:mm.ss ---" of `now`.
    // False, with Error set and the file closed, when it cannot.
    bool Open(const QString& path, const QDateTime& now);
    // Collects bytes for the next Flush; nothing while closed.
    void Write(std::string_view bytes);
    // Hands what was collected to the system. False when the write failed:
    // the file is closed then and Error says why; what was handed over
    // before stays in the file.
    bool Flush();
    // Flushes and closes.
    void Close();

    // A channel 0 text from its type letter on, as the console shows it:
    // `piece` for every run of text, `lineBreak` for each "\n" escape and raw
    // line end. Texts that are not of type S or F (either case) show nothing.
    static void Split(std::string_view text, const std::function<void(std::string_view)>& piece,
                      const std::function<void()>& lineBreak);

private:
    void Failed(const QString& error);

    TRecordFile File;
    // Written in this pass, not yet handed over.
    std::string Pending;
    bool WrittenBefore = false;
    bool Dirty = false;
    QString FError;
};
