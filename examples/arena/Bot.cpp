// The bot's loop and its closing report.
#include "Bot.h"

#include "Console.h"
#include "Game.h"
#include "Offscreen.h"

#include <algorithm>
#include <cstdlib>

namespace arena
{

namespace
{

constexpr double Step = 1.0 / 30;

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    const std::size_t at = std::min(values.size() - 1, std::size_t(fraction * values.size()));
    std::nth_element(values.begin(), values.begin() + long(at), values.end());
    return values[at];
}

void Summarise(const Measures &m)
{
    const double seconds = std::max(m.playSeconds, Step);
    Say("played %d frames in %.1f s: received %ld datagrams (%.0f a second); states drawn "
        "%.0f ms old at the median, %.0f ms at the 99th percentile; drawing %.0f frames a second",
        m.playFrames, m.playSeconds, m.datagramsReceived, m.datagramsReceived / seconds,
        Percentile(m.stateAgesMs, 0.5), Percentile(m.stateAgesMs, 0.99),
        m.drawSeconds > 0 ? m.playFrames / m.drawSeconds : 0.0);
}

} // namespace

int RunBot(const Options &options)
{
    // Pictures this small need no more than one of Mesa's rasteriser threads, and a game of
    // ten bots on one machine runs ten renderers.
    setenv("LP_NUM_THREADS", "1", 0);
    OffscreenContext gl;
    if (!gl.Create("arena", options.width, options.height))
        return 1;
    Game game(options);
    std::string error;
    if (!game.Load(options.assets))
        return 1;
    if (!game.Open(error))
    {
        Say("%s", error.c_str());
        return 1;
    }
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(options.waitSeconds);
    const auto step = std::chrono::duration_cast<Clock::duration>(Seconds(Step));
    Clock::time_point next = Clock::now();
    while (game.PlayFrames() < options.frames)
    {
        if (!game.Started() && Clock::now() > giveUp)
        {
            Say("no game started within %d s; giving up", options.waitSeconds);
            game.Leave();
            return 1;
        }
        if (!game.Frame(Step, Input{}, options.width, options.height))
        {
            Say("lost the connection to the server");
            return 1;
        }
        // A fixed step of game time per picture, paced by the real clock so that states go
        // out at their real rate; a bot that falls behind does not try to catch up.
        next = std::max(next + step, Clock::now() - step);
        game.AwaitDatagrams(next);
    }
    if (!WritePicture(options.out.c_str(), options.width, options.height))
    {
        Say("cannot write %s", options.out.c_str());
        return 1;
    }
    Say("wrote frame %d (%dx%d) to %s", options.frames, options.width, options.height,
        options.out.c_str());
    game.ReportPositions();
    Summarise(game.Measured());
    game.Leave();
    return 0;
}

} // namespace arena
