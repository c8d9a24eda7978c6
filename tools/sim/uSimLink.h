#pragma once

// The three ways plexato-sim reaches Plexato: UDP datagrams, a
// pseudo-terminal it creates, or a real serial device.

#include "uSimConfig.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TSimLink
{
public:
    using DataHandler = std::function<void(std::string_view data)>;

    virtual ~TSimLink() = default;
    // On success `description` is the first output line; on failure `error`
    // says what went wrong.
    virtual bool Open(std::string& description, std::string& error) = 0;
    // False when the data was not (completely) sent: nobody listening on the
    // pseudo-terminal, its queue full, or a socket error.
    virtual bool Send(std::string_view data) = 0;
    // Waits at most waitMs for input and hands over everything that arrived:
    // one call per datagram, or per chunk of a byte stream.
    virtual void Receive(int waitMs, const DataHandler& onData) = 0;
    virtual bool Datagrams() const { return false; }
    // The link is gone for good (a serial device unplugged).
    virtual bool Lost() const { return false; }
};

std::unique_ptr<TSimLink> MakeSimLink(const TSimConfig& config);
