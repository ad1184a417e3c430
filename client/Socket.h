// The client's sockets layer: move-only TCP and UDP socket handles with time-outs on every wait.
// This pair of files is the only place in client/ that calls the operating system's socket API.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lobby
{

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
    ~Socket();
    Socket(Socket &&other) noexcept;
    Socket &operator=(Socket &&other) noexcept;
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

    bool IsOpen() const { return handle_ >= 0; }
    int LocalPort() const;

    // Sends every byte; false if the peer has gone away (never a signal) or stopped reading.
    bool SendAll(std::string_view bytes);
    // Waits up to timeoutMs for data, then takes what is there (at most size bytes).
    IoResult Receive(char *buffer, std::size_t size, int timeoutMs);

    bool SendTo(std::string_view bytes, const Endpoint &to);
    // One datagram (cut to size bytes), and where it came from when from is not null.
    IoResult ReceiveFrom(char *buffer, std::size_t size, int timeoutMs, Endpoint *from);

    // Ends both directions; a thread blocked on this socket wakes up. The handle stays valid.
    void Shutdown();
    void Close();

private:
    explicit Socket(int handle) : handle_(handle) {}
    // Waits until the socket is readable (true) or timeoutMs has passed (false).
    bool WaitReadable(int timeoutMs) const;

    int handle_ = -1;
};

} // namespace lobby
