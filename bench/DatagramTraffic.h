// Game traffic through a datagram relay, as the load tool drives it: every player sends 12-byte
// datagrams stamped with who sent them, a sequence number and the send time, and receives the
// other players' datagrams on a thread of its own, which measures how long each took.
#pragma once

#include <client/Framing.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One player's end of the relay: how it sends a datagram and receives the next one.
struct DatagramPort
{
    std::function<bool(std::string_view datagram)> send;
    std::function<lobby::ReadStatus(std::string &datagram, int timeoutMs)> receive;
};

struct TrafficResult
{
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
    std::uint64_t expected = 0;            // each datagram sent, once for every other player
    double seconds = 0;                    // of sending
    std::vector<std::int64_t> latenciesNs; // one-way, one per datagram received
};

// Every player sends for the duration, ratePerPlayer datagrams a second (spread evenly, the
// players' clocks staggered) or, with a rate of 0, as fast as it can; then the receivers get a
// short while to take what is still on its way. Runs are told apart by their number (1-15), so a
// late datagram of an earlier run is never counted in a later one.
TrafficResult RunTraffic(const std::vector<DatagramPort> &ports, int run, double ratePerPlayer,
                         std::chrono::milliseconds duration);

struct LatencySummary
{
    double p50Us = 0;
    double p99Us = 0;
    double maxUs = 0;
};
LatencySummary Summarise(std::vector<std::int64_t> latenciesNs);
