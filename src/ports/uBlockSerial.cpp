/*
 * Drives one serial tty with blocking calls built from non-blocking descriptors and poll, plus
 * static helpers that list serial devices and their stable by-id links. Open resolves COMn names,
 * then opens and locks the device; Config sets raw line settings through termios2; RecvByte serves
 * bytes from a buffer that Refill fills after poll reports data; Write loops until everything is
 * written. Reads and writes hold FdLock shared, Open and Close exclusively, and Close first
 * signals WakeFd so a waiting poll returns and gives up its shared hold. A hang-up is remembered
 * in HungUp until the next Close or Open.
 */
#include "uBlockSerial.h"

// The kernel's termios2 lets one call set any baud rate; it clashes with the C
// library's <termios.h>, so this file uses the kernel header alone.
#include <asm/termbits.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace {

// The size of Buffer, and so the most bytes one Refill read takes from the driver.
constexpr size_t ReadChunk = 4096;

struct TSpeedCode
{
    int Rate;
    unsigned Code;
};

// The rates with a classic speed code. Drivers that predate arbitrary rates
// still understand these, so they are set the classic way.
constexpr TSpeedCode StandardSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// errno values meaning the device itself is gone, as opposed to a passing or argument error.
bool IsHangupErrno(int e)
{
    return e == EIO || e == ENXIO || e == ENODEV || e == EPIPE;
}

// Milliseconds left until the deadline, clamped at 0 once it has passed, for use as a poll
// time-out.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return std::max<int>(0, static_cast<int>(left.count()));
}

// ttyS2 < ttyS10: digit runs compare by value.
bool NaturalLess(const std::string& a, const std::string& b)
{
    // Walks both strings together: digit runs present in both compare by numeric value after
    // dropping leading zeros, everything else byte by byte.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            std::string_view da(a.data() + i, ei - i), db(b.data() + j, ej - j);
            // Keeps at least one digit, so "000" becomes "0".
            while (da.size() > 1 && da.front() == '0')
                da.remove_prefix(1);
            while (db.size() > 1 && db.front() == '0')
                db.remove_prefix(1);
            // With the zeros gone a longer run is a larger number: "10" beats "2" by length, while
            // "07" ties with "7" and the walk moves on.
            if (da.size() != db.size())
                return da.size() < db.size();
            if (da != db)
                return da < db;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // Equal up to the end of one string: the one with less left sorts first, so "ttyS" precedes
    // "ttyS1".
    return a.size() - i < b.size() - j;
}

} // namespace

// Buffer gets its full size once and reads go straight into it. Either eventfd is -1 if creation
// failed, which later code checks or poll skips.
TBlockSerial::TBlockSerial() : Buffer(ReadChunk)
{
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ReaderWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TBlockSerial::~TBlockSerial()
{
    // Close runs before the eventfds are closed, since it writes to WakeFd.
    Close();
    if (WakeFd >= 0)
        ::close(WakeFd);
    if (ReaderWakeFd >= 0)
        ::close(ReaderWakeFd);
}

// Maps COMn, case-insensitive, to /dev/ttyS(n-1): COM5 gives /dev/ttyS4. Anything else, including
// COM0 or non-digits after COM, comes back unchanged.
std::string TBlockSerial::DeviceName(std::string_view portName)
{
    // Longer digit runs cannot name a real port and would overflow.
    if (portName.size() < 4 || portName.size() > 9)
        return std::string(portName);
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "COM"[i])
            return std::string(portName);
    // At most six digits reach this loop, so number stays below 1000000.
    int number = 0;
    for (const char c : portName.substr(3)) {
        if (c < '0' || c > '9')
            return std::string(portName);
        number = number * 10 + (c - '0');
    }
    // COM0 and COM000 have no ttyS to map to.
    if (number < 1)
        return std::string(portName);
    return "/dev/ttyS" + std::to_string(number - 1);
}

// Records the code and answers false, so failing paths can return Fail(...) directly.
bool TBlockSerial::Fail(int code)
{
    SetError(code);
    return false;
}

