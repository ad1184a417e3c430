// The threads that move a user's traffic: the sender, which empties the user's queues onto its
// connection and UDP port, and the UDP receiver, which relays a player's datagrams to its game.
#pragma once

#include <net/Net.h>
#include <net/Socket.h>
#include <server/Lobby.h>
#include <server/Queue.h>

#include <cstdint>
#include <string>

// Sends what is queued for the user of this generation, oldest first, until it is dropped.
void user_send(UserQueues &queues, std::uint64_t generation, std::string name,
               net::SharedSocket connection);

// Relays the player's datagrams (only those from the host of its TCP peer) until its UDP socket
// is shut down or fails.
void udp_receive(Lobby &lobby, int id, std::uint64_t generation, net::SharedSocket udpSocket,
                 net::Address peer);
