// Caret notation for the controls, hex escapes for every byte above ASCII.
#include <protocol/VisibleText.h>

namespace protocol
{
// Turns bytes into printable ASCII one at a time, keeping no state between them.
std::string VisibleText(std::string_view text)
{
    static const char Digits[] = "0123456789abcdef";
    std::string visible;
    visible.reserve(text.size());
    for (const char c : text)
    {
        // Where char is signed, 0xe9 would be negative and pass the control test below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
        {
            visible.push_back('^');
            // Flipping this bit turns ESC, 0x1b, into 0x5b, '['.
            visible.push_back(static_cast<char>(byte ^ 0x40));
        }
        else if (byte >= 0x80)
        {
            visible.append("\\x");
            visible.push_back(Digits[byte >> 4]);
            visible.push_back(Digits[byte & 0x0F]);
        }
        else
        {
            visible.push_back(c);
        }
    }
    return visible;
}
} // namespace protocol
