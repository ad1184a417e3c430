// A whole message as the log shows it.
#pragma once

#include <string>

// The message with its protocol bytes (header, raw byte fields, decimal fields, the line feeds
// between fields) as they are and each text field from a client made visible (controls in caret
// notation), so that a message with plain texts shows exactly as sent. A message that does not
// parse, or whose raw byte field holds a byte that opens a terminal escape sequence, shows its
// known header as it is and everything else visible.
std::string LoggedMessage(const std::string &message);
