// A host program as a Windows game would be one: built against Engine.dll's import library,
// so the system loader maps the DLL at start-up. It reports what the library answers and
// fails unless the answers are the library's fixed ones.
#include <Engine/Engine.h>

#include <cstdio>

int main()
{
    const int answer = fnEngine();

    // A box asked as an object, as a frame asks whatever it holds.
    CEng_Box box(CEng_Point3D(), CEng_ColorRGB(), 1, 1, 1);
    CEng_Object &object = box;
    const int size = object.GetSize();

    std::printf("fnEngine() = %d\nnEngine = %d\nGetSize() = %d\n", answer, nEngine, size);
    return answer == 42 && nEngine == 0 && size == 88 ? 0 : 1;
}
