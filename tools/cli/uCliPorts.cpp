// What the commands that open ports share: endpoints as the command line
// writes them, and why a port did not open.
#include "uCliCommands.h"

#include "ports/uBlockSerial.h"
#include "ports/uUDPBlockSocket.h"
#include "ports/uUDPPort.h"
#include "protocol/uConvert.h"

#include <cerrno>
#include <cstring>

// "HOST:PORT", split at the last colon, or "[HOST]:PORT" for an IPv6 address
// with its brackets taken off; both parts non-empty.
bool SplitEndpoint(const std::string& text, std::string& host, std::string& port)
{
    size_t colon = 0;
    if (text.starts_with('[')) {
        const size_t close = text.find(']');
        if (close == std::string::npos || close < 2 || close + 1 >= text.size() ||
            text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        host = text.substr(0, colon);
    }
    port = text.substr(colon + 1);
    return !port.empty();
}

// A port number as the socket takes it: decimal, at least `low`, at most 65535.
bool IsPortNumber(const std::string& text, int low)
{
    int32_t value = 0;
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string::npos && ParseIntText(text, value) &&
           value >= low && value <= 65535;
}

// "127.0.0.1:15005", "[::1]:15005".
std::string Endpoint(const std::string& host, const std::string& port)
{
    return host.find(':') == std::string::npos ? host + ":" + port : "[" + host + "]:" + port;
}

namespace {

std::string SocketErrorText(int error)
{
    if (error == TUDPBlockSocket::ErrHostNotFound)
        return "host not found";
    if (error == EINVAL)
        return "not an address";
    return std::strerror(error);
}

} // namespace

// Why the UDP port did not open: the port tells only that it failed, so the
// local and the remote address are tried once more on a socket of our own.
std::string UdpOpenError(const TUDPPort& port)
{
    const std::string local = Endpoint(port.LocalAddress, port.LocalPort);
    const std::string remote = Endpoint(port.RemoteAddress, port.RemotePort);
    TUDPBlockSocket probe;
    if (!probe.Bind(port.LocalAddress, port.LocalPort))
        return "cannot open UDP " + local + ": " + SocketErrorText(probe.LastError());
    if (!probe.SetDestination(port.RemoteAddress, port.RemotePort))
        return "cannot open UDP " + local + ": remote address " + remote + ": " +
               SocketErrorText(probe.LastError());
    return "cannot open UDP " + local + " (remote " + remote + ")";
}

// A serial port tells only that it failed too: the device is opened once
// more on a line of our own (an absent device: "No such file or directory").
std::string SerialOpenError(const std::string& portName)
{
    const std::string device = TBlockSerial::DeviceName(portName);
    TBlockSerial probe;
    if (!probe.Open(portName))
        return "cannot open serial device " + device + ": " + std::strerror(probe.LastError());
    return "cannot open serial device " + device;
}
