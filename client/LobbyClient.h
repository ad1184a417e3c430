// LobbyClient: one user of the lobby server, from the client's side. It makes the two-connection
// handshake, sends every request, turns every server message into an Event and carries the game
// datagrams over UDP. No call throws and none waits without a time-out: a lost connection shows
// up as a false result or a Closed status, with Error() saying what happened.
//
// Threads: one thread may read (NextEvent, ReadMessage, ReceiveDatagram) while another sends
// requests; connecting, opening UDP and Disconnect belong to the owner's thread.
#pragma once

#include "client/Framing.h"
#include "client/Messages.h"

#include <net/Net.h>
#include <net/Socket.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace lobby
{

enum class TraceDirection
{
    Sent,
    Received,
};

// Sees every message as it crosses the wire: which way, the server's port of its connection (the
// setup port, the user's own port, or the user's UDP port for a datagram) and the exact bytes,
// a TCP message's terminator included. Called on the thread that sent or read the message.
using MessageTrace =
    std::function<void(TraceDirection direction, int serverPort, std::string_view bytes)>;

struct ClientOptions
{
    std::string host = "127.0.0.1"; // the server, resolved once; its ports are fixed
    std::string localHost;          // the address to send from ("" lets the system pick)
    int setupPort = SetupPort;
    int timeoutMs = 5000; // for each connect, the reply of the handshake and a stalled send
    std::size_t maxMessageLength = MaxServerMessageLength; // longest message read
    int tcpReceiveBuffer = 0; // 0 keeps the system's size for the own connection
    int udpReceiveBuffer = 0; // likewise for the datagram socket
    MessageTrace trace;       // none by default
};

struct EventResult
{
    ReadStatus status;
    Event event; // meaningful only when status is Message
};

class LobbyClient
{
public:
    explicit LobbyClient(ClientOptions options = {});

    // The whole handshake: setup connection, establish, own connection. The setup connection is
    // closed once the own connection is up.
    bool Connect(std::string_view name);

    // The handshake step by step, for callers that stop part-way.
    bool OpenSetupConnection();
    // Sends ESTABLISH_CONNECTION on the setup connection and reads RECONNECT_PORT.
    bool Establish(std::string_view name);
    bool OpenOwnConnection();

    int Id() const { return id_; }           // -1 before Establish
    int OwnPort() const { return ownPort_; } // the server's TCP port for this user
    // The server's UDP port for this user: its ports keep their places from the setup port.
    int UdpPort() const { return options_.setupPort + (UdpPortBase - SetupPort) + id_; }
    const std::string &Error() const { return error_; } // why the last call failed
    // True once a send or read on the own connection has found it gone (or overrun): every
    // later request fails too. A request refused before sending leaves it false.
    bool ConnectionLost() const { return lost_; }

    // Requests on the own connection. A request that holds a zero byte or is longer than
    // MaxMessageLength is refused without sending anything: the server would drop the user.
    bool RequestUserList();
    bool RequestGameList();
    bool JoinGame(int gameSlot);
    bool Ready(std::string_view playerText);
    bool LeaveGame(int gameSlot);
    bool SendChat(std::string_view text);
    bool Quit();
    bool CreateGame(std::string_view gameName, std::string_view mapName, int capacity);
    bool ReportDamage(int targetId, int amount);

    // The next server message on the own connection, parsed.
    EventResult NextEvent(int timeoutMs);

    // Raw access to the own connection, for callers that speak the protocol themselves.
    bool SendMessage(std::string_view message); // adds the terminator
    bool SendRaw(std::string_view bytes);       // exactly these bytes
    ReadResult ReadMessage(int timeoutMs);
    Connection &SetupConnection() { return setup_; }
    Connection &OwnConnection() { return own_; }

    // Game datagrams. The server relays nothing to a player before it has received a datagram
    // from that player in the current game, so a player sends first.
    bool OpenUdp();
    int LocalUdpPort() const { return udp_.LocalPort(); }
    bool SendDatagram(std::string_view bytes); // to UdpPort() on the server
    // One datagram exactly as it arrived. One longer than 64 bytes is dropped, and the wait goes
    // on for the next.
    ReadStatus ReceiveDatagram(std::string &datagram, int timeoutMs);

    // Drops every socket at once, without QUIT: the server sees a lost connection.
    void Disconnect();

private:
    bool Fail(std::string error);
    // Resolves the host, the first time only; false, with the error set, when it cannot.
    bool ResolveServer();
    // The resolved server at one of its ports.
    net::Address ServerAt(int port) const;
    bool SendRequest(const std::string &message);
    // Shows bytes to the trace, if there is one; a TCP message gets its terminator back.
    void Trace(TraceDirection direction, int serverPort, std::string_view bytes, bool framed) const;

    ClientOptions options_;
    Connection setup_;
    Connection own_;
    net::Socket udp_;
    net::Address server_; // its host, once resolved
    bool resolved_ = false;
    int id_ = -1;
    int ownPort_ = -1;
    std::string error_;
    std::atomic<bool> lost_{false};
};

} // namespace lobby
