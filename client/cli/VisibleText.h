// Stand-in until the shared wire module provides it.
#pragma once

#include <string>
#include <string_view>

namespace protocol
{
// Works byte by byte, so a UTF-8 é, bytes c3 a9, comes out as \xc3\xa9.
inline std::string VisibleText(std::string_view text)
{
    static const char Digits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text)
    {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20)
        {
            shown.push_back('^');
            // Newline, 0x0a, becomes 0x4a, shown as ^J.
            shown.push_back(static_cast<char>(byte + 0x40));
        }
        else if (byte == 0x7f)
        {
            shown += "^?";
        }
        else if (byte >= 0x80)
        {
            shown += "\\x";
            shown.push_back(Digits[byte >> 4]);
            shown.push_back(Digits[byte & 0x0F]);
        }
        else
        {
            shown.push_back(c);
        }
    }
    return shown;
}
} // namespace protocol
