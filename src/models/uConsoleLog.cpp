/*
 * Buffers console bytes in Pending and hands them to TRecordFile in one write per Flush. Any
 * failed open or write goes through Failed, which records the error, closes the file and drops
 * what was pending. Later Write calls are then ignored until the next Open.
 */
#include "uConsoleLog.h"

bool TConsoleLog::Open(const QString& path, const QDateTime& now)
{
    if (IsOpen())
        return true;
    FError.clear();
    if (!File.Open(path,
                   WrittenBefore ? TRecordFile::TMode::Append : TRecordFile::TMode::Truncate)) {
        Failed(File.ErrorText());
        return false;
    }
    const QString header = QStringLiteral("--- ") + now.toString(QStringLiteral("d-M-yy")) +
                           QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm.ss")) +
                           QStringLiteral(" ---\n");
    if (WrittenBefore)
        Write("\n");
    Write(header.toStdString());
    if (!Flush())
        return false;
    // Set only after the header reached the file, so after a failed first open the next Open still
    // truncates.
    WrittenBefore = true;
    return true;
}

void TConsoleLog::Write(std::string_view bytes)
{
    if (!IsOpen())
        return;
    Pending.append(bytes);
    Dirty = true;
}

bool TConsoleLog::Flush()
{
    if (!IsOpen() || !Dirty)
        return true;
    // Cleared before the write, so a later Flush does not repeat a failed write.
    Dirty = false;
    const bool written = File.Write(Pending);
    Pending.clear();
    if (!written)
        Failed(File.ErrorText());
    return written;
}

void TConsoleLog::Close()
{
    if (!IsOpen())
        return;
    Flush();
    File.Close();
    Pending.clear();
    Dirty = false;
}

void TConsoleLog::Failed(const QString& error)
{
    // The rest of this recording is not written; the next connect tries again.
    FError = error;
    File.Close();
    Pending.clear();
    Dirty = false;
}

void TConsoleLog::Split(std::string_view text, const std::function<void(std::string_view)>& piece,
                        const std::function<void()>& lineBreak)
{
    if (text.empty() || (text[0] != 'S' && text[0] != 'F' && text[0] != 's' && text[0] != 'f'))
        return;
    // Index 0 is the type letter, which is never shown. An escape or line end at the very end
    // yields no empty trailing piece: "Sa" followed by a backslash-n escape gives piece "a", then
    // one lineBreak and nothing more.
    size_t pos = 1;
    while (pos < text.size()) {
        // The escape is looked for first, so a raw line end before a later
        // "\n" stays part of the text.
        const size_t escape = text.find("\\n", pos);
        if (escape != std::string_view::npos) {
            piece(text.substr(pos, escape - pos));
            lineBreak();
            pos = escape + 2;
            continue;
        }
        const size_t raw = text.find_first_of("\r\n", pos);
        if (raw != std::string_view::npos) {
            piece(text.substr(pos, raw - pos));
            lineBreak();
            pos = raw + 1;
            continue;
        }
        piece(text.substr(pos));
        break;
    }
}
