// The lobby's steps as functions of its tables, apart from threads and sockets, so that the unit
// tests and the fuzzer run the very steps the server runs. Every function here but
// DeliverDatagram expects the caller to hold the lobby lock.
#pragma once

#include <server/GameTable.h>
#include <server/Queue.h>
#include <server/UserTable.h>

#include <net/Net.h>

#include <string>

// The allocated user in this slot, whose establish message has been accepted, becomes an
// established user: named, counted, listed, in the lobby, with its own TCP port.
void EstablishUser(UserTable &users, int slot, const std::string &name);

// The relay step of the player's UDP receiver, for a datagram of `received` bytes from `from`,
// in two halves. Under the lobby lock: a datagram longer than DatagramSize is dropped (no
// recipients); otherwise its source becomes where the player's datagrams go, and in a game the
// other players are its recipients, and the player is sent theirs from then on.
DatagramRecipients AcceptDatagram(User &player, int received, const net::Address &from);
// Then, with the lobby lock let go (or held, by a caller that holds it anyway): each recipient
// is sent the datagram (a short one padded with zeros) or has it queued, unless it has been
// dropped since (UserQueues::RelayDatagram).
void DeliverDatagram(const DatagramRecipients &recipients, const Datagram &datagram);

// The user count, every player's game and every game's player list agree with each other.
bool TablesAgree(const UserTable &users, const GameTable &games);
