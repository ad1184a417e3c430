// The lobby's steps as functions of its tables, apart from threads and sockets, so that the unit
// tests and the fuzzer run the very steps the server runs. Every function here expects the
// caller to hold the lobby lock.
#pragma once

#include <server/GameTable.h>
#include <server/Queue.h>
#include <server/UserTable.h>

#include <net/Net.h>

#include <string>

// The allocated user in this slot, whose establish message has been accepted, becomes an
// established user: named, counted, listed, in the lobby, with its own TCP port.
void EstablishUser(UserTable &users, int slot, const std::string &name);

// The relay step of the player's UDP receiver, for a datagram of `received` bytes already in
// datagram (a short one padded with zeros). One longer than DatagramSize is dropped. Otherwise
// its source becomes where the player's datagrams go, and in a game it is relayed to the other
// players, and the player is sent theirs from then on.
void RelayDatagram(User &player, const Datagram &datagram, int received, const net::Address &from);

// The user count, every player's game and every game's player list agree with each other.
bool TablesAgree(const UserTable &users, const GameTable &games);
