// The handshake, the requests and the datagram path of one lobby user.
#include "client/LobbyClient.h"

#include <net/Deadline.h>

#include <utility>

namespace lobby
{
namespace
{

// Runs one user's session over three sockets: a setup connection that trades a name for an id and
// a port, an own connection to that port for requests and events, and a UDP socket for datagrams.
// Requests need the own connection, so Connect has to succeed first. Steps that fail return false
// and leave their text in error_, while reads report a status instead. A lost own connection also
// sets lost_, which stays set until OpenOwnConnection succeeds again.
std::string Describe(ReadStatus status)
{
    switch (status)
    {
    case ReadStatus::Message:
        return "message";
    case ReadStatus::Timeout:
        return "timed out";
    case ReadStatus::Closed:
        return "connection lost";
    case ReadStatus::TooLong:
        return "message too long";
    }
    return "unknown";
}

} // namespace

LobbyClient::LobbyClient(ClientOptions options) : options_(std::move(options)) {}

bool LobbyClient::Fail(std::string error)
{
    error_ = std::move(error);
    return false;
}

void LobbyClient::Trace(TraceDirection direction, int serverPort, std::string_view bytes,
                        bool framed) const
{
    if (!options_.trace)
    {
        return;
    }
    // Framed messages get their terminator back, so the trace shows what crossed the wire; raw
    // bytes and datagrams are copied unchanged.
    options_.trace(direction, serverPort, framed ? Frame(bytes) : std::string(bytes));
}

bool LobbyClient::Connect(std::string_view name)
{
    // The order matters: Establish talks over the setup connection and learns ownPort_, which
    // OpenOwnConnection then dials. After a failure, whatever was opened stays open until
    // Disconnect or another attempt replaces it.
    if (!OpenSetupConnection() || !Establish(name) || !OpenOwnConnection())
    {
        return false;
    }
    setup_.Close();
    return true;
}

bool LobbyClient::ResolveServer()
{
    std::string error;
    // Success is remembered, so later calls reuse server_ without a lookup; a failure is not, so
    // the next call tries again. The port stays 0 here because ServerAt sets it on a copy.
    if (!resolved_ && !net::Resolve(options_.host, 0, server_, error))
    {
        return Fail(error);
    }
    resolved_ = true;
    return true;
}

net::Address LobbyClient::ServerAt(int port) const
{
    net::Address address = server_;
    address.port = static_cast<std::uint16_t>(port);
    return address;
}

bool LobbyClient::OpenSetupConnection()
{
    if (!ResolveServer())
    {
        // ResolveServer has already put its text in error_; the longer string is built from it
        // before Fail overwrites it.
        return Fail("setup connection: " + error_);
    }
    std::string error;
    net::Socket socket = net::ConnectTcp(ServerAt(options_.setupPort), options_.localHost,
                                         options_.timeoutMs, 0, error);
    if (!socket.IsOpen())
    {
        return Fail("setup connection: " + error);
    }
    setup_ = Connection(std::move(socket), options_.maxMessageLength);
    return true;
}

bool LobbyClient::Establish(std::string_view name)
{
    const std::string establish = EncodeEstablishConnection(name);
    if (!setup_.Send(establish))
    {
        return Fail("establish: cannot send the name");
    }
    Trace(TraceDirection::Sent, options_.setupPort, establish, true);
    const ReadResult reply = setup_.Read(options_.timeoutMs);
    if (reply.status == ReadStatus::Closed)
    {
        // What the server does when all its user slots are taken, or the name is too long.
        return Fail("establish: the server closed the connection (it is full, or the name is "
                    "too long)");
    }
    if (reply.status != ReadStatus::Message)
    {
        return Fail("establish: " + Describe(reply.status));
    }
    Trace(TraceDirection::Received, options_.setupPort, reply.message, true);
    const Event event = ParseEvent(reply.message);
    // Null when the reply parsed as some other event; id_ and ownPort_ then keep their earlier
    // values.
    const ReconnectPort *port = std::get_if<ReconnectPort>(&event);
    if (port == nullptr)
    {
        return Fail("establish: the reply is not a port");
    }
    id_ = port->id;
    ownPort_ = port->port;
    return true;
}

bool LobbyClient::OpenOwnConnection()
{
    if (!ResolveServer())
    {
        return Fail("own connection: " + error_);
    }
    std::string error;
    net::Socket socket = net::ConnectTcp(ServerAt(ownPort_), options_.localHost, options_.timeoutMs,
                                         options_.tcpReceiveBuffer, error);
    if (!socket.IsOpen())
    {
        return Fail("own connection: " + error);
    }
    own_ = Connection(std::move(socket), options_.maxMessageLength);
    lost_ = false;
    return true;
}

bool LobbyClient::SendRequest(const std::string &message)
{
    // Connection::Send tests this too, but its false would be taken below for a lost connection.
    // Refusing here leaves lost_ alone and the connection usable.
    if (!IsFrameable(message))
    {
        return Fail("the request holds a zero byte and cannot be sent");
    }
    // This limit is the fixed constant; options_.maxMessageLength bounds only what is read. A
    // message of exactly MaxMessageLength bytes still goes out.
    if (message.size() > MaxMessageLength)
    {
        return Fail("the request is longer than the server accepts (" +
                    std::to_string(MaxMessageLength) + " bytes)");
    }
    if (!own_.Send(message))
    {
        lost_ = true;
        return Fail("connection lost");
    }
    Trace(TraceDirection::Sent, ownPort_, message, true);
    return true;
}

bool LobbyClient::RequestUserList()
{
    // As with the other requests, true means the message was sent, not that the server agreed;
    // answers are read later through NextEvent or ReadMessage.
    return SendRequest(EncodeUserList());
}

bool LobbyClient::RequestGameList()
{
    return SendRequest(EncodeGameList());
}

bool LobbyClient::JoinGame(int gameSlot)
{
    return SendRequest(EncodeJoinGame(gameSlot));
}

bool LobbyClient::Ready(std::string_view playerText)
{
    return SendRequest(EncodeReady(playerText));
}

bool LobbyClient::LeaveGame(int gameSlot)
{
    return SendRequest(EncodeLeaveGame(gameSlot));
}

bool LobbyClient::SendChat(std::string_view text)
{
    return SendRequest(EncodeChat(text));
}

bool LobbyClient::Quit()
{
    // Only sends the request; the sockets stay open until Disconnect.
    return SendRequest(EncodeQuit());
}

bool LobbyClient::CreateGame(std::string_view gameName, std::string_view mapName, int capacity)
{
    return SendRequest(EncodeCreateGame(gameName, mapName, capacity));
}

bool LobbyClient::ReportDamage(int targetId, int amount)
{
    return SendRequest(EncodeDamage(targetId, amount));
}

EventResult LobbyClient::NextEvent(int timeoutMs)
{
    ReadResult read = ReadMessage(timeoutMs);
    if (read.status != ReadStatus::Message)
    {
        // Unknown only fills the slot here, so callers must check the status before the event.
        return {read.status, Unknown{}};
    }
    return {read.status, ParseEvent(read.message)};
}

bool LobbyClient::SendMessage(std::string_view message)
{
    return SendRequest(std::string(message));
}

bool LobbyClient::SendRaw(std::string_view bytes)
{
    if (!own_.SendRaw(bytes))
    {
        lost_ = true;
        return Fail("connection lost");
    }
    Trace(TraceDirection::Sent, ownPort_, bytes, false);
    return true;
}

ReadResult LobbyClient::ReadMessage(int timeoutMs)
{
    ReadResult read = own_.Read(timeoutMs);
    if (read.status == ReadStatus::Message)
    {
        Trace(TraceDirection::Received, ownPort_, read.message, true);
    }
    else if (read.status != ReadStatus::Timeout)
    {
        // Closed and TooLong both count as lost. A timeout does not, since a half-received message
        // stays buffered for the next call.
        lost_ = true;
    }
    return read;
}

bool LobbyClient::OpenUdp()
{
    if (!ResolveServer())
    {
        return Fail("datagram socket: " + error_);
    }
    std::string error;
    udp_ = net::BindUdp(options_.localHost, options_.udpReceiveBuffer, error);
    return udp_.IsOpen() || Fail("datagram socket: " + error);
}

bool LobbyClient::SendDatagram(std::string_view bytes)
{
    // Without an earlier successful lookup, server_ holds no address to send to.
    if (!resolved_ ||
        !net::SendTo(udp_.Get(), bytes.data(), static_cast<int>(bytes.size()), ServerAt(UdpPort())))
    {
        return Fail("datagram not sent");
    }
    Trace(TraceDirection::Sent, UdpPort(), bytes, false);
    return true;
}

ReadStatus LobbyClient::ReceiveDatagram(std::string &datagram, int timeoutMs)
{
    // One deadline covers all rounds of the loop, so dropped datagrams cannot prolong the wait.
    const net::Deadline deadline(timeoutMs);
    char buffer[64];
    int received;
    do
    {
        if (!udp_.IsOpen() || !net::WaitReadable(udp_.Get(), deadline.LeftMs()))
        {
            // A closed socket and a wait that found nothing both end up here, and IsOpen tells
            // them apart. Neither touches lost_, which concerns the own connection alone.
            return udp_.IsOpen() ? ReadStatus::Timeout : ReadStatus::Closed;
        }
        received = net::ReceiveFrom(udp_.Get(), buffer, sizeof buffer, nullptr);
        if (received < 0)
        {
            return ReadStatus::Closed;
        }
    } while (received > static_cast<int>(sizeof buffer));
    // A result of 64 ends the loop and is kept whole, while 65 is discarded and the next datagram
    // awaited. Zero is valid and gives an empty string with status Message.
    datagram.assign(buffer, static_cast<std::size_t>(received));
    Trace(TraceDirection::Received, UdpPort(), datagram, false);
    return ReadStatus::Message;
}

void LobbyClient::Disconnect()
{
    // The resolved address is kept, so a later Connect skips the lookup.
    setup_.Close();
    own_.Close();
    udp_.Close();
}

} // namespace lobby
