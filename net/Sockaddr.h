// The system's socket headers and the conversions between Address and the system's IPv4 socket
// address, the same on both systems once their headers are in. Internal to net/.
#pragma once

#include <net/Net.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>

#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace net
{
inline sockaddr_in ToSockaddr(const Address &address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(address.port);
    result.sin_addr.s_addr = htonl(address.host);
    return result;
}

inline Address FromSockaddr(const sockaddr_in &address)
{
    Address result;
    result.host = ntohl(address.sin_addr.s_addr);
    result.port = ntohs(address.sin_port);
    return result;
}
} // namespace net

namespace net
{
// The system's words for a failed name look-up's result code.
std::string ResolveErrorText(int code);
} // namespace net
