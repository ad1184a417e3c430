// The lobby's TCP framing: a message is a run of non-zero bytes ended by one zero byte. The one
// reader of frames (bounded, buffered, with a deadline) and the one writer, over a socket of the
// sockets layer.
#pragma once

#include <protocol/Limits.h>

#include <net/Net.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace protocol
{
enum class ReadStatus
{
    Message,
    Timeout,
    // The connection was closed by the peer or failed, or the socket was shut down.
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
// The message and its terminator: the bytes that go on the wire.
std::string Frame(std::string_view message);
void AppendFrame(std::string &bytes, std::string_view message);

// Sends the message and its terminator; false if the send failed. The caller has made sure the
// message is frameable.
bool SendFrame(net::RawSocket socket, std::string_view message);

// Reads the messages of one connection, one reader at a time. Bytes after the last complete
// message stay buffered for the next Read.
class FrameReader
{
public:
    explicit FrameReader(std::size_t maxLength = MaxMessageLength) : maxLength_(maxLength) {}

    // The next whole message, waiting at most timeoutMs in total; with a negative time-out it
    // waits until a message is complete or the connection ends (a Shutdown ends it). Once a
    // message has been too long, every later Read says so too.
    ReadResult Read(net::RawSocket socket, int timeoutMs);
    // Forgets what is buffered, for a new connection.
    void Clear();

private:
    // Takes the first complete message out of pending_, if there is one.
    bool TakeMessage(std::string &message);

    std::size_t maxLength_;
    std::string pending_; // bytes received after the last complete message
    bool overflowed_ = false;
};
} // namespace protocol
