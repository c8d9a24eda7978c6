#include "uRecordFile.h"

#include "models/uPXModel.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files that record files hold open, by device and inode.
struct TOpenFiles
{
    std::mutex Lock;
    std::set<std::pair<unsigned long long, unsigned long long>> Held;
};

TOpenFiles& OpenFiles()
{
    static TOpenFiles files;
    return files;
}

bool Claim(unsigned long long device, unsigned long long inode)
{
    TOpenFiles& files = OpenFiles();
    std::lock_guard<std::mutex> guard(files.Lock);
    return files.Held.emplace(device, inode).second;
}

void Release(unsigned long long device, unsigned long long inode)
{
    TOpenFiles& files = OpenFiles();
    std::lock_guard<std::mutex> guard(files.Lock);
    files.Held.erase({device, inode});
}

} // namespace

TRecordFile::~TRecordFile()
{
    Close();
}

bool TRecordFile::Open(const QString& path, TMode mode)
{
    Close();
    FPath = path;
    FFailure = TFailure::None;
    FErrno = 0;
    const QByteArray native = path.toLocal8Bit();
    if (native.isEmpty()) {
        Fail(TFailure::Open, ENOENT);
        return false;
    }
    // O_NONBLOCK: a FIFO without a reader fails with ENXIO instead of
    // waiting for one. No O_TRUNC here: the file is emptied only once it is
    // known to be a regular file that nobody else records into.
    int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (mode == TMode::Append)
        flags |= O_APPEND;
    int fd;
    do
        fd = ::open(native.constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(TFailure::Open, errno);
        return false;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(TFailure::Open, error);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(TFailure::NotRegular, 0);
        return false;
    }
    const auto device = static_cast<unsigned long long>(st.st_dev);
    const auto inode = static_cast<unsigned long long>(st.st_ino);
    if (!Claim(device, inode)) {
        ::close(fd);
        Fail(TFailure::InUse, 0);
        return false;
    }
    Fd = fd;
    Device = device;
    Inode = inode;
    // From here on writes may block like any write to a disk file.
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0 ||
        (mode == TMode::Truncate && ::ftruncate(fd, 0) != 0)) {
        Fail(TFailure::Open, errno);
        return false;
    }
    return true;
}

bool TRecordFile::Write(std::string_view bytes)
{
    if (Fd < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(Fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that makes no progress (a full disk answers with a
            // short write first, then ENOSPC) is a failure, not a retry.
            Fail(TFailure::Write, n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void TRecordFile::Close()
{
    if (Fd < 0)
        return;
    ::close(Fd);
    Fd = -1;
    Release(Device, Inode);
}

void TRecordFile::Fail(TFailure failure, int error)
{
    Close();
    FFailure = failure;
    FErrno = error;
}

QString TRecordFile::ErrorText() const
{
    QString reason;
    switch (FFailure) {
    case TFailure::None:
        return {};
    case TFailure::NotRegular:
        reason =
            PXModelText("upxfilerec.srecnotfile", "keine gewöhnliche Datei", "not a regular file");
        break;
    case TFailure::InUse:
        reason = PXModelText("upxfilerec.srecinuse",
                             "wird schon von einem Rekorder oder der Konsole geschrieben",
                             "already written by a recorder or the console");
        break;
    case TFailure::Open:
    case TFailure::Write:
        reason = QString::fromLocal8Bit(std::strerror(FErrno));
        break;
    }
    return FPath + QStringLiteral(": ") + reason;
}
