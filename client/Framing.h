// A framed TCP connection from the client's side. Connection is the one reader and writer of
// frames in the client; everything else in it deals in whole messages.
#pragma once

#include "client/Messages.h"

#include <net/Socket.h>
#include <protocol/Frame.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace lobby
{
// Reading and writing may run on two different threads (one each); opening and closing belong
// to the owner's thread.
class Connection
{
public:
    Connection() = default;
    explicit Connection(net::Socket socket, std::size_t maxLength = MaxMessageLength);

    bool IsOpen() const { return socket_.IsOpen(); }

    // Sends the message and its terminator; false if it holds a zero byte or the send failed.
    bool Send(std::string_view message);
    // Sends bytes exactly as given: no terminator is added and nothing is checked.
    bool SendRaw(std::string_view bytes);

    // The next whole message, waiting at most timeoutMs in total. Bytes of a message that has
    // not completed yet stay buffered for the next call.
    ReadResult Read(int timeoutMs);

    // Wakes a reader blocked on another thread; the connection reads as closed from then on.
    void Shutdown() { socket_.Shutdown(); }
    void Close();

private:
    net::Socket socket_;
    FrameReader reader_;
};
} // namespace lobby
