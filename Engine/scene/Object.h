// The base of everything a frame draws: a position, an orientation, the link to the next
// object of its frame and a pointer back to that frame. Its three virtual operations stand in
// this slot order (Render, GetSize, Update) and the destructor is deliberately not virtual:
// classes built on it rely on that table layout, and a frame releases an object's memory
// without running any destructor.
#pragma once

#include <Engine/Export.h>
#include <Engine/math/Quaternion.h>
#include <Engine/math/Vector.h>

#include <cstdint>

class ENGINE_API CEng_Object
{
public:
    CEng_Object();
    // Copies are shallow: links and spare members are copied as they are.
    CEng_Object(const CEng_Object &) = default;
    CEng_Object &operator=(const CEng_Object &) = default;
    // Clears the links and Spare2; releases nothing.
    ~CEng_Object();

    // Draws nothing here; derived classes draw themselves.
    virtual bool Render();
    // The size of a CEng_Object record, whatever the object's class (88 with 32-bit pointers).
    virtual int GetSize();
    // A no-op that the library never calls.
    virtual bool Update();

    // Multiplies the current GL matrix by the translation (x, y, -z) of Position and then by
    // the rotations about X, Y and Z that GetEulerAngles gives for Orientation (which it
    // normalises). Pushes and pops nothing: the caller brackets it.
    bool Apply();

    void SetNext(CEng_Object *next);
    void *GetNext();
    void SetParentFrame(void *frame);
    void *GetParentFrame();

    CEng_Object *Next;      // next object of the owning frame's list, null at the end
    std::uint32_t Spare1;   // only copied
    std::uint32_t Spare2;   // only copied; 0 after construction and destruction
    void *ParentFrame;      // the CEng_Frame whose list holds this object
    CEng_Vector3D Position; // used by Apply
    CEng_Vector3D SpareVector1;
    CEng_Vector3D SpareVector2;
    CEng_Vector3D SpareVector3;
    std::uint32_t Spare3;        // only copied
    CEng_Quaternion Orientation; // used by Apply
};
