// The trailing-zero rule of raw byte fields.
#include <protocol/Message.h>

namespace protocol
{
std::string WithoutTrailingZeros(std::string message)
{
    while (message.size() > 2 && message.back() == '\0')
        message.pop_back();
    return message;
}
} // namespace protocol
