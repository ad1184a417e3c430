// The lobby's TCP framing from the client's side: a message is a run of non-zero bytes ended by
// one zero byte. Connection is the one reader and writer of frames; everything else in the client
// deals in whole messages.
#pragma once

#include "client/Socket.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lobby
{

// The longest message the server accepts, terminator not counted; it drops a user that sends a
// longer one.
constexpr std::size_t MaxMessageLength = 4096;
// The longest message the server can send: a PLAYER_INFO carries a user name and a player text
// that each arrived in a message of their own, plus its header, a one-digit id, two line feeds
// and a four-digit port.
constexpr std::size_t MaxServerMessageLength = 2 * (MaxMessageLength - 2) + 9;

enum class ReadStatus
{
    Message,
    Timeout,
    // The connection was closed by the peer or failed.
    Closed,
    // More than the bound arrived without a terminator; the stream cannot be resynchronised.
    TooLong,
};

struct ReadResult
{
    ReadStatus status;
    std::string message; // without its terminator; empty unless status is Message
};

// A message holding a zero byte cannot be framed: the zero would end it early.
bool IsFrameable(std::string_view message);

// A framed TCP connection. Reading and writing may run on two different threads (one each);
// opening and closing belong to the owner's thread.
class Connection
{
public:
    Connection() = default;
    explicit Connection(Socket socket, std::size_t maxLength = MaxMessageLength);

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
    // Takes the first complete message out of pending_, if there is one.
    bool TakeMessage(std::string &message);

    Socket socket_;
    std::size_t maxLength_ = MaxMessageLength;
    std::string pending_; // bytes received after the last complete message
    bool overflowed_ = false;
};

} // namespace lobby
