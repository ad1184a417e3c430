// The library's identity: a function and a variable that hosts can use to check the link.
#include <Engine/Engine.h>

int nEngine = 0;

int fnEngine()
{
    return 42;
}