bool TBlockSerial::Open(std::string_view portName)
{
    // Closing first means reopening an open port releases the old descriptor and its flock.
    Close();
    DevicePath = DeviceName(portName);
    // Exclusive hold: no read or write can use Fd while it changes.
    std::unique_lock lock(FdLock);
    // O_NONBLOCK makes reads and writes answer EAGAIN so they wait in poll, where Close can
    // interrupt them; O_NOCTTY keeps the line from becoming the controlling terminal.
    const int fd = ::open(DevicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    if (!::isatty(fd)) {
        ::close(fd);
        return Fail(ENOTTY);
    }
    // Two programs reading one line would each get half of the bytes.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Fail(EBUSY);
    }
    Fd = fd;
    // Bytes left from a previous connection are dropped.
    BufferPos = BufferLen = 0;
    // A wake-up meant for the previous connection's reader.
    if (ReaderWakeFd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(ReaderWakeFd, &count, sizeof count);
    }
    // HungUp is cleared before Opened is published with release order, so a thread that sees the
    // port open also sees no stale hang-up.
    HungUp.store(false, std::memory_order_release);
    Opened.store(true, std::memory_order_release);
    SetError(ErrOk);
    return true;
}

bool TBlockSerial::Config(int baudRate, int dataBits, char parity, int stopBits, bool softFlow,
                          bool hardFlow)
{
    if (!IsOpen())
        return Fail(ErrNotOpen);
    // Indexed by dataBits - 5, so 8 data bits pick CS8.
    static constexpr unsigned SizeCodes[] = {CS5, CS6, CS7, CS8};
    if (baudRate <= 0 || dataBits < 5 || dataBits > 8 || stopBits < 0 || stopBits > 2)
        return Fail(EINVAL);
    unsigned parityFlags = 0;
    // Case-insensitive. Mark and space add CMSPAR, which turns PARODD into a fixed 1 or 0 parity
    // bit instead of odd or even.
    switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'N':
        break;
    case 'E':
        parityFlags = PARENB;
        break;
    case 'O':
        parityFlags = PARENB | PARODD;
        break;
    case 'M':
        parityFlags = PARENB | CMSPAR | PARODD;
        break;
    case 'S':
        parityFlags = PARENB | CMSPAR;
        break;
    default:
        return Fail(EINVAL);
    }

    // Shared hold: settings may change while a reader waits, but not during Open or Close.
    std::shared_lock lock(FdLock);
    if (Fd < 0)
        return Fail(ErrNotOpen);
    struct termios2 t = {};
    if (::ioctl(Fd, TCGETS2, &t) != 0)
        return Fail(errno);
    // Clears every input translation and check, then restores software flow control only when
    // softFlow asks for it.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                   IXANY | INPCK | IUCLC | IMAXBEL);
    if (softFlow)
        t.c_iflag |= IXON | IXOFF;
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    // All size, parity, stop, flow and speed bits are cleared first, so nothing from the previous
    // settings survives.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    t.c_cflag |= CREAD | CLOCAL | SizeCodes[dataBits - 5] | parityFlags;
    // Any code other than OneStopBit, 1 as well as 2, sets CSTOPB.
    if (stopBits != OneStopBit)
        t.c_cflag |= CSTOPB;
    if (hardFlow)
        t.c_cflag |= CRTSCTS;
    // A rate in the table, such as 115200, gets its classic code; any other, such as 250000, gets
    // BOTHER with the number itself in c_ispeed and c_ospeed.
    const auto standard = std::find_if(std::begin(StandardSpeeds), std::end(StandardSpeeds),
                                       [&](const TSpeedCode& s) { return s.Rate == baudRate; });
    // CIBAUD stays zero: input speed follows the output speed.
    t.c_cflag |= standard != std::end(StandardSpeeds) ? standard->Code : BOTHER;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(baudRate);
    // VMIN 0 would make an empty non-blocking read answer 0, the same as a
    // hang-up; with VMIN 1 it answers EAGAIN.
    t.c_cc[VMIN] = 1;
    // No inter-byte timer; all waiting is done by poll in Refill.
    t.c_cc[VTIME] = 0;
    if (::ioctl(Fd, TCSETS2, &t) != 0)
        return Fail(errno);
    SetError(ErrOk);
    return true;
}

