/*
 * Implements TUDPBlockSocket on POSIX datagram sockets. Bind and SetDestination turn address and
 * port text into socket addresses through Resolve. RecvPacket polls the socket and two eventfds,
 * takes up to RecvBatch queued datagrams with one recvmmsg and hands them out one per call.
 * SendString sends to the stored destination. FdLock is held exclusively by Bind and Close and
 * shared by receive, send and LocalPort, so Close signals WakeFd before taking the lock, which
 * makes a receive blocked in poll give up its shared hold.
 */
#include "uUDPBlockSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// A large receive queue rides out bursts while the receive thread is busy
// decoding; the kernel caps the request at its configured maximum.
constexpr int ReceiveQueueBytes = 4 * 1024 * 1024;

// Strips spaces and tabs only, at both ends: " 15005\t" becomes "15005".
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Decimal 0..65535, nothing else.
bool ParsePort(std::string_view text, uint16_t& port)
{
    text = Trimmed(text);
    // The five-character limit keeps the accumulated value below 100000, so it cannot overflow;
    // "65536" passes this test and fails the range check below.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// Any family other than AF_INET6, including 0 before a socket exists, yields a plain sockaddr_in.
void FillV4(sockaddr_storage& addr, socklen_t& len, in_addr ip, uint16_t port, int family)
{
    addr = {};
    if (family == AF_INET6) {
        // An IPv6 socket reaches IPv4 peers through the mapped form ::ffff:a.b.c.d.
        auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
        a6.sin6_family = AF_INET6;
        a6.sin6_addr.s6_addr[10] = 0xff;
        a6.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&a6.sin6_addr.s6_addr[12], &ip, 4);
        a6.sin6_port = htons(port);
        len = sizeof a6;
    } else {
        auto& a4 = reinterpret_cast<sockaddr_in&>(addr);
        a4.sin_family = AF_INET;
        a4.sin_addr = ip;
        a4.sin_port = htons(port);
        len = sizeof a4;
    }
}

// Answers 0 or an error code of TUDPBlockSocket. `family` is the socket's
// (0 before the socket exists, which prefers IPv4 for names).
int Resolve(std::string_view ipText, std::string_view portText, int family, bool forBind,
            sockaddr_storage& addr, socklen_t& len)
{
    uint16_t port = 0;
    // Port 0 is accepted only for binding, where the system picks the port; a destination must
    // name a real port.
    if (!ParsePort(portText, port) || (!forBind && port == 0))
        return EINVAL;
    const std::string ip(Trimmed(ipText));
    if (ip.empty()) {
        if (!forBind)
            return EINVAL;
        FillV4(addr, len, in_addr{htonl(INADDR_ANY)}, port, family);
        if (family == AF_INET6)
            reinterpret_cast<sockaddr_in6&>(addr).sin6_addr = in6addr_any;
        return 0;
    }
    in6_addr ip6;
    if (::inet_pton(AF_INET6, ip.c_str(), &ip6) == 1) {
        // An IPv6 literal cannot be reached from an IPv4 socket; with family 0, as in Bind, it
        // leads to an IPv6 socket.
        if (family == AF_INET)
            return EAFNOSUPPORT;
        addr = {};
        auto& a6 = reinterpret_cast<sockaddr_in6&>(addr);
        a6.sin6_family = AF_INET6;
        a6.sin6_addr = ip6;
        a6.sin6_port = htons(port);
        len = sizeof a6;
        return 0;
    }
    // Digits and dots are meant as an address: "300.1.1.1" is a typing
    // error, not a host name to look up.
    if (ip.find_first_not_of("0123456789.") == std::string::npos) {
        in_addr ip4;
        if (::inet_pton(AF_INET, ip.c_str(), &ip4) != 1)
            return EINVAL;
        FillV4(addr, len, ip4, port, family);
        return 0;
    }
    addrinfo hints = {};
    // Before a socket exists names are looked up as IPv4 first; on an IPv6 socket AI_V4MAPPED
    // returns IPv4-only names in mapped form.
    hints.ai_family = family == 0 ? AF_INET : family;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = family == AF_INET6 ? AI_V4MAPPED : 0;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(ip.c_str(), nullptr, &hints, &found);
    // Only while no socket exists does a failed lookup retry with any family, so a name with only
    // IPv6 addresses can still be bound.
    if (rc != 0 && family == 0) {
        hints.ai_family = AF_UNSPEC;
        rc = ::getaddrinfo(ip.c_str(), nullptr, &hints, &found);
    }
    if (rc != 0 || found == nullptr)
        return TUDPBlockSocket::ErrHostNotFound;
    // Only the first result is used, and its port is written afterwards because no service was
    // passed to the lookup.
    std::memcpy(&addr, found->ai_addr, found->ai_addrlen);
    len = found->ai_addrlen;
    ::freeaddrinfo(found);
    if (addr.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(addr).sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in&>(addr).sin_port = htons(port);
    return 0;
}

} // namespace

