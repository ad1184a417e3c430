// Zero-terminated framing over a TCP socket, with a length bound and a deadline on every read.
#include <protocol/Frame.h>

#include <net/Deadline.h>

namespace protocol
{
bool IsFrameable(std::string_view message)
{
    return message.find('\0') == std::string_view::npos;
}

void AppendFrame(std::string &bytes, std::string_view message)
{
    // Nothing is checked here: a zero inside the message would make the reader see two messages.
    bytes.append(message).push_back('\0');
}

std::string Frame(std::string_view message)
{
    std::string bytes;
    bytes.reserve(message.size() + 1);
    AppendFrame(bytes, message);
    return bytes;
}

bool SendFrame(net::RawSocket socket, std::string_view message)
{
    const std::string bytes = Frame(message);
    return net::Send(socket, bytes.data(), static_cast<int>(bytes.size()));
}

bool FrameReader::TakeMessage(std::string &message)
{
    const std::size_t end = pending_.find('\0');
    if (end == std::string::npos)
        return false;
    message.assign(pending_, 0, end);
    // The terminator goes too: from "ab", zero, "cd" the message is "ab" and "cd" stays pending.
    pending_.erase(0, end + 1);
    return true;
}

ReadResult FrameReader::Read(net::RawSocket socket, int timeoutMs)
{
    // One deadline spans all the receives below, so data trickling in does not extend the wait.
    const net::Deadline deadline(timeoutMs);
    ReadResult result{ReadStatus::Message, {}};
    char buffer[4096];
    while (!overflowed_)
    {
        // Buffered messages are served first, without touching the socket.
        if (TakeMessage(result.message))
        {
            if (result.message.size() <= maxLength_)
                return result;
            break;
        }
        // At exactly maxLength_ bytes the terminator may still come next; one byte more cannot
        // become a valid message.
        if (pending_.size() > maxLength_)
            break;
        // Without a deadline the receive itself waits, and a Shutdown wakes it on every system.
        if (!deadline.Unlimited() && !net::WaitReadable(socket, deadline.LeftMs()))
            return {ReadStatus::Timeout, {}};
        const int received = net::Receive(socket, buffer, sizeof buffer);
        // A partial message left in pending_ is not reported.
        if (received <= 0)
            return {ReadStatus::Closed, {}};
        pending_.append(buffer, static_cast<std::size_t>(received));
    }
    // Set for good until Clear: later Reads skip the loop and the socket and return TooLong at
    // once.
    overflowed_ = true;
    pending_.clear();
    return {ReadStatus::TooLong, {}};
}

void FrameReader::Clear()
{
    pending_.clear();
    overflowed_ = false;
}
} // namespace protocol
