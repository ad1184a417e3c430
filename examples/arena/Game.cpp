// The frame of a player: network in, own move, network out, picture.
#include "Game.h"

#include "Console.h"
#include "Pilot.h"

#include <cstdio>
#include <thread>

namespace arena
{

namespace
{

// A frame reads at most this many datagrams; ten players at 20 a second need far fewer.
constexpr int DatagramsPerFrame = 256;

} // namespace

Game::Game(const Options &options) : options(options), session(options) {}

bool Game::Open(std::string &error)
{
    opened = Clock::now();
    return session.Open(error);
}

bool Game::Frame(double dt, const Input &input, int width, int height)
{
    const Clock::time_point now = Clock::now();
    if (!session.Poll(now))
        return false;
    if (session.CurrentPhase() != Phase::Waiting && !started)
    {
        started = true;
        self = std::make_unique<Vehicle>(session.SelfId());
    }
    const Seconds clock = now - opened;
    if (started)
    {
        Receive(clock);
        React(session.TakeNotices());
        Play(dt, input);
    }

    drawn.clear();
    std::map<int, std::pair<Pose, Colour>> vehicles;
    for (auto &[id, remote] : remotes)
    {
        if (!remote.HasState() || !session.Players().IsPresent(id))
            continue;
        drawn[id] = remote.At(clock);
        vehicles[id] = {drawn[id], session.Players().Find(id)->colour};
        if (started)
            measures.stateAgesMs.push_back(remote.Age(clock).count() * 1000);
        if (remote.TakeShot())
            view.Particles().Shot(id, drawn[id].x, drawn[id].z, remote.Newest().heading,
                                  float(gameTime));
    }
    if (self && session.Players().IsPresent(self->State().id))
    {
        const PlayerState &own = self->State();
        vehicles[own.id] = {Pose{own.x, own.z, Facing(own.heading)},
                            session.Players().Find(own.id)->colour};
    }
    const Clock::time_point drawStart = Clock::now();
    view.Particles().Advance(float(gameTime));
    view.Draw(width, height, vehicles, Text());
    rate.Tick(dt);
    if (started)
    {
        measures.drawSeconds += Seconds(Clock::now() - drawStart).count();
        ++measures.playFrames;
        measures.playSeconds += dt;
    }
    return true;
}

void Game::Receive(Seconds now)
{
    std::string datagram;
    for (int i = 0; i < DatagramsPerFrame && session.ReceiveDatagram(datagram); ++i)
        Take(datagram, now);
}

void Game::AwaitDatagrams(Clock::time_point until)
{
    std::string datagram;
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        if (!started || !session.ReceiveDatagram(datagram, int(left.count())))
            std::this_thread::sleep_until(until);
        else
            Take(datagram, Clock::now() - opened);
    }
}

void Game::Take(const std::string &datagram, Seconds now)
{
    ++measures.datagramsReceived;
    TakeDatagram(datagram, session.SelfId(), session.Players(), remotes, now);
}

void Game::React(const std::vector<Notice> &notices)
{
    for (const Notice &notice : notices)
    {
        const auto at = drawn.find(notice.id);
        if (notice.id == session.SelfId() && self)
            view.Particles().Hit(notice.id, self->State().x, self->State().z, float(gameTime));
        else if (at != drawn.end() && notice.kind != Notice::Left)
            view.Particles().Hit(notice.id, at->second.x, at->second.z, float(gameTime));
    }
}

void Game::Play(double dt, const Input &input)
{
    gameTime += dt;
    if (session.CurrentPhase() != Phase::Playing)
        return;
    const Input driven = options.bot ? Steer(self->State(), drawn) : input;
    if (self->Drive(driven, dt))
    {
        const PlayerState &own = self->State();
        view.Particles().Shot(own.id, own.x, own.z, own.heading, float(gameTime));
        const int target = FindHit(own.x, own.z, own.heading, drawn);
        if (target >= 0)
        {
            session.ReportHit(target, options.damage);
            Say("hit %s for %d",
                protocol::VisibleText(session.Players().Find(target)->name).c_str(),
                options.damage);
        }
    }
    std::string datagram;
    if (self->NextDatagram(dt, datagram))
        session.SendState(datagram);
}

HudText Game::Text() const
{
    HudText text;
    char line[96];
    for (const auto &[id, player] : session.Players().Players())
    {
        const char *state = player.present ? "" : player.health <= 0 ? "  out" : "  left";
        std::snprintf(line, sizeof line, "%-12.12s %4d%s%s", player.name.c_str(), player.health,
                      state, id == session.SelfId() ? "  (you)" : "");
        text.players.push_back({line, player.colour});
    }
    const int latency = session.LatencyMs();
    char rateText[32] = "--";
    if (rate.PerSecond() >= 0)
        std::snprintf(rateText, sizeof rateText, "%.1f", rate.PerSecond());
    std::snprintf(line, sizeof line, "ping %s  %s fps",
                  latency < 0 ? "--" : (std::to_string(latency) + " ms").c_str(), rateText);
    text.status = line;
    if (!options.bot)
        text.keys = "arrows/WASD drive  space fire  Q leave";
    if (session.CurrentPhase() == Phase::Waiting)
        text.banner = "waiting for players " + std::to_string(session.Listed()) + "/" +
                      std::to_string(session.Capacity());
    else if (session.CurrentPhase() == Phase::Out)
        text.banner = "you are out";
    return text;
}

void Game::ReportPositions() const
{
    for (const auto &[id, pose] : drawn)
    {
        const Player *player = session.Players().Find(id);
        const Pixel pixel = view.TurretPixel(pose.x, pose.z);
        Say("drew player %d %s in %s at %.2f %.2f, pixel %d %d%s", id,
            protocol::VisibleText(player->name).c_str(),
            protocol::VisibleText(player->colourName).c_str(), pose.x, pose.z, pixel.x, pixel.y,
            pixel.visible ? "" : " (outside the picture)");
    }
}

} // namespace arena