TUDPBlockSocket::TUDPBlockSocket()
    : Batch(std::make_unique_for_overwrite<char[]>(RecvSlot * RecvBatch)), BatchHeaders(RecvBatch),
      BatchVectors(RecvBatch)
{
    for (int i = 0; i < RecvBatch; ++i) {
        // Slot i starts i * RecvSlot bytes into Batch, so slot 2 starts at byte 131072.
        BatchVectors[size_t(i)] = {Batch.get() + RecvSlot * size_t(i), RecvSlot};
        BatchHeaders[size_t(i)].msg_hdr.msg_iov = &BatchVectors[size_t(i)];
        BatchHeaders[size_t(i)].msg_hdr.msg_iovlen = 1;
    }
    // A failed eventfd leaves -1, which poll ignores, so the socket still works but cannot be
    // woken early.
    WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ReaderWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TUDPBlockSocket::~TUDPBlockSocket()
{
    Close();
    if (WakeFd >= 0)
        ::close(WakeFd);
    if (ReaderWakeFd >= 0)
        ::close(ReaderWakeFd);
}

bool TUDPBlockSocket::Fail(int code)
{
    SetError(code);
    return false;
}

bool TUDPBlockSocket::Bind(std::string_view ip, std::string_view port)
{
    // Rebinding first closes the old socket, which wakes a waiting receiver and drops any batched
    // datagrams.
    Close();
    sockaddr_storage addr;
    socklen_t len = 0;
    if (const int rc = Resolve(ip, port, 0, true, addr, len); rc != 0)
        return Fail(rc);
    std::unique_lock lock(FdLock);
    const int fd = ::socket(addr.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Fail(errno);
    const int queue = ReceiveQueueBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), len) != 0) {
        const int e = errno;
        ::close(fd);
        return Fail(e);
    }
    Fd = fd;
    // Datagrams left from the old socket's batch must not be handed out after the rebind.
    BatchCount = BatchNext = 0;
    // A wake-up meant for the previous connection's receiver.
    if (ReaderWakeFd >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t r = ::read(ReaderWakeFd, &count, sizeof count);
    }
    // Family is stored before Opened, so a thread that sees IsOpen also sees the socket's family.
    Family.store(addr.ss_family, std::memory_order_release);
    Opened.store(true, std::memory_order_release);
    SetError(ErrOk);
    return true;
}

bool TUDPBlockSocket::SetDestination(std::string_view ip, std::string_view port)
{
    std::string text(ip);
    text += '\n';
    text += port;
    const int family = IsOpen() ? Family.load(std::memory_order_acquire) : 0;
    // The cache key joins ip, port and family, so text resolved before the bind (family 0) is
    // resolved again once the family is known.
    text += '\n' + std::to_string(family);
    std::lock_guard lock(DestLock);
    if (DestLen != 0 && text == DestText) {
        SetError(ErrOk);
        return true;
    }
    // If Resolve fails, no destination is left, and sends fail with EDESTADDRREQ until a later
    // call succeeds.
    DestLen = 0;
    DestText.clear();
    sockaddr_storage addr;
    socklen_t len = 0;
    if (const int rc = Resolve(ip, port, family, false, addr, len); rc != 0)
        return Fail(rc);
    Dest = addr;
    DestLen = len;
    DestText = std::move(text);
    SetError(ErrOk);
    return true;
}

