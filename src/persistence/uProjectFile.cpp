#include "uProjectFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TProjectReadFailure ReadProjectBytes(const QString& fileName, QByteArray& bytes, qint64 limit)
{
    bytes.clear();
    if (fileName.isEmpty())
        return TProjectReadFailure::Missing;
    // Opened without blocking, then checked by what was opened, not by the
    // name: opening a pipe would wait for a writer, and the name may change
    // what it points to between a check and the open.
    const QByteArray path = QFile::encodeName(fileName);
    int fd;
    do
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EISDIR ? TProjectReadFailure::NotRegular : TProjectReadFailure::Missing;
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return TProjectReadFailure::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return TProjectReadFailure::NotRegular;
    }
    if (info.st_size > limit) {
        ::close(fd);
        return TProjectReadFailure::TooLarge;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return TProjectReadFailure::Unreadable;
    }
    // One byte beyond the bound tells a file that grew since fstat.
    bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return TProjectReadFailure::Unreadable;
    }
    if (bytes.size() > limit) {
        bytes.clear();
        return TProjectReadFailure::TooLarge;
    }
    // The read reserved room for the whole bound; keep only what the file
    // holds (a headless run keeps these bytes for as long as it runs).
    bytes.squeeze();
    return TProjectReadFailure::None;
}

const char* ProjectReadFailureText(TProjectReadFailure failure)
{
    switch (failure) {
    case TProjectReadFailure::None:
        return "";
    case TProjectReadFailure::Missing:
        return "the file does not exist or may not be opened";
    case TProjectReadFailure::NotRegular:
        return "not a regular file";
    case TProjectReadFailure::TooLarge:
        return "the file is larger than 64 MB";
    case TProjectReadFailure::Unreadable:
        return "the file cannot be read";
    }
    return "";
}
