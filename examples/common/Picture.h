// The steps with which every example's picture begins, and the walk over a frame tree.
#pragma once

class CEng_Frame;

// Sets the viewport, clears to the background colour, loads a perspective projection 45
// degrees high with the camera at the origin looking down -z, and an identity modelview. Then
// the state the scene's draws need, set again for every picture because draws leave some of
// it changed (particles and the font turn lighting on; particles leave depth testing off).
void StartPicture(int width, int height, float red = 0.1f, float green = 0.1f, float blue = 0.15f);

// Draws frame and its siblings, each child inside its parent's transform.
void DrawTree(CEng_Frame *frame);
