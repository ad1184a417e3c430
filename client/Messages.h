// The lobby's messages from the client's side: the encoding of every request and the parsing of
// every server message into a typed event, with the lobby's fixed numbers. They are the shared
// wire module's, named here in the client library's namespace too.
#pragma once

#include <protocol/ClientMessages.h>
#include <protocol/Events.h>
#include <protocol/Limits.h>
#include <protocol/Message.h>

namespace lobby
{
using namespace protocol;
} // namespace lobby
