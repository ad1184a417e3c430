// The client's sockets layer: move-only TCP and UDP socket handles with time-outs on every wait.
// Socket.cpp holds what is the same everywhere; SocketPosix.cpp and SocketWin32.cpp are the only
// places in client/ that call the operating system's socket API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lobby
{

// Wide enough for a descriptor and for a WinSock SOCKET; NoSocket is the invalid value of both.
using SocketHandle = std::uintptr_t;
constexpr SocketHandle NoSocket = ~SocketHandle(0);

// What a send or receive came to. Closed covers an orderly close by the peer and every failure of
// the connection; the caller cannot use the socket for that direction any more.
enum class IoStatus
{
    Ok,
    Timeout,
    Closed,
};

struct IoResult
{
    IoStatus status;
    std::size_t bytes;
};

// An IPv4 address in dotted form and a port in host order.
struct Endpoint
{
    std::string host;
    int port = 0;
};

class Socket
{
public:
    Socket() = default;
    ~Socket() { Close(); }
    Socket(Socket &&other) noexcept : handle_(other.handle_) { other.handle_ = NoSocket; }
    Socket &operator=(Socket &&other) noexcept
    {
        if (this != &other)
        {
            Close();
            handle_ = other.handle_;
            other.handle_ = NoSocket;
        }
        return *this;
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // A TCP connection to host:port, made from localHost ("" lets the system pick) within
    // timeoutMs; a later send that cannot go on for timeoutMs fails. receiveBufferBytes > 0 sets
    // the receive buffer before connecting, which is what limits the window the peer may fill.
    // On failure the socket is closed and error says why.
    static Socket ConnectTcp(const Endpoint &server, const std::string &localHost, int timeoutMs,
                             int receiveBufferBytes, std::string &error);

    // A UDP socket bound to localHost ("" = every interface) and an ephemeral port.
    static Socket BindUdp(const std::string &localHost, int receiveBufferBytes, std::string &error);

    bool IsOpen() const { return handle_ != NoSocket; }
    int LocalPort() const;

    // Sends every byte; false if the peer has gone away (never a signal) or stopped reading.
    bool SendAll(std::string_view bytes);
    // Waits up to timeoutMs for data, then takes what is there (at most size bytes).
    IoResult Receive(char *buffer, std::size_t size, int timeoutMs);

    bool SendTo(std::string_view bytes, const Endpoint &to);
    // One datagram (cut to size bytes), and where it came from when from is not null.
    IoResult ReceiveFrom(char *buffer, std::size_t size, int timeoutMs, Endpoint *from);

    // Ends both directions: a reader on another thread sees the close when its wait ends (at
    // once on POSIX). The handle stays valid.
    void Shutdown();
    void Close();

private:
    explicit Socket(SocketHandle handle) : handle_(handle) {}

    SocketHandle handle_ = NoSocket;
};

} // namespace lobby
