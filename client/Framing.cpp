// Zero-terminated framing over a TCP socket, with a length bound and a time-out on every read.
#include "client/Framing.h"

#include <algorithm>
#include <chrono>

namespace lobby
{

bool IsFrameable(std::string_view message)
{
    return message.find('\0') == std::string_view::npos;
}

Connection::Connection(Socket socket, std::size_t maxLength)
    : socket_(std::move(socket)), maxLength_(maxLength)
{
}

bool Connection::Send(std::string_view message)
{
    if (!IsFrameable(message))
    {
        return false;
    }
    std::string frame(message);
    frame.push_back('\0');
    return socket_.SendAll(frame);
}

bool Connection::SendRaw(std::string_view bytes)
{
    return socket_.SendAll(bytes);
}

bool Connection::TakeMessage(std::string &message)
{
    const std::size_t end = pending_.find('\0');
    if (end == std::string::npos)
    {
        return false;
    }
    message.assign(pending_, 0, end);
    pending_.erase(0, end + 1);
    return true;
}

ReadResult Connection::Read(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ReadResult result{ReadStatus::Message, {}};
    char buffer[4096];
    while (!overflowed_)
    {
        if (TakeMessage(result.message))
        {
            if (result.message.size() <= maxLength_)
            {
                return result;
            }
            break;
        }
        if (pending_.size() > maxLength_)
        {
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const IoResult received = socket_.Receive(buffer, sizeof buffer,
                                                  std::max<int>(0, static_cast<int>(left.count())));
        if (received.status != IoStatus::Ok)
        {
            return {received.status == IoStatus::Timeout ? ReadStatus::Timeout : ReadStatus::Closed,
                    {}};
        }
        pending_.append(buffer, received.bytes);
    }
    overflowed_ = true;
    pending_.clear();
    return {ReadStatus::TooLong, {}};
}

void Connection::Close()
{
    socket_.Close();
    pending_.clear();
    overflowed_ = false;
}

} // namespace lobby
