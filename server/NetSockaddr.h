// Conversions between the sockets layer's Address and the system's IPv4 socket address, the same
// on both systems once their headers are in.
#pragma once

#include <server/Net.h>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

namespace Net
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
} // namespace Net
