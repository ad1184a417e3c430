// A user's outgoing queues: texts for its TCP connection and game datagrams for its UDP port,
// with what its sender needs to send them. Any thread may queue; only the user's sender takes.
// A datagram that may go at once is not queued at all: the relaying thread sends it itself.
//
// Locking: one mutex per user guards everything in UserQueues. It is the innermost lock: it may
// be taken while the lobby lock is held, and nothing else is locked while it is held. No send
// happens under it: at most one datagram per user is on its way at a time, and the flag that
// says so (not a lock held across the send) keeps later ones waiting behind it.
#pragma once

#include <net/Net.h>
#include <net/Socket.h>
#include <server/Limits.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

using Datagram = std::array<unsigned char, DatagramSize>;
static_assert(sizeof(Datagram) == 12, "a game datagram is 12 bytes on the wire");

// A datagram taken to be sent, with where it goes (no socket: it is dropped unsent).
struct TakenDatagram
{
    Datagram bytes{};
    net::SharedSocket udpSocket;
    net::Address udpPeerAddress;
};

// First-in first-out list of owned copies; appending is O(1) through the tail pointer.
template <typename T> class NodeQueue
{
public:
    NodeQueue() = default;
    NodeQueue(const NodeQueue &) = delete;
    NodeQueue &operator=(const NodeQueue &) = delete;
    ~NodeQueue() { Clear(); }

    bool Empty() const { return head == nullptr; }
    std::size_t Size() const { return size; }

    void Append(T data)
    {
        auto node = std::make_unique<QueueNode>(QueueNode{std::move(data), nullptr});
        QueueNode *last = node.get();
        if (tail != nullptr)
            tail->next = std::move(node);
        else
            head = std::move(node);
        tail = last;
        ++size;
    }

    // Only on a queue that is not empty.
    T TakeFirst()
    {
        std::unique_ptr<QueueNode> first = std::move(head);
        head = std::move(first->next);
        if (head == nullptr)
            tail = nullptr;
        --size;
        return std::move(first->data);
    }

    // One node at a time: freeing a long chain recursively could overflow the stack.
    void Clear()
    {
        while (!Empty())
            TakeFirst();
    }

private:
    struct QueueNode
    {
        T data;
        std::unique_ptr<QueueNode> next;
    };
    std::unique_ptr<QueueNode> head;
    QueueNode *tail = nullptr;
    std::size_t size = 0;
};

// Texts waiting for the sender, back to back in one buffer, each followed by its terminator: the
// very bytes that go on the wire. A backlog of many tiny replies then costs its bytes, not a heap
// node per text (which would take a backlog at its bound to several times its size). A text
// holds no zero byte: no message can, the zero ends it.
class TextBacklog
{
public:
    bool Empty() const { return first == bytes.size(); }
    // Waiting bytes, terminators included.
    std::size_t Size() const { return bytes.size() - first; }

    void Append(const std::string &text);
    // Only on a backlog that is not empty.
    std::string TakeFirst();
    void Clear();

private:
    std::string bytes;
    std::size_t first = 0; // where the oldest waiting text starts
};

class UserQueues
{
public:
    // What one pass of the sender sends: at most one text and one datagram, text first.
    struct Pass
    {
        std::optional<std::string> text;
        std::optional<TakenDatagram> datagram;
    };

    // Starts serving the user of this generation with empty queues and datagrams held back.
    // A sender of any other generation ends at its next pass.
    void Open(std::uint64_t generation);
    // Ends the current user: what is still queued is discarded and its sender ends.
    void Close();

    // False, queuing nothing, when the text would take the backlog past MaxTextBacklogBytes.
    bool QueueText(const std::string &text);
    // Blocks while the text backlog of the user of this generation is above TextBacklogReadMark
    // (the user's own requests wait meanwhile); false once that user has been dropped.
    bool WaitForRoom(std::uint64_t generation);
    // The backlog has stayed above TextBacklogReadMark for StalledReaderMs: the reader has
    // stopped, or cannot keep up with what it is sent.
    bool Stalled(std::chrono::steady_clock::time_point now);
    // A datagram relayed to the user of this generation (any other gets nothing), called with
    // the lobby lock held: that lock puts the relays of all senders in one order. When the
    // user's datagrams may go and none is waiting or on its way before it, the datagram is
    // handed back for the caller to send at once with SendDatagram, after letting the lobby
    // lock go; until then later ones queue behind it. Otherwise it is queued for the sender,
    // and past MaxDatagramBacklog the oldest waiting datagram is discarded. Either way the
    // user's datagrams leave in the order they were relayed.
    [[nodiscard]] std::optional<TakenDatagram> RelayDatagram(const Datagram &datagram,
                                                             std::uint64_t generation);
    // Sends a datagram that RelayDatagram or a pass of this generation took, with no lock held,
    // then lets the next one go. Every taken datagram must be sent through it.
    void SendDatagram(const TakenDatagram &datagram, std::uint64_t generation);

    void SetUdpSocket(net::SharedSocket socket);
    // Where datagrams for the user go: the source of its last datagram, replaced whole.
    void SetUdpPeerAddress(const net::Address &address);
    // Datagrams are held back until the user's first datagram of its current game.
    void SetUdpActive(bool active);

    // Blocks until there is something to send for the user of this generation; false once that
    // user has been dropped. A pass takes a datagram only when none is on its way.
    bool NextPass(std::uint64_t generation, Pass &pass);

private:
    bool HasWork() const;
    TakenDatagram Take(const Datagram &datagram);
    void Discard();

    std::mutex lock;
    std::condition_variable changed;
    std::condition_variable roomMade;
    // Since when the text backlog has been above TextBacklogReadMark, if it is.
    std::chrono::steady_clock::time_point aboveMarkSince;
    std::uint64_t generation = 0;
    bool open = false;
    TextBacklog textQueue;
    NodeQueue<Datagram> datagramQueue;
    // Taken by the sender or a relay and not yet sent: no other datagram may overtake it.
    bool datagramInFlight = false;
    bool udpActive = false;
    net::SharedSocket udpSocket;
    net::Address udpPeerAddress;
};
