// Senders and receivers of stamped game datagrams. Byte 0 holds the run number (high four bits)
// and the sender (low four bits), bytes 1-3 the sender's sequence number, bytes 4-11 the send time
// in nanoseconds of the steady clock, all big-endian.
#include "DatagramTraffic.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr std::size_t StampSize = 12;
// The wait handed to port.receive; between receives the loop looks at the stop flag, so a short
// wait keeps the final join short.
constexpr int ReceiveWaitMs = 20;
// After the senders stop, what is still on its way gets this long since the last arrival.
constexpr auto DrainQuiet = std::chrono::milliseconds(300);
// Upper bound on the whole drain, for when stragglers keep arriving but the expected total is not
// reached.
constexpr auto DrainMost = std::chrono::seconds(3);
// A sender flat out looks at the clock only this often.
constexpr int SendsPerClockCheck = 32;

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Run and sender must each lie in 0-15 to fit their four bits: run 3 and sender 5 give 0x35, while
// a sender of 16 would spill into the run number. Only the low 24 bits of sequence are kept, so it
// wraps after 16777215.
std::string Stamp(int run, int sender, std::uint32_t sequence)
{
    std::array<char, StampSize> bytes{};
    bytes[0] = static_cast<char>((run << 4) | sender);
    for (int i = 0; i < 3; ++i)
        bytes[static_cast<std::size_t>(1 + i)] = static_cast<char>(sequence >> (16 - 8 * i));
    const auto sentAt = static_cast<std::uint64_t>(NowNs());
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>(sentAt >> (56 - 8 * i));
    return std::string(bytes.data(), bytes.size());
}

// The cast to unsigned char keeps runs 8-15 from turning negative where char is signed: 0x95
// shifted right by four gives 9.
bool IsOfRun(const std::string &datagram, int run)
{
    return datagram.size() == StampSize && (static_cast<unsigned char>(datagram[0]) >> 4) == run;
}

// Reads bytes 4-11 without checking the length, so call it only after IsOfRun has accepted the
// datagram.
std::int64_t SentAtNs(const std::string &datagram)
{
    std::uint64_t sentAt = 0;
    for (std::size_t i = 4; i < StampSize; ++i)
        sentAt = (sentAt << 8) | static_cast<unsigned char>(datagram[i]);
    return static_cast<std::int64_t>(sentAt);
}

// Returns how many sends succeeded. The sequence number moves on only after a success, so a failed
// send leaves its number to the next datagram and the final number is also the count.
std::uint64_t Send(const DatagramPort &port, int run, int sender, double rate,
                   Clock::time_point start, Clock::time_point end)
{
    std::uint32_t sequence = 0;
    // A rate of zero or less means flat out; this also keeps the division below away from zero.
    if (rate <= 0)
    {
        while (Clock::now() < end)
            for (int i = 0; i < SendsPerClockCheck; ++i)
                sequence += port.send(Stamp(run, sender, sequence)) ? 1 : 0;
        return sequence;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // Deadlines advance by the period, not from the current time, so lateness does not add up: at
    // 50 per second they stay 20 ms apart, and a sender that falls behind sends at once until it
    // has caught up.
    for (Clock::time_point next = start; next < end; next += period)
    {
        std::this_thread::sleep_until(next);
        sequence += port.send(Stamp(run, sender, sequence)) ? 1 : 0;
    }
    return sequence;
}

// One per receiving thread, which alone writes it; RunTraffic reads it after the join, so it needs
// no lock.
struct Receiver
{
    std::uint64_t received = 0;
    std::vector<std::int64_t> latenciesNs;
};

void Receive(const DatagramPort &port, int run, const std::atomic<bool> &stop,
             std::atomic<std::int64_t> &lastArrivalNs, std::atomic<std::uint64_t> &total,
             Receiver &into)
{
    std::string datagram;
    while (!stop)
    {
        const lobby::ReadStatus status = port.receive(datagram, ReceiveWaitMs);
        if (status == lobby::ReadStatus::Closed)
            return;
        // Drops timeouts as well as datagrams left over from another run, which would spoil the
        // counts and latencies.
        if (status != lobby::ReadStatus::Message || !IsOfRun(datagram, run))
            continue;
        const std::int64_t now = NowNs();
        into.latenciesNs.push_back(now - SentAtNs(datagram));
        ++into.received;
        ++total;
        lastArrivalNs = now;
    }
}

// Needs a non-empty, ascending list, since size() - 1 would wrap at zero. The rank is rounded
// down: for 10 values, 0.99 gives 8.91 and so index 8. The result is in microseconds.
double Percentile(const std::vector<std::int64_t> &sorted, double fraction)
{
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[at]) / 1000.0;
}
} // namespace

