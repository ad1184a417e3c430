// The frame tree node: list maintenance, motion steps and drawing of its own objects.
#include <Engine/platform/GL.h>
#include <Engine/scene/Frame.h>
#include <Engine/scene/Transform.h>

#include <new>

CEng_Frame::CEng_Frame()
    : Objects(nullptr), Next(nullptr), Children(nullptr), Parent(nullptr), SpareFlag(0),
      SpareWord(0)
{
    // No rotation; the first GetEulerAngles normalises it to (1, 0, 0, 0).
    Orientation.Set(1, 0, 0, 0);
}

CEng_Frame::~CEng_Frame()
{
    CEng_Object *object = Objects;
    while (object)
    {
        CEng_Object *next = object->Next;
        // Memory only: what an object owns in turn is not released on this path.
        ::operator delete(object);
        object = next;
    }
}

void CEng_Frame::SetNext(CEng_Frame *next)
{
    Next = next;
}

CEng_Frame *CEng_Frame::GetNext()
{
    return Next;
}

void CEng_Frame::SetParent(CEng_Frame *parent)
{
    Parent = parent;
}

CEng_Frame *CEng_Frame::GetParent()
{
    return Parent;
}

bool CEng_Frame::AddObject(CEng_Object *object)
{
    if (!object)
        return false;
    object->SetParentFrame(this);
    if (!Objects)
    {
        Objects = object;
        return true;
    }
    CEng_Object *last = Objects;
    while (last->GetNext())
        last = static_cast<CEng_Object *>(last->GetNext());
    last->SetNext(object);
    return true;
}

bool CEng_Frame::AddFrame(CEng_Frame *frame)
{
    if (!frame)
        return false;
    frame->SetParent(this);
    if (!Children)
    {
        Children = frame;
        return true;
    }
    CEng_Frame *last = Children;
    while (last->GetNext())
        last = last->GetNext();
    last->SetNext(frame);
    return true;
}

bool CEng_Frame::Render()
{
    if (!Objects)
        return false;
    Update();
    glPushMatrix();
    Apply();
    for (CEng_Object *object = Objects; object;
         object = static_cast<CEng_Object *>(object->GetNext()))
        object->Render();
    glPopMatrix();
    return true;
}

bool CEng_Frame::Apply()
{
    ApplyTransform(Position, Orientation);
    return true;
}

bool CEng_Frame::Update()
{
    // The x and y components go crosswise: AngularVelocity.x turns about Y, .y about X.
    const CEng_Quaternion step(AngularVelocity.y, AngularVelocity.x, AngularVelocity.z);
    Orientation.PostMult(step);
    PrevPosition = Position;
    Position = Position + Velocity;
    return true;
}
