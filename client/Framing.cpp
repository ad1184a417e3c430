// The client's framed connection over the shared frame reader and writer.
#include "client/Framing.h"

namespace lobby
{
// Pairs one socket with a reader that buffers partial input, so that text passes a zero-byte check
// before it is framed and comes back one whole message at a time.
Connection::Connection(net::Socket socket, std::size_t maxLength)
    : socket_(std::move(socket)), reader_(maxLength)
{
}

bool Connection::Send(std::string_view message)
{
    return IsFrameable(message) && SendFrame(socket_.Get(), message);
}

bool Connection::SendRaw(std::string_view bytes)
{
    return net::Send(socket_.Get(), bytes.data(), static_cast<int>(bytes.size()));
}

ReadResult Connection::Read(int timeoutMs)
{
    if (!IsOpen())
        return {ReadStatus::Closed, {}};
    return reader_.Read(socket_.Get(), timeoutMs);
}

void Connection::Close()
{
    socket_.Close();
    // Drops the bytes of an unfinished message together with the socket.
    reader_.Clear();
}
} // namespace lobby
