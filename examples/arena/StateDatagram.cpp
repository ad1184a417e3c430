// Packing and unpacking the state datagram, byte by byte so that the layout does not depend
// on the machine's byte order or structure padding.
#include "StateDatagram.h"

#include <cmath>

namespace arena
{

namespace
{

constexpr float Pi = 3.14159265f;
constexpr float UnitsPerStep = 0.01f;
constexpr float TurnSteps = 65536.0f;
constexpr unsigned FiredFlag = 0x01;

void Put16(std::string &out, std::size_t at, std::uint16_t value)
{
    out[at] = char(value >> 8);
    out[at + 1] = char(value & 0xff);
}

std::uint16_t Get16(std::string_view in, std::size_t at)
{
    return std::uint16_t((std::uint8_t(in[at]) << 8) | std::uint8_t(in[at + 1]));
}

// Positions beyond the field's range are pinned to its ends rather than wrapped round.
std::uint16_t Coordinate(float units)
{
    const long steps = std::lround(units / UnitsPerStep);
    return std::uint16_t(std::int16_t(steps < -32768 ? -32768 : steps > 32767 ? 32767 : steps));
}

float Units(std::uint16_t field)
{
    return float(std::int16_t(field)) * UnitsPerStep;
}

std::uint16_t Turn(float radians)
{
    float turns = radians / (2 * Pi);
    turns -= std::floor(turns);
    return std::uint16_t(std::lround(turns * TurnSteps) & 0xffff);
}

} // namespace

std::string EncodeState(const PlayerState &state)
{
    std::string out(DatagramBytes, '\0');
    out[0] = Tag;
    out[1] = char(state.id);
    Put16(out, 2, state.sequence);
    Put16(out, 4, Coordinate(state.x));
    Put16(out, 6, Coordinate(state.z));
    Put16(out, 8, Turn(state.heading));
    out[10] = char(state.fired ? FiredFlag : 0);
    return out;
}

std::optional<PlayerState> DecodeState(std::string_view datagram)
{
    if (datagram.size() != DatagramBytes || datagram[0] != Tag)
        return std::nullopt;
    PlayerState state;
    state.id = std::uint8_t(datagram[1]);
    state.sequence = Get16(datagram, 2);
    state.x = Units(Get16(datagram, 4));
    state.z = Units(Get16(datagram, 6));
    state.heading = float(Get16(datagram, 8)) / TurnSteps * 2 * Pi;
    state.fired = (std::uint8_t(datagram[10]) & FiredFlag) != 0;
    return state;
}

bool IsNewer(std::uint16_t a, std::uint16_t b)
{
    const std::int16_t ahead = std::int16_t(std::uint16_t(a - b));
    return ahead > 0;
}

} // namespace arena
