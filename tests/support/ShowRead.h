// What a read of a framed connection came to, as a test compares it: the message itself, or
// "<timed out>", "<closed>", "<too long>".
#pragma once

#include <protocol/Frame.h>

#include <string>

inline std::string ShowRead(const protocol::ReadResult &read)
{
    switch (read.status)
    {
    case protocol::ReadStatus::Message:
        return read.message;
    case protocol::ReadStatus::Timeout:
        return "<timed out>";
    case protocol::ReadStatus::Closed:
        return "<closed>";
    case protocol::ReadStatus::TooLong:
        return "<too long>";
    }
    return "<?>";
}