TrafficResult RunTraffic(const std::vector<DatagramPort> &ports, int run, double ratePerPlayer,
                         std::chrono::milliseconds duration)
{
    const std::size_t players = ports.size();
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> lastArrivalNs{NowNs()};
    std::atomic<std::uint64_t> total{0};
    // Sized before the threads start and not resized afterwards, because the threads hold
    // references to its elements.
    std::vector<Receiver> receivers(players);
    std::vector<std::thread> receiving;
    for (std::size_t i = 0; i < players; ++i)
        receiving.emplace_back(Receive, std::cref(ports[i]), run, std::cref(stop),
                               std::ref(lastArrivalNs), std::ref(total), std::ref(receivers[i]));

    // The small lead leaves time to create the sending threads before the first deadline.
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(10);
    const Clock::time_point end = start + duration;
    std::vector<std::uint64_t> sent(players);
    std::vector<std::thread> sending;
    for (std::size_t i = 0; i < players; ++i)
    {
        // Staggered, as players' frames are not in step.
        const auto offset =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                ratePerPlayer > 0 ? static_cast<double>(i) / (ratePerPlayer * players) : 0));
        // i and offset are captured by value because both change or end with the loop iteration
        // while the thread still runs.
        sending.emplace_back(
            [&, i, offset] {
                sent[i] =
                    Send(ports[i], run, static_cast<int>(i), ratePerPlayer, start + offset, end);
            });
    }
    for (std::thread &sender : sending)
        sender.join();

    TrafficResult result;
    for (std::uint64_t count : sent)
        result.sent += count;
    // Each datagram should reach every player but its sender: 4 players sending 100 each make 400
    // sent and 1200 expected.
    result.expected = result.sent * (players - 1);
    result.seconds = std::chrono::duration<double>(duration).count();
    const Clock::time_point drainEnd = Clock::now() + DrainMost;
    // Ends at the first of three events: everything has arrived, the overall limit has passed, or
    // no arrival has come for the quiet period.
    while (total < result.expected && Clock::now() < drainEnd &&
           NowNs() - lastArrivalNs < std::chrono::nanoseconds(DrainQuiet).count())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    for (std::thread &receiver : receiving)
        receiver.join();

    for (Receiver &receiver : receivers)
    {
        result.received += receiver.received;
        result.latenciesNs.insert(result.latenciesNs.end(), receiver.latenciesNs.begin(),
                                  receiver.latenciesNs.end());
    }
    return result;
}

// Takes its list by value, so sorting leaves the caller's order alone. An empty list gives the
// default summary, before Percentile and back() could touch it.
LatencySummary Summarise(std::vector<std::int64_t> latenciesNs)
{
    LatencySummary summary;
    if (latenciesNs.empty())
        return summary;
    std::sort(latenciesNs.begin(), latenciesNs.end());
    summary.p50Us = Percentile(latenciesNs, 0.50);
    summary.p99Us = Percentile(latenciesNs, 0.99);
    summary.maxUs = static_cast<double>(latenciesNs.back()) / 1000.0;
    return summary;
}
