// The drawable-object base: initial values, the no-op virtual operations and Apply.
#include <Engine/scene/Object.h>
#include <Engine/scene/Transform.h>

// Hosts and derived classes on 32-bit Windows depend on this record size and on GetSize
// reporting it.
static_assert(sizeof(void *) != 4 || sizeof(CEng_Object) == 88,
              "CEng_Object must stay an 88-byte record in 32-bit builds");

CEng_Object::CEng_Object() : Next(nullptr), Spare1(0), Spare2(0), ParentFrame(nullptr), Spare3(0)
{
    // No rotation; the first GetEulerAngles normalises it to (1, 0, 0, 0).
    Orientation.Set(1, 0, 0, 0);
}

CEng_Object::~CEng_Object()
{
    Next = nullptr;
    ParentFrame = nullptr;
    Spare2 = 0;
}

bool CEng_Object::Render()
{
    return true;
}

int CEng_Object::GetSize()
{
    return int(sizeof(CEng_Object));
}

bool CEng_Object::Update()
{
    return true;
}

bool CEng_Object::Apply()
{
    ApplyTransform(Position, Orientation);
    return true;
}

void CEng_Object::SetNext(CEng_Object *next)
{
    Next = next;
}

void *CEng_Object::GetNext()
{
    return Next;
}

void CEng_Object::SetParentFrame(void *frame)
{
    ParentFrame = frame;
}

void *CEng_Object::GetParentFrame()
{
    return ParentFrame;
}
