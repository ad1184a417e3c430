// freeglut's callbacks around one Demo. freeglut calls plain functions, so the running demo
// lives in this file's state for the length of the main loop.
#include "Window.h"

#include "Demo.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{

using Clock = std::chrono::steady_clock;

struct WindowState
{
    std::unique_ptr<Demo> demo;
    int framesWanted = 0;
    int framesDrawn = 0;
    int width = 0;
    int height = 0;
    Clock::time_point last;
};
WindowState state;

// The demo's GL objects go while their context is still current, before the loop ends.
void Stop()
{
    state.demo.reset();
    glutLeaveMainLoop();
}

void Display()
{
    if (!state.demo)
        return;
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - state.last).count();
    state.last = now;
    state.demo->Picture(seconds, state.width, state.height);
    glutSwapBuffers();
    if (++state.framesDrawn == state.framesWanted)
        Stop();
}

void Reshape(int width, int height)
{
    state.width = width;
    state.height = height > 0 ? height : 1;
}

void Keyboard(unsigned char key, int, int)
{
    if (state.demo && state.demo->Key(key) == Demo::KeyResult::Quit)
        Stop();
}

// Called when the window is closed, by the user or as the loop ends; the window's context is
// current then.
void Close()
{
    state.demo.reset();
}

} // namespace

int RunWindow(const DemoOptions &options)
{
    int argc = 1;
    char name[] = "engine-demo";
    char *argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(options.width, options.height);
    glutCreateWindow("Engine demo");
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);

    state.demo = std::make_unique<Demo>(options.fixedStep, options.particles);
    if (!state.demo->Load(options.assets))
    {
        state.demo.reset();
        return 1;
    }
    state.framesWanted = options.frames;
    state.width = options.width;
    state.height = options.height;
    state.last = Clock::now();
    glutDisplayFunc(Display);
    glutReshapeFunc(Reshape);
    glutKeyboardFunc(Keyboard);
    glutCloseFunc(Close);
    glutIdleFunc(glutPostRedisplay);

    const Clock::time_point start = Clock::now();
    glutMainLoop();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("engine-demo: drew %d frames in %.1f s\n", state.framesDrawn, seconds);
    return 0;
}
