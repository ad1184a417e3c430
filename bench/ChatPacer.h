// Chats spread over several users so that none of them goes past the server's chat allowance.
#pragma once

#include <server/ChatRate.h>

#include <cstddef>
#include <vector>

class ChatPacer
{
public:
    explicit ChatPacer(std::size_t users);

    // The user who may chat next, after waiting until one may; users take turns.
    std::size_t Next(std::size_t length);

private:
    std::vector<ChatRate> rates;
    std::size_t turn = 0;
};
