#pragma once

// Reading the bytes of a project file. Only a regular file is read, and only
// up to a bound: a name that leads to a pipe, a device or a directory, or a
// file far larger than any project, is refused with its reason instead of
// blocking, spinning or exhausting memory.

#include <QByteArray>
#include <QString>

enum class TProjectReadFailure
{
    None,
    Missing,    // no such file, or no right to open it
    NotRegular, // a directory, a pipe, a device …
    TooLarge,   // beyond MaxProjectFileBytes
    Unreadable, // opened, but reading failed
};

// Far beyond any project the program writes (a thousand instruments take
// well under a megabyte).
inline constexpr qint64 MaxProjectFileBytes = 64 * 1024 * 1024;

TProjectReadFailure ReadProjectBytes(const QString& fileName, QByteArray& bytes,
                                     qint64 limit = MaxProjectFileBytes);

// The reason in English, for the headless tool and for logs.
const char* ProjectReadFailureText(TProjectReadFailure failure);
