// A node of the frame tree: it owns a list of objects, moves and turns itself by fixed steps
// and draws its own objects inside its own transform. Children are linked but neither owned
// nor drawn: the host walks the tree and renders each frame it wants drawn.
#pragma once

#include <Engine/Export.h>
#include <Engine/math/Quaternion.h>
#include <Engine/math/Vector.h>
#include <Engine/scene/Object.h>

#include <cstdint>

class ENGINE_API CEng_Frame
{
public:
    CEng_Frame();
    // Copies are shallow and share the source's object list. The frame destroyed last must be
    // the only one still holding the list: set Objects to null on the other one first, or both
    // would release the same objects.
    CEng_Frame(const CEng_Frame &) = default;
    CEng_Frame &operator=(const CEng_Frame &) = default;
    // Releases the memory of every object on the list without running their destructors, so
    // objects must come from plain new. Children, siblings and the parent are left alone.
    ~CEng_Frame();

    void SetNext(CEng_Frame *next);
    CEng_Frame *GetNext();
    void SetParent(CEng_Frame *parent);
    CEng_Frame *GetParent();

    // Append to the end of the object or child list; false (and no change) for null. The
    // member's own Next is not touched, so it must be null and the member on no other list.
    bool AddObject(CEng_Object *object);
    bool AddFrame(CEng_Frame *frame);

    // With no objects: false, and nothing moves or is drawn. Otherwise one Update, then the
    // objects' Render calls in list order inside a pushed Apply.
    bool Render();
    // As CEng_Object::Apply, with the frame's Position and Orientation.
    bool Apply();
    // One step: Orientation turns by AngularVelocity (x about Y, y about X, z about Z, in
    // radians) and Position moves by Velocity, the old one kept in PrevPosition.
    bool Update();

    CEng_Vector3D Position;
    CEng_Vector3D PrevPosition;
    CEng_Vector3D Velocity;        // scene units per Update
    CEng_Vector3D AngularVelocity; // radians per Update
    CEng_Vector3D SpareVector1;
    CEng_Vector3D SpareVector2;
    CEng_Vector3D SpareVector3;
    CEng_Quaternion Orientation;
    CEng_Object *Objects; // first object, owned
    CEng_Frame *Next;     // next sibling
    CEng_Frame *Children; // first child
    CEng_Frame *Parent;
    unsigned char SpareFlag; // only copied
    std::uint32_t SpareWord; // only copied
};
