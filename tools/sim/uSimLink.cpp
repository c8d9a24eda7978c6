/*
 * Implements the three TSimLink variants that MakeSimLink chooses from config.Link. Open is called
 * once and fills either a one-line description or an error; after that the caller calls Send and
 * Receive repeatedly. The UDP and serial links keep a reference to the config, so the config must
 * outlive them. The pty link owns its master descriptor and an optional symbolic link, and its
 * destructor releases both. The serial link remembers an I/O error so that Lost can report it.
 */
#include "uSimLink.h"

#include "ports/uBlockSerial.h"
#include "ports/uUDPBlockSocket.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The socket's own error codes get fixed words, and any other code goes to strerror as an errno
// value. Serial errors pass through the same mapping.
std::string ErrorText(int code)
{
    switch (code) {
    case TUDPBlockSocket::ErrHostNotFound:
        return "host not found";
    case TUDPBlockSocket::ErrTimeout:
        return "time-out";
    case TUDPBlockSocket::ErrNotOpen:
        return "not open";
    default:
        return std::strerror(code);
    }
}

class TUdpLink : public TSimLink
{
public:
    explicit TUdpLink(const TSimConfig& config) : Config(config) {}

    bool Open(std::string& description, std::string& error) override
    {
        if (!Socket.Bind(Config.LocalIp, Config.LocalPort)) {
            error = "cannot listen on " + Config.LocalIp + ":" + Config.LocalPort + ": " +
                    ErrorText(Socket.LastError());
            return false;
        }
        if (!Socket.SetDestination(Config.RemoteIp, Config.RemotePort)) {
            error = "cannot send to " + Config.RemoteIp + ":" + Config.RemotePort + ": " +
                    ErrorText(Socket.LastError());
            return false;
        }
        // The description shows Socket.LocalPort() as read after binding, not the configured port
        // string.
        description = "udp " + Config.LocalIp + ":" + std::to_string(Socket.LocalPort()) + " -> " +
                      Config.RemoteIp + ":" + Config.RemotePort;
        return true;
    }
    bool Send(std::string_view data) override { return Socket.SendString(data); }
    // Only the first RecvPacket waits up to waitMs; the later ones wait 0 and so only take
    // datagrams already queued, at most 1000 per call. Datagram is reused for every packet, so a
    // view passed to onData is valid only during that call.
    void Receive(int waitMs, const DataHandler& onData) override
    {
        // Drain what is queued, but give the sending side its turn again.
        for (int i = 0; i < 1000 && Socket.RecvPacket(Datagram, i == 0 ? waitMs : 0); ++i)
            onData(Datagram);
    }
    bool Datagrams() const override { return true; }

private:
    const TSimConfig& Config;
    TUDPBlockSocket Socket;
    std::string Datagram;
};

class TPtyLink : public TSimLink
{
public:
    // Only the link path is kept from the config.
    explicit TPtyLink(const TSimConfig& config) : LinkPath(config.PtyLink) {}
    ~TPtyLink() override
    {
        if (Master >= 0)
            ::close(Master);
        RemoveLink();
    }

