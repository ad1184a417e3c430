// The window half of the examples: GLUT makes the window and its GL context and calls back
// for each picture. Its callbacks are plain functions, so the running scene lives in this
// file's state for the length of the main loop.
#include "Example.h"

#include <GL/freeglut.h>

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

ExampleScene *running = nullptr;
int framesLeft = 0; // 0: until the window is closed
int width = 0, height = 0;
Clock::time_point last;

// Called as the window closes, by the user or when the loop is left; its context is still
// current, so the scene's GL objects can go.
void Close()
{
    if (running)
        running->Unload();
    running = nullptr;
}

void Stop()
{
    Close();
    glutLeaveMainLoop();
}

void Display()
{
    if (!running)
        return;
    const Clock::time_point now = Clock::now();
    running->Draw(std::chrono::duration<float>(now - last).count(), width, height);
    last = now;
    glutSwapBuffers();
    if (framesLeft > 0 && --framesLeft == 0)
        Stop();
}

void Reshape(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight > 0 ? newHeight : 1;
}

void Keyboard(unsigned char key, int, int)
{
    if (key == 'q' || key == 'Q' || key == 27)
        Stop();
}

} // namespace

int RunInWindow(const ExampleOptions &options, ExampleScene &scene)
{
    int argc = 1;
    char *argv[] = {const_cast<char *>(options.program), nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(options.width, options.height);
    glutCreateWindow(options.program);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    // From here on a GL context is current on this thread: the engine can draw.
    if (!scene.Load(options.assets))
        return 1;
    running = &scene;
    framesLeft = options.frames;
    width = options.width;
    height = options.height;
    last = Clock::now();
    glutDisplayFunc(Display);
    glutReshapeFunc(Reshape);
    glutKeyboardFunc(Keyboard);
    glutCloseFunc(Close);
    glutIdleFunc(glutPostRedisplay);
    glutMainLoop();
    return 0;
}
