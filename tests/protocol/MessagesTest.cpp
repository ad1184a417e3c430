// The wire module's messages byte for byte: every request a client encodes, every message the
// server builds, and what a client parses out of each (this program also runs under Wine).
#include <protocol/ClientMessages.h>
#include <protocol/Events.h>
#include <protocol/Message.h>
#include <protocol/ServerMessages.h>
#include <protocol/VisibleText.h>

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace
{
using namespace protocol;

// Spells a message out as numbers, for text with a zero byte in it: a string built from a plain
// literal would stop at the first zero. Values above 127 keep their bit pattern when narrowed to
// char, so 0xff becomes the byte that reads back as -1.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

TEST(ClientMessages, EncodeEveryRequestWithTheTrailingZeroRule)
{
    // Each encoder has already run by the time the table is built, so the loop only compares.
    struct Case
    {
        const char *what;
        std::string encoded;
        std::string expected;
    };
    // The expected bytes follow three rules. A zero in last place is left out, since the frame's
    // terminator stands for it, but a zero further in stays, as in the create for one. Damage
    // sends the target plus one, so user 1 goes as 2 and target -1 becomes a zero. Capacity goes
    // as one less, so 2 is sent as 1. Numbers keep their low 8 bits: -20 is 0xec, and 256 is 0. A
    // literal is split after an escape where the next letter, such as the a of alice, would be
    // read as another hex digit.
    const Case cases[] = {
        {"establish", EncodeEstablishConnection("alice"),
         "\x01\x01"
         "alice"},
        {"user list", EncodeUserList(), "\x01\x04"},
        {"game list", EncodeGameList(), "\x01\x05"},
        {"join game 3", EncodeJoinGame(3), "\x01\x06\x03"},
        {"join game 0 is the header alone", EncodeJoinGame(0), "\x01\x06"},
        {"join game -1 is its low 8 bits", EncodeJoinGame(-1), "\x01\x06\xff"},
        {"join game 256 is game 0", EncodeJoinGame(256), "\x01\x06"},
        {"ready", EncodeReady("red"), "\x01\x09red"},
        {"leave game 2", EncodeLeaveGame(2), "\x01\x0a\x02"},
        {"leave game 0", EncodeLeaveGame(0), "\x01\x0a"},
        {"chat", EncodeChat("hi there"), "\x01\x0dhi there"},
        {"quit", EncodeQuit(), "\x01\x0e"},
        {"create", EncodeCreateGame("duel", "dust", 2),
         "\x01\x0f\x01"
         "duel\ndust"},
        {"create for one has a zero inside", EncodeCreateGame("a", "b", 1),
         Bytes({1, 15, 0, 'a', '\n', 'b'})},
        {"damage", EncodeDamage(1, 30), "\x01\x12\x02\x1e"},
        {"damage of -20", EncodeDamage(0, -20), "\x01\x12\x01\xec"},
        {"damage of 0 leaves the amount out", EncodeDamage(4, 0), "\x01\x12\x05"},
        {"damage to -1 of 0 is the header alone", EncodeDamage(-1, 256), "\x01\x12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.encoded, c.expected) << c.what;
}

// Gives the event as the kind the test expects. A wrong kind is a failed check but not a crash:
// the caller then reads default fields. On a match the reference points into the event itself, so
// the event must live as long as the reference is used.
template <typename Kind> const Kind &As(const Event &event)
{
    // Static, so that the fallback reference is still valid after the return.
    static const Kind none{};
    const Kind *kind = std::get_if<Kind>(&event);
    EXPECT_NE(kind, nullptr) << "event " << event.index();
    return kind != nullptr ? *kind : none;
}

TEST(ServerMessages, BuildEveryMessageThatClientsParseBack)
{
    // The id digit follows the port with nothing between them: 5559 and 2 give 55592.
    EXPECT_EQ(ReconnectPortMessage(5559, 2), "\x02\x03"
                                             "55592");
    // The parsed event is a temporary that lasts to the end of this statement, long enough to read
    // one field.
    EXPECT_EQ(As<ReconnectPort>(ParseEvent(ReconnectPortMessage(5566, 9))).port, 5566);
    EXPECT_EQ(As<ReconnectPort>(ParseEvent(ReconnectPortMessage(5566, 9))).id, 9);

    EXPECT_EQ(UserListHeaderMessage(), "\x02\x04");
    EXPECT_TRUE(std::holds_alternative<UserListHeader>(ParseEvent(UserListHeaderMessage())));
    // Without a player text the line feed after the name is left out too.
    EXPECT_EQ(UserListEntryMessage(3, "bob", std::nullopt), "\x02\x04"
                                                            "3bob");
    EXPECT_EQ(UserListEntryMessage(3, "bob", std::string("red\nfast")), "\x02\x04"
                                                                        "3bob\nred\nfast");
    // Named rather than temporary, because the entry below refers into it over several statements.
    const Event listed = ParseEvent(UserListEntryMessage(3, "bob", std::string("red\nfast")));
    const UserListEntry &entry = As<UserListEntry>(listed);
    EXPECT_EQ(entry.id, 3);
    EXPECT_EQ(entry.name, "bob");
    // Only the first line feed ends the name; later ones belong to the player text.
    EXPECT_EQ(entry.playerText, std::optional<std::string>("red\nfast"));

    EXPECT_EQ(GameListHeaderMessage(), "\x02\x05");
    EXPECT_EQ(GameListEntryMessage(7, "duel"), "\x02\x05"
                                               "7duel");
    EXPECT_EQ(As<GameListEntry>(ParseEvent(GameListEntryMessage(7, "duel"))).slot, 7);

    EXPECT_EQ(JoinAcceptedMessage(4), "\x02\x06y\x04");
    // 128 is the byte 0x80, negative as a signed char. It must come back as 128, so capacity is
    // read unsigned, while health in the damage message is read signed.
    EXPECT_EQ(As<JoinAccepted>(ParseEvent(JoinAcceptedMessage(128))).capacity, 128);
    EXPECT_EQ(JoinRefusedMessage(), "\x02\x06n");
    EXPECT_TRUE(std::holds_alternative<JoinRefused>(ParseEvent(JoinRefusedMessage())));

    EXPECT_EQ(GameStartMessage("arena"), "\x02\x10"
                                         "arena");
    EXPECT_EQ(As<GameStart>(ParseEvent(GameStartMessage("arena"))).map, "arena");

    EXPECT_EQ(PlayerInfoMessage(1, "al", "red\nfast", 5568), "\x02\x11"
                                                             "1al\nred\nfast\n5568");
    // The player text holds a line feed of its own, so the name has to end at the first one and
    // the port has to start after the last.
    const Event told = ParseEvent(PlayerInfoMessage(1, "al", "r\nf", 5568));
    const PlayerInfo &info = As<PlayerInfo>(told);
    EXPECT_EQ(info.id, 1);
    EXPECT_EQ(info.name, "al");
    EXPECT_EQ(info.playerText, "r\nf");
    EXPECT_EQ(info.udpPort, 5568);
}

TEST(ServerMessages, DamageCarriesTheHealthsLowByteAndLeavesAZeroToTheTerminator)
{
    struct Case
    {
        int target;
        int health;
        std::string expected;
        int parsedHealth;
    };
    // The target goes as one more, so 9 is 0x0a. Health keeps only its low byte and is read back
    // signed: 300 is 256 + 44, so 0x2c arrives and the client sees 44, while 256 leaves a zero
    // that is dropped and read as 0.
    const Case cases[] = {
        {0, 70, "\x02\x12\x01\x46", 70},  {2, -20, "\x02\x12\x03\xec", -20},
        {9, 0, "\x02\x12\x0a", 0},        {1, 256, "\x02\x12\x02", 0},
        {1, 300, "\x02\x12\x02\x2c", 44},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(DamageMessage(c.target, c.health), c.expected) << c.health;
        // Parses the expected bytes, not the built ones, so that a mistake shared by builder and
        // parser can't cancel out.
        const Event event = ParseEvent(c.expected);
        const Damage &damage = As<Damage>(event);
        EXPECT_EQ(damage.target, c.target) << c.health;
        EXPECT_EQ(damage.health, c.parsedHealth) << c.health;
    }
}

TEST(Events, WhatIsNotAServerMessageIsKeptWhole)
{
    // Chat reaches clients with the client category still in front, so the parser has to accept
    // this one message that doesn't start with 2.
    EXPECT_EQ(As<Chat>(ParseEvent("\x01\x0dhello")).text, "hello");
    const std::string unknown[] = {
        "",
        "\x02",
        "\x03\x04",
        "\x02\x63",
        "\x02\x03"
        "555",            // a port without an id
        "\x02\x04x",      // a user id that is no digit
        "\x02\x06ya\x01", // a join reply too long
        "\x02\x11"
        "1al\n5568",            // player info without its player text
        "\x02\x12\x01\x02\x03", // damage too long
    };
    for (const std::string &message : unknown)
        EXPECT_EQ(As<Unknown>(ParseEvent(message)).bytes, message) << VisibleText(message);
}

TEST(Message, ByteAtReadsSignedBytesAndZeroPastTheEnd)
{
    // Reading zero past the end is what gives a dropped trailing zero its value back.
    const std::string message = Bytes({1, 0x7f, 0x80, 0xff});
    EXPECT_EQ(ByteAt(message, 0), 1);
    EXPECT_EQ(ByteAt(message, 1), 127);
    EXPECT_EQ(ByteAt(message, 2), -128);
    EXPECT_EQ(ByteAt(message, 3), -1);
    EXPECT_EQ(ByteAt(message, 4), 0);
    EXPECT_TRUE(Is(message, FROM_CLIENT, static_cast<MessageType>(0x7f)));
}

TEST(VisibleText, MakesEveryByteATerminalCouldInterpretVisible)
{
    struct Case
    {
        std::string text;
        std::string visible;
    };
    // A control byte is shown as a caret and the character 0x40 above it, so 0x1b becomes ^[ and
    // 0x0a becomes ^J. Bytes from 0x80 up are shown in hex one by one, even when they form a UTF-8
    // letter. Caret and backslash stay as they are, so the result can't be turned back into the
    // original bytes with certainty.
    const Case cases[] = {
        {"plain text, ~ and all", "plain text, ~ and all"},
        {Bytes({0}), "^@"},
        {"\x01\x1f", "^A^_"},
        {"\x1b[31mred", "^[[31mred"},
        {"line\nfeed\r\t", "line^Jfeed^M^I"},
        {"\x7f", "^?"},
        {"\x80\xff\xc3\xa9", "\\x80\\xff\\xc3\\xa9"},
        {" ^\\", " ^\\"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VisibleText(c.text), c.visible) << c.visible;
}
} // namespace
