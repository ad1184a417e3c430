// freeglut's callbacks around one Game. freeglut calls plain functions, so the running game
// lives in this file's state for the length of the main loop.
#include "Window.h"

#include "Console.h"
#include "Game.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace arena
{

namespace
{

// A stalled window (dragged, or stopped in a debugger) should not make the vehicle jump.
constexpr double LongestStep = 0.1;
constexpr unsigned char Escape = 27;

struct Keys
{
    bool left = false, right = false, forward = false, back = false, fire = false;
};

struct WindowState
{
    std::unique_ptr<Game> game;
    Options options;
    Keys keys;
    int width = 0, height = 0;
    int status = 0;
    Clock::time_point last, giveUp;
};
WindowState state;

// The game's GL objects go while their context is still current, before the loop ends.
void Stop(int status)
{
    state.status = status;
    if (state.game)
        state.game->Leave();
    state.game.reset();
    glutLeaveMainLoop();
}

Input FromKeys(const Keys &keys)
{
    Input input;
    input.turn = float(keys.left) - float(keys.right);
    input.throttle = float(keys.forward) - float(keys.back);
    input.fire = keys.fire;
    return input;
}

// Called when idle, not only to redisplay: freeglut skips the redisplay of a window that is
// covered, and a covered player must still hear the server and send its state.
void Tick()
{
    if (!state.game)
        return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::min(Seconds(now - state.last).count(), LongestStep);
    state.last = now;
    if (!state.game->Frame(seconds, FromKeys(state.keys), state.width, state.height))
    {
        Say("lost the connection to the server");
        return Stop(1);
    }
    glutSwapBuffers();
    if (!state.game->Started() && now > state.giveUp)
    {
        Say("no game started within %d s; giving up", state.options.waitSeconds);
        return Stop(1);
    }
    if (state.options.frames > 0 && state.game->PlayFrames() >= state.options.frames)
    {
        Say("drew %d frames of play", state.game->PlayFrames());
        Stop(0);
    }
}

void Reshape(int width, int height)
{
    state.width = width;
    state.height = height > 0 ? height : 1;
}

// Keys held down drive; freeglut reports each press and release once (repeats are off).
void SetKey(int key, bool down)
{
    switch (key)
    {
    case 'a':
    case 'A':
        state.keys.left = down;
        break;
    case 'd':
    case 'D':
        state.keys.right = down;
        break;
    case 'w':
    case 'W':
        state.keys.forward = down;
        break;
    case 's':
    case 'S':
        state.keys.back = down;
        break;
    case ' ':
        state.keys.fire = down;
        break;
    default:
        break;
    }
}

void KeyDown(unsigned char key, int, int)
{
    if (key == 'q' || key == 'Q' || key == Escape)
        return Stop(0);
    SetKey(key, true);
}

void KeyUp(unsigned char key, int, int)
{
    SetKey(key, false);
}

// Arrow codes overlap letters (GLUT_KEY_LEFT is 'd'), so they are turned into the letters
// that do the same.
int ArrowAsLetter(int key)
{
    switch (key)
    {
    case GLUT_KEY_LEFT:
        return 'a';
    case GLUT_KEY_RIGHT:
        return 'd';
    case GLUT_KEY_UP:
        return 'w';
    case GLUT_KEY_DOWN:
        return 's';
    default:
        return 0;
    }
}

void ArrowDown(int key, int, int)
{
    SetKey(ArrowAsLetter(key), true);
}

void ArrowUp(int key, int, int)
{
    SetKey(ArrowAsLetter(key), false);
}

// Called when the window is closed, by the user or as the loop ends; the window's context is
// current then.
void Close()
{
    if (state.game)
        state.game->Leave();
    state.game.reset();
}

} // namespace

int RunWindow(const Options &options)
{
    state.options = options;
    state.game = std::make_unique<Game>(options);
    std::string error;
    if (!state.game->Open(error))
    {
        Say("%s", error.c_str());
        state.game.reset();
        return 1;
    }

    int argc = 1;
    char name[] = "arena";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(options.width, options.height);
    // Side by side by user id, so that two players on one screen both see their game.
    const int id = state.game->SelfId();
    glutInitWindowPosition((id % 2) * (options.width + 16), (id / 2 % 2) * (options.height + 40));
    glutCreateWindow(("Arena: " + protocol::VisibleText(options.name)).c_str());
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutIgnoreKeyRepeat(1);
    if (!state.game->Load(options.assets))
    {
        state.game->Leave();
        state.game.reset();
        return 1;
    }
    state.width = options.width;
    state.height = options.height;
    state.last = Clock::now();
    state.giveUp = state.last + std::chrono::seconds(options.waitSeconds);
    glutDisplayFunc(Tick);
    glutReshapeFunc(Reshape);
    glutKeyboardFunc(KeyDown);
    glutKeyboardUpFunc(KeyUp);
    glutSpecialFunc(ArrowDown);
    glutSpecialUpFunc(ArrowUp);
    glutCloseFunc(Close);
    glutIdleFunc(Tick);
    glutMainLoop();
    return state.status;
}

} // namespace arena