// Caller holds FdLock shared. Answers true with new bytes in the buffer.
bool TBlockSerial::Refill(int timeoutMs)
{
    // The deadline is fixed once, so EINTR retries and spurious wake-ups use only what is left of
    // timeoutMs rather than starting it again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (int wait = timeoutMs;; wait = RemainingMs(deadline)) {
        // Both eventfds exist unless the system ran out of descriptors; a
        // missing one polls as nothing (a negative fd is skipped).
        pollfd fds[3] = {{Fd, POLLIN, 0}, {WakeFd, POLLIN, 0}, {ReaderWakeFd, POLLIN, 0}};
        // Fd and both eventfds are polled together, so Close and WakeReader end a wait at once.
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (ready == 0)
            return Fail(ErrTimeout);
        // Close's signal, or a Close that already cleared Opened, is checked before the reader
        // wake-up and before any data.
        if (fds[1].revents != 0 || !IsOpen())
            return Fail(ErrNotOpen);
        if (fds[2].revents != 0) {
            // Emptied here, so the wake-up ends this one wait and the next
            // read waits again instead of spinning.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t r = ::read(ReaderWakeFd, &count, sizeof count);
            return Fail(ErrWoken);
        }
        if (fds[0].revents & POLLNVAL)
            return Fail(EBADF);
        // One read takes as much as the driver holds, up to ReadChunk, so most RecvByte calls need
        // no system call.
        const ssize_t n = ::read(Fd, Buffer.data(), Buffer.size());
        if (n > 0) {
            BufferPos = 0;
            BufferLen = static_cast<size_t>(n);
            return true;
        }
        const int e = n < 0 ? errno : 0;
        if (n < 0 && e == EINTR)
            continue;
        // With VMIN 1 an empty read normally answers EAGAIN; 0 is treated as idle as well.
        const bool idle = n == 0 || e == EAGAIN || e == EWOULDBLOCK;
        // A hung-up tty polls readable with POLLHUP and then reads nothing;
        // an empty read without POLLHUP was only a spurious wake-up.
        if (IsHangupErrno(e) || (idle && (fds[0].revents & (POLLHUP | POLLERR)))) {
            HungUp.store(true, std::memory_order_release);
            return Fail(ErrIO);
        }
        // Any other read error ends the wait with that errno.
        if (!idle)
            return Fail(e);
        // Idle with time left: poll again for the rest of it.
        if (RemainingMs(deadline) == 0)
            return Fail(ErrTimeout);
    }
}

bool TBlockSerial::RecvByte(uint8_t& byte, int timeoutMs)
{
    if (!IsOpen())
        return Fail(ErrNotOpen);
    // Bytes already buffered are served before anything else, so data read before a hang-up or
    // wake-up still comes out first.
    if (BufferPos >= BufferLen) {
        // Once a hang-up was seen, an empty buffer fails with ErrIO at once instead of polling the
        // dead device.
        if (HungUp.load(std::memory_order_acquire))
            return Fail(ErrIO);
        // Shared hold for the whole refill; Close's exclusive lock waits until this returns.
        std::shared_lock lock(FdLock);
        if (Fd < 0)
            return Fail(ErrNotOpen);
        if (!Refill(timeoutMs))
            return false;
    }
    byte = Buffer[BufferPos++];
    // Error is rewritten only when it is not already ErrOk, sparing an atomic store for each byte.
    if (Error.load(std::memory_order_relaxed) != ErrOk)
        SetError(ErrOk);
    return true;
}

bool TBlockSerial::Write(std::string_view data, int timeoutMs)
{
    if (!IsOpen())
        return Fail(ErrNotOpen);
    if (HungUp.load(std::memory_order_acquire))
        return Fail(ErrIO);
    std::shared_lock lock(FdLock);
    if (Fd < 0)
        return Fail(ErrNotOpen);
    // The driver may take only part of the data; the loop continues from the unwritten rest.
    while (!data.empty()) {
        const ssize_t n = ::write(Fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        // A zero-byte write is treated like EAGAIN and waits in poll.
        const int e = n < 0 ? errno : EAGAIN;
        if (e == EINTR)
            continue;
        if (IsHangupErrno(e)) {
            HungUp.store(true, std::memory_order_release);
            return Fail(ErrIO);
        }
        if (e != EAGAIN && e != EWOULDBLOCK)
            return Fail(e);
        // The driver's queue is full: wait for room, or for Close.
        pollfd fds[2] = {{Fd, POLLOUT, 0}, {WakeFd, POLLIN, 0}};
        // Each wait gets the full timeoutMs, so the limit counts from the last progress, not from
        // the start of Write. Without WakeFd only the device is polled.
        const int ready = ::poll(fds, WakeFd >= 0 ? 2 : 1, timeoutMs);
        // EINTR falls through with ready < 0, skips the checks below and retries the write.
        if (ready < 0 && errno != EINTR)
            return Fail(errno);
        if (ready == 0)
            return Fail(ErrTimeout);
        if (ready > 0 && (fds[1].revents != 0 || !IsOpen()))
            return Fail(ErrNotOpen);
        // Hang-up or error without room to write means the device is gone; with POLLOUT set as
        // well, the next write reports what happened.
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLOUT)) {
            HungUp.store(true, std::memory_order_release);
            return Fail(ErrIO);
        }
    }
    SetError(ErrOk);
    return true;
}

