// Owners of a socket. Socket owns one descriptor alone and closes it when it goes (it can be
// moved, not copied); SharedSocket shares one Socket among every thread that may block on it, so
// that the descriptor is closed only after the last of them has let go: a drop shuts the socket
// down (waking those threads) and releases its own reference, and the number cannot be handed
// to a new connection while an old thread could still read from it.
#pragma once

#include <net/Net.h>

#include <memory>

namespace net
{
class Socket
{
public:
    Socket() = default;
    explicit Socket(RawSocket raw) : raw_(raw) {}
    ~Socket() { Close(); }
    Socket(Socket &&other) noexcept : raw_(other.raw_) { other.raw_ = NoSocket; }
    Socket &operator=(Socket &&other) noexcept
    {
        if (this != &other)
        {
            Close();
            raw_ = other.raw_;
            other.raw_ = NoSocket;
        }
        return *this;
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool IsOpen() const { return raw_ != NoSocket; }
    RawSocket Get() const { return raw_; }
    int LocalPort() const { return net::LocalPort(raw_); }

    // Wakes every thread blocked on the socket; the descriptor stays valid.
    void Shutdown() const
    {
        if (IsOpen())
            net::Shutdown(raw_);
    }
    void Close()
    {
        if (IsOpen())
            net::Close(raw_);
        raw_ = NoSocket;
    }

private:
    RawSocket raw_ = NoSocket;
};

using SharedSocket = std::shared_ptr<const Socket>;

// Takes shared ownership of a freshly made socket; none for NoSocket.
inline SharedSocket Share(RawSocket raw)
{
    if (raw == NoSocket)
        return nullptr;
    return std::make_shared<const Socket>(raw);
}
} // namespace net

#include <string>

namespace net
{
// A TCP connection to the server, made from localHost ("" lets the system pick) within
// timeoutMs; a later send that cannot go on for timeoutMs fails. receiveBufferBytes > 0 sets
// the receive buffer before connecting, which is what limits the window the peer may fill.
// Not open on failure, with error saying why.
Socket ConnectTcp(const Address &server, const std::string &localHost, int timeoutMs,
                  int receiveBufferBytes, std::string &error);
// A UDP socket bound to localHost ("" = every interface) and an ephemeral port.
Socket BindUdp(const std::string &localHost, int receiveBufferBytes, std::string &error);
} // namespace net
