// One player's game from the first frame to the last: the lobby session, the own vehicle,
// the other players as they were last heard of, and the picture. The host (the window or the
// bot) owns the GL context and the clock and calls Frame once per picture.
#pragma once

#include "ArenaView.h"
#include "FrameRate.h"
#include "Options.h"
#include "RemotePlayer.h"
#include "Session.h"
#include "Vehicle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace arena
{

// What a run measured, for the closing report.
struct Measures
{
    long datagramsReceived = 0;
    double playSeconds = 0;
    std::vector<double> stateAgesMs; // one per remote player drawn per picture
    double drawSeconds = 0;          // spent drawing the pictures of play
    int playFrames = 0;
};

class Game
{
public:
    explicit Game(const Options &options);

    // Opens the session; false, with error saying why, when there is no game to play.
    bool Open(std::string &error);
    // Loads the assets into the current GL context.
    bool Load(const std::string &folder) { return view.Load(folder); }

    // Takes what the server sent, moves the own vehicle by dt seconds of game time (driven by
    // the input, or by the pilot for a bot), sends its state when due and draws the picture.
    // False once the connection to the server is lost.
    bool Frame(double dt, const Input &input, int width, int height);

    // Takes datagrams as they arrive until the deadline: a host with time to spare before its
    // next picture waits here, so that each state is stamped when it came.
    void AwaitDatagrams(Clock::time_point until);

    Phase CurrentPhase() const { return session.CurrentPhase(); }
    int SelfId() const { return session.SelfId(); }
    bool Started() const { return started; }
    int PlayFrames() const { return measures.playFrames; }
    const Measures &Measured() const { return measures; }
    // Says where each other player was drawn in the last picture.
    void ReportPositions() const;
    void Leave() { session.Leave(); }

private:
    void Receive(Seconds now);
    void Take(const std::string &datagram, Seconds now);
    void React(const std::vector<Notice> &notices);
    void Play(double dt, const Input &input);
    HudText Text() const;

    Options options;
    Session session;
    std::unique_ptr<Vehicle> self;
    std::map<int, RemotePlayer> remotes;
    std::map<int, Pose> drawn; // where each other player was drawn last
    ArenaView view;
    FrameRate rate;
    Clock::time_point opened;
    bool started = false;
    double gameTime = 0; // seconds since the start
    Measures measures;
};

} // namespace arena