    bool Open(std::string& description, std::string& error) override
    {
        int slave = -1;
        char name[PATH_MAX] = {};
        if (::openpty(&Master, &slave, name, nullptr, nullptr) != 0) {
            error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        Name = name;
        // Raw mode on the slave side stops the terminal layer from translating or echoing the
        // bytes.
        termios t = {};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
        // Only the program that opens the device holds its side; while nobody
        // does, the line hangs up and nothing is sent.
        ::close(slave);
        ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
        ::fcntl(Master, F_SETFD, FD_CLOEXEC);
        if (!LinkPath.empty()) {
            struct stat st = {};
            // An existing file that is not a symbolic link is refused; an old link is replaced. On
            // this error Master stays open until the destructor closes it.
            if (::lstat(LinkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
                error = LinkPath + " exists and is not a symbolic link";
                return false;
            }
            ::unlink(LinkPath.c_str());
            if (::symlink(Name.c_str(), LinkPath.c_str()) != 0) {
                error = "cannot create " + LinkPath + ": " + std::strerror(errno);
                return false;
            }
            // Set only after symlink succeeds, so RemoveLink never deletes a link this object did
            // not create.
            OwnLink = true;
        }
        description = "pty " + Name + (OwnLink ? " " + LinkPath : "");
        return true;
    }

    bool Send(std::string_view data) override
    {
        // A zero-timeout poll returns false at once when nobody holds the slave side (POLLHUP) or
        // it cannot take data. Master is non-blocking, so a full queue makes write fail instead of
        // blocking. A false result can follow a partial write.
        pollfd p = {Master, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0 || (p.revents & POLLHUP) || !(p.revents & POLLOUT))
            return false;
        while (!data.empty()) {
            const ssize_t n = ::write(Master, data.data(), data.size());
            if (n > 0)
                data.remove_prefix(size_t(n));
            else if (n < 0 && errno == EINTR)
                continue;
            else
                return false; // queue full: the reader is slower than this rate
        }
        return true;
    }

    void Receive(int waitMs, const DataHandler& onData) override
    {
        pollfd p = {Master, POLLIN, 0};
        const int ready = ::poll(&p, 1, waitMs);
        bool got = false;
        if (ready > 0 && (p.revents & POLLIN)) {
            char chunk[4096];
            // At most 64 reads of 4096 bytes, so one call hands over at most 256 KiB. Each chunk
            // view is valid only during onData.
            for (int i = 0; i < 64; ++i) {
                const ssize_t n = ::read(Master, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                got = true;
                onData(std::string_view(chunk, size_t(n)));
            }
        }
        // Hung up (nobody has the device open): poll would answer at once.
        if (ready > 0 && !got)
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }

private:
    // The link is removed only while it still points at this pty's name, so a link that was later
    // replaced is left alone.
    void RemoveLink()
    {
        if (!OwnLink)
            return;
        char target[PATH_MAX] = {};
        // One byte is held back, and the length n is used because readlink does not terminate the
        // string.
        const ssize_t n = ::readlink(LinkPath.c_str(), target, sizeof target - 1);
        if (n > 0 && Name == std::string(target, size_t(n)))
            ::unlink(LinkPath.c_str());
    }

    std::string LinkPath;
    std::string Name;
    int Master = -1;
    bool OwnLink = false;
};

class TSerialLink : public TSimLink
{
public:
    explicit TSerialLink(const TSimConfig& config) : Config(config) {}

    bool Open(std::string& description, std::string& error) override
    {
        // The device is set to Config.Baud with 8 data bits, no parity and one stop bit. A failure
        // in either step reports Serial.LastError().
        if (!Serial.Open(Config.Device) ||
            !Serial.Config(Config.Baud, 8, 'N', TBlockSerial::OneStopBit, false, false)) {
            error = "cannot open " + Config.Device + ": " + ErrorText(Serial.LastError());
            return false;
        }
        description = "serial " + Serial.Device() + " " + std::to_string(Config.Baud);
        return true;
    }
    bool Send(std::string_view data) override
    {
        const bool ok = Serial.Write(data);
        // IsLost stays true once an ErrIO has been seen, even if later calls succeed.
        IsLost = IsLost || Serial.LastError() == TBlockSerial::ErrIO;
        return ok;
    }
    void Receive(int waitMs, const DataHandler& onData) override
    {
        std::string chunk;
        uint8_t b = 0;
        // Only the first RecvByte waits waitMs; later bytes are taken only if already there. Up to
        // 4096 bytes are collected and handed over in one onData call.
        for (int wait = waitMs; chunk.size() < 4096 && Serial.RecvByte(b, wait); wait = 0)
            chunk += char(b);
        IsLost = IsLost || Serial.LastError() == TBlockSerial::ErrIO;
        if (!chunk.empty())
            onData(chunk);
    }
    bool Lost() const override { return IsLost; }

private:
    const TSimConfig& Config;
    TBlockSerial Serial;
    bool IsLost = false;
};

} // namespace

std::unique_ptr<TSimLink> MakeSimLink(const TSimConfig& config)
{
    switch (config.Link) {
    case TLinkKind::Pty:
        return std::make_unique<TPtyLink>(config);
    case TLinkKind::Serial:
        return std::make_unique<TSerialLink>(config);
    // Udp shares the final return, which is also the result for any value outside the cases.
    case TLinkKind::Udp:
        break;
    }
    return std::make_unique<TUdpLink>(config);
}
