// The game's one datagram: a player's state, sent to the lobby server's UDP port at a fixed
// rate and relayed by the server, unread, to every other player of the game. Its 12 bytes are
// the whole wire format of play:
//
//   byte  0      Tag, the letter 'a': anything else is not an arena datagram
//   byte  1      the sender's user id (0-9); the server relays from its own port, so this
//                byte is the only way to tell the players apart
//   bytes 2-3    sequence number, unsigned, wrapping from 65535 to 0
//   bytes 4-5    x, signed, in hundredths of a scene unit
//   bytes 6-7    z, signed, in hundredths of a scene unit
//   bytes 8-9    heading, unsigned, in 1/65536 of a full turn
//   byte  10     flags: bit 0 set when the player has fired since its last datagram
//   byte  11     zero
//
// Every field of two bytes is big-endian (network order).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arena
{

constexpr std::size_t DatagramBytes = 12;
constexpr char Tag = 'a';

struct PlayerState
{
    int id = 0;
    std::uint16_t sequence = 0;
    float x = 0, z = 0; // scene units, within about ±327
    float heading = 0;  // radians; the player faces (cos heading, 0, -sin heading)
    bool fired = false;
};

std::string EncodeState(const PlayerState &state);
// Nothing for a datagram of another length or without the tag.
std::optional<PlayerState> DecodeState(std::string_view datagram);

// Whether sequence a was sent after b. Numbers wrap, so the nearer way round the circle
// decides: up to 32767 steps ahead is newer, anything else older (or the same).
bool IsNewer(std::uint16_t a, std::uint16_t b);

} // namespace arena