bool TUDPBlockSocket::RecvPacket(std::string& datagram, int timeoutMs)
{
    if (!IsOpen())
        return Fail(ErrNotOpen);
    std::shared_lock lock(FdLock);
    if (Fd < 0)
        return Fail(ErrNotOpen);
    // Datagrams still in the last batch are handed out without polling or any kernel call.
    if (BatchNext < BatchCount) {
        const auto& slot = BatchHeaders[size_t(BatchNext)];
        datagram.assign(static_cast<const char*>(slot.msg_hdr.msg_iov->iov_base), slot.msg_len);
        ++BatchNext;
        SetError(ErrOk);
        return true;
    }
    // The deadline keeps the total wait at timeoutMs across EINTR and empty reads: after an
    // interrupt at 4 ms of 10, the next poll waits 6.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int wait = timeoutMs;
    for (;;) {
        // A missing eventfd (out of descriptors) polls as nothing.
        pollfd fds[3] = {{Fd, POLLIN, 0}, {WakeFd, POLLIN, 0}, {ReaderWakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, 3, wait);
        if (ready < 0 && errno != EINTR)
            return Fail(errno);
        if (ready > 0) {
            // A Close, signalled through WakeFd or seen through IsOpen, takes precedence over data
            // that is ready at the same time.
            if (fds[1].revents != 0 || !IsOpen())
                return Fail(ErrNotOpen);
            if (fds[2].revents != 0) {
                // Emptied here, so the wake-up ends this one wait and the
                // next receive waits again instead of spinning.
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t r = ::read(ReaderWakeFd, &count, sizeof count);
                return Fail(ErrWoken);
            }
            // msg_flags and msg_len are written back by each call; no
            // sender address is asked for.
            const int n = ::recvmmsg(Fd, BatchHeaders.data(), RecvBatch, MSG_DONTWAIT, nullptr);
            if (n > 0) {
                BatchCount = n;
                BatchNext = 1;
                // The first datagram sits at the start of Batch, and BatchNext = 1 makes the next
                // call return slot 1.
                datagram.assign(Batch.get(), BatchHeaders[0].msg_len);
                SetError(ErrOk);
                return true;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return Fail(errno);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // ready == 0 means poll itself ran out of time; otherwise the wait is shortened to the
        // time left.
        if (ready == 0 || left.count() <= 0)
            return Fail(ErrTimeout);
        wait = static_cast<int>(left.count());
    }
}

bool TUDPBlockSocket::SendString(std::string_view data)
{
    if (!IsOpen())
        return Fail(ErrNotOpen);
    sockaddr_storage dest;
    socklen_t len = 0;
    {
        std::lock_guard lock(DestLock);
        // The destination is copied under DestLock and the lock is released before FdLock is
        // taken, so a send never holds both locks.
        dest = Dest;
        len = DestLen;
    }
    if (len == 0)
        return Fail(EDESTADDRREQ);
    std::shared_lock lock(FdLock);
    if (Fd < 0)
        return Fail(ErrNotOpen);
    for (;;) {
        const ssize_t n = ::sendto(Fd, data.data(), data.size(), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&dest), len);
        // A datagram goes out whole or not at all; a shorter count would be a
        // cut frame on the wire.
        if (n >= 0 && static_cast<size_t>(n) != data.size())
            return Fail(EMSGSIZE);
        if (n >= 0)
            break;
        // After EINTR the whole datagram is sent again.
        if (errno != EINTR)
            return Fail(errno);
    }
    SetError(ErrOk);
    return true;
}

void TUDPBlockSocket::WakeReader()
{
    if (ReaderWakeFd >= 0) {
        const uint64_t one = 1;
        // Writes add to the eventfd counter and one read empties it, so several calls before a
        // wait end just one receive.
        [[maybe_unused]] const ssize_t w = ::write(ReaderWakeFd, &one, sizeof one);
    }
}

void TUDPBlockSocket::Close()
{
    // The exchange lets only one of several concurrent Close calls do the work; the others return
    // at once.
    if (!Opened.exchange(false, std::memory_order_acq_rel))
        return;
    if (WakeFd >= 0) {
        const uint64_t one = 1;
        // This write comes before the exclusive lock is taken: a receive blocked in poll holds
        // FdLock shared and would block Close until its time-out ran out.
        [[maybe_unused]] const ssize_t w = ::write(WakeFd, &one, sizeof one);
    }
    std::unique_lock lock(FdLock);
    if (Fd >= 0) {
        ::close(Fd);
        Fd = -1;
    }
    BatchCount = BatchNext = 0;
    if (WakeFd >= 0) {
        uint64_t count = 0;
        // The wake-up is drained only after the receiver has left, so the next connection's
        // receive does not end at once.
        [[maybe_unused]] const ssize_t r = ::read(WakeFd, &count, sizeof count);
    }
    // Not ErrOk: a reader that Close released must not take its failed
    // read for a success.
    SetError(ErrNotOpen);
}

int TUDPBlockSocket::LocalPort() const
{
    std::shared_lock lock(FdLock);
    if (Fd < 0)
        return 0;
    sockaddr_storage addr = {};
    socklen_t len = sizeof addr;
    // After binding to port 0, this reports the port the system chose.
    if (::getsockname(Fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 0;
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
}
