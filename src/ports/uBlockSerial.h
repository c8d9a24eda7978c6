#pragma once

// A small blocking serial line over the kernel's tty interface: open, line
// settings, byte reads with a time-out, complete writes, close. The receive
// thread reads byte by byte, so reads are served from an internal buffer that
// one system call refills with everything the driver holds.
//
// Threads: one thread reads (RecvByte) while another may write, wake the
// reader or Close; a Close wakes a waiting read at once and waits until the
// reader has left the device, so the descriptor is never closed under a
// running read. LastError may be polled from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

class TBlockSerial
{
public:
    // Error codes of LastError. Everything else is the errno value of the
    // failed call (ENOENT, EACCES, EBUSY, EINVAL, ...).
    static constexpr int ErrOk = 0;
    // The device is gone: an unplugged adapter, a hung-up line, the other side
    // of a pseudo-terminal closed. Stays until the device is closed.
    static constexpr int ErrIO = 5;
    static constexpr int ErrTimeout = 9997;
    static constexpr int ErrNotOpen = 9999;
    // The read was ended early by WakeReader; nothing is wrong with the line.
    static constexpr int ErrWoken = 9996;

    // Stop bit codes of Config.
    static constexpr int OneStopBit = 0;
    static constexpr int OneAndHalfStopBits = 1; // two on Linux, 1.5 by the UART at 5 data bits
    static constexpr int TwoStopBits = 2;

    TBlockSerial();
    ~TBlockSerial();
    TBlockSerial(const TBlockSerial&) = delete;
    TBlockSerial& operator=(const TBlockSerial&) = delete;

    // Opens a device path, or "COMn", which names /dev/ttyS(n-1). A device
    // that another program holds open through this class answers EBUSY.
    bool Open(std::string_view portName);
    // Raw 8-bit line: no echo, no line editing, no character translation.
    // Parity is one of N, E, O, M (mark), S (space); data bits 5..8; any
    // positive baud rate the driver accepts, standard or not.
    bool Config(int baudRate, int dataBits, char parity, int stopBits, bool softFlow,
                bool hardFlow);
    // One byte, waiting at most timeoutMs when the buffer is empty. On false,
    // LastError tells ErrTimeout from a real failure.
    bool RecvByte(uint8_t& byte, int timeoutMs = 10);
    // Writes all of data, waiting for room in the driver when the line is
    // slower than the writer; gives up after timeoutMs without progress.
    bool Write(std::string_view data, int timeoutMs = 1000);
    // Any thread: a RecvByte that waits for the line returns false at once
    // with ErrWoken; when none waits, the next one that would wait does.
    // Each call ends one wait (repeated calls before it count once). Bytes
    // already buffered are returned first.
    void WakeReader();
    void Close();

    bool IsOpen() const { return Opened.load(std::memory_order_acquire); }
    int LastError() const { return Error.load(std::memory_order_acquire); }
    // The device path that Open used, after the COMn mapping.
    const std::string& Device() const { return DevicePath; }

    static std::string DeviceName(std::string_view portName);
    // The serial devices present, sorted naturally (ttyS2 before ttyS10):
    // every tty in sysRoot that belongs to real hardware, without serial-core
    // ports that report no UART behind them. Paths are devRoot + "/" + name.
    static std::vector<std::string>
    GetSerialPortNames(const std::string& sysRoot = "/sys/class/tty",
                       const std::string& devRoot = "/dev");

    // The stable names udev gives serial adapters: one link per device in
    // byIdRoot, named after its maker, model and serial number.
    static constexpr const char* ByIdRoot = "/dev/serial/by-id";
    struct TByIdName
    {
        std::string Link;   // byIdRoot + "/" + name
        std::string Target; // the device it points to, an absolute path
    };
    // The links of byIdRoot whose device exists, sorted by name.
    static std::vector<TByIdName> GetByIdNames(const std::string& byIdRoot = ByIdRoot);
    // The link of byIdRoot that points to `device` (itself resolved through
    // any links); empty when there is none.
    static std::string ByIdNameOf(const std::string& device,
                                  const std::string& byIdRoot = ByIdRoot);
    // The devices of GetSerialPortNames, each followed on its line by the
    // stable names that point to it; links to devices outside that list get
    // lines of their own at the end.
    static std::vector<std::string> GetDeviceLines(const std::string& sysRoot = "/sys/class/tty",
                                                   const std::string& devRoot = "/dev",
                                                   const std::string& byIdRoot = ByIdRoot);

private:
    bool Fail(int code);
    bool Refill(int timeoutMs);
    void SetError(int code) { Error.store(code, std::memory_order_release); }

    // Guards Fd: readers and writers share it, Close takes it alone.
    mutable std::shared_mutex FdLock;
    int Fd = -1;
    int WakeFd = -1;       // eventfd that Close signals to end a waiting read or write
    int ReaderWakeFd = -1; // eventfd that WakeReader signals; the reader empties it
    std::atomic<bool> Opened{false};
    std::atomic<bool> HungUp{false};
    std::atomic<int> Error{ErrNotOpen};
    std::string DevicePath;

    // Read side only, touched by the reading thread.
    std::vector<uint8_t> Buffer;
    size_t BufferPos = 0;
    size_t BufferLen = 0;
};
