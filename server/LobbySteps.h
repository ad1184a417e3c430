// The lobby's steps as functions of its tables, apart from threads and sockets, so that the unit
// tests and the fuzzer run the very steps the server runs. Every function here but SendRelayed
// expects the caller to hold the lobby lock.
#pragma once

#include <server/GameTable.h>
#include <server/Queue.h>
#include <server/UserTable.h>

#include <net/Net.h>

#include <array>
#include <cstdint>
#include <string>

// The allocated user in this slot, whose establish message has been accepted, becomes an
// established user: named, counted, listed, in the lobby, with its own TCP port.
void EstablishUser(UserTable &users, int slot, const std::string &name);

// The copies of a relayed datagram that may go at once, each to be sent once the lobby lock has
// been let go.
struct DatagramSends
{
    struct Send
    {
        UserQueues *queues;
        std::uint64_t generation;
        TakenDatagram datagram;
    };
    std::array<Send, MaxUsers> list{};
    int count = 0;
};

// The relay step of the player's UDP receiver, for a datagram of `received` bytes from `from`,
// in three parts. Under the lobby lock: a datagram longer than DatagramSize is dropped (no
// recipients); otherwise its source becomes where the player's datagrams go, and in a game the
// other players are its recipients, and the player is sent theirs from then on.
DatagramRecipients AcceptDatagram(User &player, int received, const net::Address &from);
// Still under the lobby lock, so that every recipient's datagrams keep the order of their
// relays: each recipient, unless dropped since, has the datagram (a short one padded with
// zeros) queued or taken to be sent at once (UserQueues::RelayDatagram).
DatagramSends RelayToRecipients(const DatagramRecipients &recipients, const Datagram &datagram);
// Then, with the lobby lock let go (or held, by a caller that holds it anyway): the copies taken
// are sent.
void SendRelayed(const DatagramSends &sends);

// The user count, every player's game and every game's player list agree with each other.
bool TablesAgree(const UserTable &users, const GameTable &games);
