// The per-user queues. The sender sleeps on the condition variable until a queue has something
// it may send or its user is gone, so an idle server costs no CPU.
#include <server/Queue.h>

void UserQueues::Open(std::uint64_t newGeneration)
{
    std::lock_guard<std::mutex> hold(lock);
    Discard();
    generation = newGeneration;
    open = true;
    changed.notify_all();
}

void UserQueues::Close()
{
    std::lock_guard<std::mutex> hold(lock);
    Discard();
    open = false;
    changed.notify_all();
}

bool UserQueues::QueueText(const std::string &text)
{
    std::lock_guard<std::mutex> hold(lock);
    const std::size_t bytes = text.size() + 1;
    if (textBytes + bytes > static_cast<std::size_t>(MaxTextBacklogBytes))
        return false;
    textQueue.Append(text);
    textBytes += bytes;
    changed.notify_all();
    return true;
}

void UserQueues::QueueDatagram(const Datagram &datagram)
{
    std::lock_guard<std::mutex> hold(lock);
    if (datagramQueue.Size() >= static_cast<std::size_t>(MaxDatagramBacklog))
        datagramQueue.TakeFirst();
    datagramQueue.Append(datagram);
    changed.notify_all();
}

void UserQueues::SetUdpSocket(SharedSocket socket)
{
    std::lock_guard<std::mutex> hold(lock);
    udpSocket = std::move(socket);
}

void UserQueues::SetUdpPeerAddress(const Net::Address &address)
{
    std::lock_guard<std::mutex> hold(lock);
    udpPeerAddress = address;
}

void UserQueues::SetUdpActive(bool active)
{
    std::lock_guard<std::mutex> hold(lock);
    udpActive = active;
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
        textBytes -= pass.text->size() + 1;
    }
    if (udpActive && !datagramQueue.Empty())
    {
        pass.datagram = datagramQueue.TakeFirst();
        pass.udpSocket = udpSocket;
        pass.udpPeerAddress = udpPeerAddress;
    }
    return true;
}

bool UserQueues::HasWork() const
{
    return !textQueue.Empty() || (udpActive && !datagramQueue.Empty());
}

void UserQueues::Discard()
{
    textQueue.Clear();
    textBytes = 0;
    datagramQueue.Clear();
    udpActive = false;
    udpSocket.reset();
}
