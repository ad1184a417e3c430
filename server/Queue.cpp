// The per-user queues. The sender sleeps on the condition variable until a queue has something
// it may send or its user is gone, so an idle server costs no CPU.
#include <server/Queue.h>

#include <protocol/Frame.h>

#include <net/Net.h>

namespace
{
// Bytes already sent are cut from the front once they are at least this many and at least half
// the buffer, so that each byte is moved at most about once.
constexpr std::size_t CompactFrom = 4096;
// An emptied buffer larger than this is given back, so that one burst does not hold memory for
// the rest of the user's session.
constexpr std::size_t KeepCapacity = 65536;
} // namespace

void TextBacklog::Append(const std::string &text)
{
    protocol::AppendFrame(bytes, text);
}

std::string TextBacklog::TakeFirst()
{
    const std::size_t end = bytes.find('\0', first);
    std::string text = bytes.substr(first, end - first);
    first = end + 1;
    if (Empty())
        Clear();
    else if (first >= CompactFrom && first >= bytes.size() / 2)
    {
        bytes.erase(0, first);
        first = 0;
    }
    return text;
}

void TextBacklog::Clear()
{
    if (bytes.capacity() > KeepCapacity)
        std::string().swap(bytes);
    else
        bytes.clear();
    first = 0;
}

// Each change that may give the sender work is told after the lock has been let go, so that
// the woken sender does not at once wait for the lock.

void UserQueues::Open(std::uint64_t newGeneration)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        Discard();
        generation = newGeneration;
        open = true;
    }
    changed.notify_all();
    roomMade.notify_all();
}

void UserQueues::Close()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        Discard();
        open = false;
    }
    changed.notify_all();
    roomMade.notify_all();
}

bool UserQueues::QueueText(const std::string &text)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (textQueue.Size() + text.size() + 1 > static_cast<std::size_t>(MaxTextBacklogBytes))
            return false;
        if (textQueue.Size() <= static_cast<std::size_t>(TextBacklogReadMark))
            aboveMarkSince = std::chrono::steady_clock::now();
        textQueue.Append(text);
    }
    changed.notify_all();
    return true;
}

bool UserQueues::WaitForRoom(std::uint64_t userGeneration)
{
    std::unique_lock<std::mutex> hold(lock);
    auto stopped = [&] { return !open || generation != userGeneration; };
    roomMade.wait(
        hold, [&]
        { return stopped() || textQueue.Size() <= static_cast<std::size_t>(TextBacklogReadMark); });
    return !stopped();
}

bool UserQueues::Stalled(std::chrono::steady_clock::time_point now)
{
    std::lock_guard<std::mutex> hold(lock);
    return open && textQueue.Size() > static_cast<std::size_t>(TextBacklogReadMark) &&
           now - aboveMarkSince >= std::chrono::milliseconds(StalledReaderMs);
}

std::optional<TakenDatagram> UserQueues::RelayDatagram(const Datagram &datagram,
                                                       std::uint64_t relayedFor)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!open || generation != relayedFor)
            return std::nullopt;
        // Only with nothing older waiting or on its way may it go past the queue.
        if (udpActive && udpSocket && datagramQueue.Empty() && !datagramInFlight)
            return Take(datagram);
        if (datagramQueue.Size() >= static_cast<std::size_t>(MaxDatagramBacklog))
            datagramQueue.TakeFirst();
        datagramQueue.Append(datagram);
    }
    changed.notify_all();
    return std::nullopt;
}

void UserQueues::SendDatagram(const TakenDatagram &datagram, std::uint64_t takenFor)
{
    if (datagram.udpSocket)
        net::SendTo(datagram.udpSocket->Get(), datagram.bytes.data(),
                    static_cast<int>(DatagramSize), datagram.udpPeerAddress);
    bool next;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (generation != takenFor)
            return;
        datagramInFlight = false;
        // What queued behind a datagram that a relay sent is the sender's to send.
        next = udpActive && !datagramQueue.Empty();
    }
    if (next)
        changed.notify_all();
}

void UserQueues::SetUdpSocket(net::SharedSocket socket)
{
    std::lock_guard<std::mutex> hold(lock);
    udpSocket = std::move(socket);
}

void UserQueues::SetUdpPeerAddress(const net::Address &address)
{
    std::lock_guard<std::mutex> hold(lock);
    udpPeerAddress = address;
}

void UserQueues::SetUdpActive(bool active)
{
    bool released;
    {
        std::lock_guard<std::mutex> hold(lock);
        // Set again with every datagram the user sends: only the first release is news.
        released = active && !udpActive;
        udpActive = active;
    }
    if (released)
        changed.notify_all();
}

bool UserQueues::NextPass(std::uint64_t senderGeneration, Pass &pass)
{
    std::unique_lock<std::mutex> hold(lock);
    auto stopped = [&] { return !open || generation != senderGeneration; };
    changed.wait(hold, [&] { return stopped() || HasWork(); });
    if (stopped())
        return false;
    pass = Pass();
    if (!textQueue.Empty())
    {
        pass.text = textQueue.TakeFirst();
        if (textQueue.Size() <= static_cast<std::size_t>(TextBacklogReadMark))
            roomMade.notify_all();
    }
    if (udpActive && !datagramInFlight && !datagramQueue.Empty())
        pass.datagram = Take(datagramQueue.TakeFirst());
    return true;
}

TakenDatagram UserQueues::Take(const Datagram &datagram)
{
    datagramInFlight = true;
    return TakenDatagram{datagram, udpSocket, udpPeerAddress};
}

bool UserQueues::HasWork() const
{
    return !textQueue.Empty() || (udpActive && !datagramInFlight && !datagramQueue.Empty());
}

void UserQueues::Discard()
{
    textQueue.Clear();
    datagramQueue.Clear();
    datagramInFlight = false;
    udpActive = false;
    udpSocket.reset();
}
