// Starting the server's threads. Every thread runs detached: the tables it works on live for the
// whole run, and a thread of a dropped user ends on its own once it sees the drop, so nothing
// ever waits for one to finish.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

// False when the thread could not be created.
template <typename Body> bool StartThread(Body &&body)
{
    try
    {
        std::thread(std::forward<Body>(body)).detach();
        return true;
    }
    catch (const std::system_error &)
    {
        return false;
    }
}
