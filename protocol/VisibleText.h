// Text from the network made safe to show: nothing in it can reach a terminal as a control.
#pragma once

#include <string>
#include <string_view>

namespace protocol
{
// The text with every byte a terminal could interpret made visible: 0x00-0x1f in caret notation
// (^@ to ^_, so ESC is ^[), 0x7f as ^?, 0x80-0xff as \xNN in lower-case hex; every other byte
// unchanged.
std::string VisibleText(std::string_view text);
} // namespace protocol
