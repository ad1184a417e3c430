#include "Picture.h"

#include <Engine/Engine.h>

#include <GL/gl.h>

void StartPicture(int width, int height, float red, float green, float blue)
{
    glViewport(0, 0, width, height);
    glClearColor(red, green, blue, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double top = 0.41, right = top * width / height; // tan(22.5 degrees)
    glFrustum(-right, right, -top, top, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING); // boxes have no normals: lit, they would be black
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D); // particles and models are textured only when this is on
    glColor3f(1, 1, 1);
}

void DrawTree(CEng_Frame *frame)
{
    for (; frame; frame = frame->GetNext())
    {
        frame->Render(); // one step of its motion, then its own objects
        glPushMatrix();
        frame->Apply();
        DrawTree(frame->Children);
        glPopMatrix();
    }
}