void TBlockSerial::WakeReader()
{
    // The eventfd counter adds up, but the reader empties it with one read, so several calls
    // before a wait end only one wait.
    if (ReaderWakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(ReaderWakeFd, &one, sizeof one);
    }
}

void TBlockSerial::Close()
{
    // exchange lets only the first of concurrent or repeated calls go on.
    if (!Opened.exchange(false, std::memory_order_acq_rel))
        return;
    if (WakeFd >= 0) {
        const uint64_t one = 1;
        // Wakes a read or write blocked in poll so it releases its shared hold; otherwise the
        // exclusive lock below would wait out their time-outs.
        [[maybe_unused]] const ssize_t w = ::write(WakeFd, &one, sizeof one);
    }
    std::unique_lock lock(FdLock);
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
    // Drained once no reader or writer holds the lock, so the next Open starts without a pending
    // close signal.
    if (WakeFd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(WakeFd, &count, sizeof count);
    }
    // The buffer belongs to the reader, which may still be leaving; Open
    // empties it.
    HungUp.store(false, std::memory_order_release);
    // Not ErrOk: a reader that Close released must not take its failed
    // read for a success.
    SetError(ErrNotOpen);
}

std::vector<std::string> TBlockSerial::GetSerialPortNames(const std::string& sysRoot,
                                                          const std::string& devRoot)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // Errors end the walk quietly; a missing sysRoot gives an empty list.
    for (fs::directory_iterator it(sysRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        const std::string name = entry.filename().string();
        std::error_code e2;
        // Virtual consoles and pseudo-terminals have no hardware behind them.
        if (!fs::exists(entry / "device", e2))
            continue;
        // Serial-core ports exist for every possible UART slot; type 0 says
        // that nothing answered at that address.
        std::ifstream typeFile(entry / "type");
        // type stays -1 when the file is absent or unreadable, and the entry is kept.
        int type = -1;
        if (typeFile && (typeFile >> type) && type == 0)
            continue;
        // Only names that also exist under devRoot are listed.
        if (!fs::exists(fs::path(devRoot) / name, e2))
            continue;
        names.push_back(name);
    }
    // Sorted as bare names, before devRoot is prefixed.
    std::sort(names.begin(), names.end(), NaturalLess);
    for (std::string& n : names)
        n = devRoot + "/" + n;
    return names;
}

std::vector<TBlockSerial::TByIdName> TBlockSerial::GetByIdNames(const std::string& byIdRoot)
{
    namespace fs = std::filesystem;
    std::vector<TByIdName> names;
    std::error_code ec;
    for (fs::directory_iterator it(byIdRoot, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (!it->is_symlink(e2))
            continue;
        // A link whose adapter is unplugged points nowhere.
        const fs::path target = fs::canonical(it->path(), e2);
        if (e2)
            continue;
        names.push_back({it->path().string(), target.string()});
    }
    std::sort(names.begin(), names.end(),
              [](const TByIdName& a, const TByIdName& b) { return NaturalLess(a.Link, b.Link); });
    return names;
}

std::string TBlockSerial::ByIdNameOf(const std::string& device, const std::string& byIdRoot)
{
    std::error_code ec;
    // Resolving first lets an alias or link of the device match too; with several links to one
    // device, the first in sorted order is returned.
    const std::filesystem::path target = std::filesystem::canonical(device, ec);
    if (ec)
        return {};
    for (const TByIdName& name : GetByIdNames(byIdRoot))
        if (name.Target == target.string())
            return name.Link;
    return {};
}

std::vector<std::string> TBlockSerial::GetDeviceLines(const std::string& sysRoot,
                                                      const std::string& devRoot,
                                                      const std::string& byIdRoot)
{
    std::vector<std::string> lines = GetSerialPortNames(sysRoot, devRoot);
    std::vector<TByIdName> links = GetByIdNames(byIdRoot);
    // Marks the links already attached to a device line.
    std::vector<bool> placed(links.size(), false);
    for (std::string& line : lines) {
        std::error_code ec;
        const std::string device = std::filesystem::canonical(line, ec).string();
        if (ec)
            continue;
        // Every link to the same device is appended, each after three spaces, as in "/dev/ttyS0
        // " followed by the link.
        for (size_t i = 0; i < links.size(); ++i)
            if (links[i].Target == device) {
                line += "   " + links[i].Link;
                placed[i] = true;
            }
    }
    // Links whose target is not a listed device get a line of their own, in sorted order.
    for (size_t i = 0; i < links.size(); ++i)
        if (!placed[i])
            lines.push_back(links[i].Link);
    return lines;
}
