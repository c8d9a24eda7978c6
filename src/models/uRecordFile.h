#pragma once

// A file that the program records into: a recorder's values, the console's
// log. Both open the same way and share one rule:
//
// - The open never blocks. A FIFO without a reader, a device, a folder: the
//   open either fails at once or finds something that is not a regular
//   file, and that is refused too (a FIFO with a reader would stall every
//   write, a device is no place for a record).
// - Two record files never write into the same file: the second to open a
//   file that another one holds open (however the path names it: relative,
//   through a link, a second hard link) is refused and the first one's file
//   stays untouched, it is not even truncated.
// - Every Write hands its bytes to the system at once, so a crash of the
//   program loses nothing that was written; a failed or short write closes
//   the file and says why.
//
// User-interface thread (the registry of open files is locked all the same).

#include <QString>

#include <string_view>

class TRecordFile
{
public:
    enum class TMode
    {
        Truncate, // create, or empty an existing file
        Append    // create, or write after what the file holds
    };

    enum class TFailure
    {
        None,
        Open,       // the system refused to open it (see ErrorNumber)
        NotRegular, // a folder, FIFO, device or socket
        InUse,      // another record file has it open
        Write       // a write failed (see ErrorNumber)
    };

    TRecordFile() = default;
    ~TRecordFile();
    TRecordFile(const TRecordFile&) = delete;
    TRecordFile& operator=(const TRecordFile&) = delete;

    // Closes a file that is open, then opens `path`. False on failure, with
    // the reason in Failure() and ErrorText().
    bool Open(const QString& path, TMode mode);
    // All of `bytes`, or false: the file is closed and the reason kept.
    bool Write(std::string_view bytes);
    void Close();

    bool IsOpen() const { return Fd >= 0; }
    QString Path() const { return FPath; }
    TFailure Failure() const { return FFailure; }
    int ErrorNumber() const { return FErrno; }
    // Why the last Open or Write failed, in the user-interface language,
    // beginning with the path; empty after a success.
    QString ErrorText() const;

private:
    void Fail(TFailure failure, int error);

    int Fd = -1;
    QString FPath;
    TFailure FFailure = TFailure::None;
    int FErrno = 0;
    // The file's identity while it is held in the registry.
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
};
