// Shared ownership of one socket. Every thread that may block on a socket holds a reference, so
// the descriptor is closed only after the last of them has let go: a drop shuts the socket down
// (waking those threads) and releases its own reference, and the number cannot be handed to a
// new connection while an old thread could still read from it.
#pragma once

#include <server/Net.h>

#include <memory>

class SocketHandle
{
public:
    explicit SocketHandle(Net::Socket socket) : socket(socket) {}
    ~SocketHandle() { Net::Close(socket); }
    SocketHandle(const SocketHandle &) = delete;
    SocketHandle &operator=(const SocketHandle &) = delete;

    Net::Socket Get() const { return socket; }
    void Shutdown() const { Net::Shutdown(socket); }

private:
    Net::Socket socket;
};

using SharedSocket = std::shared_ptr<const SocketHandle>;

// Takes ownership of a freshly made socket; none for InvalidSocket.
inline SharedSocket AdoptSocket(Net::Socket socket)
{
    if (socket == Net::InvalidSocket)
        return nullptr;
    return std::make_shared<const SocketHandle>(socket);
}
