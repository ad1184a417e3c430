// Reading a file's bytes in place: a cursor over little-endian records that cannot run past
// the end. The engine's file formats are little-endian like every platform it runs on, so a
// record is read by copying its bytes.
#pragma once

#include <cstddef>
#include <cstring>

namespace EngineDetail
{
// A cursor that never moves past the end of its bytes: Take is only called for records that
// Holds (or a successful Read) has vouched for.
class Cursor
{
public:
    Cursor(const unsigned char *bytes, std::size_t size) : at(bytes), left(size) {}

    // Whether count records of recordSize bytes are still there.
    bool Holds(std::size_t count, std::size_t recordSize) const
    {
        return count <= left / recordSize;
    }

    // The next sizeof(T) bytes as a T; Holds must have said they are there.
    template <typename T> T Take()
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        at += sizeof(T);
        left -= sizeof(T);
        return value;
    }

    // The next sizeof(T) bytes, for reading the fields of a T one by one (copying the whole
    // record first and then reading its fields back costs a stalled load each); Holds must
    // have said they are there.
    template <typename T> const unsigned char *TakeRecord()
    {
        const unsigned char *record = at;
        Skip(sizeof(T));
        return record;
    }

    // Take with the check: false, without moving, when fewer than sizeof(T) bytes are left.
    template <typename T> bool Read(T &value)
    {
        if (!Holds(1, sizeof(T)))
            return false;
        value = Take<T>();
        return true;
    }

    std::size_t Left() const { return left; }

    // Moves on by count bytes; Holds(count, 1) must have said they are there.
    void Skip(std::size_t count)
    {
        at += count;
        left -= count;
    }

private:
    const unsigned char *at;
    std::size_t left;
};
} // namespace EngineDetail
