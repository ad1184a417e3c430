// The log shows every message a well-behaved peer sends exactly as sent, and a hostile text with
// its controls made visible while the protocol's own bytes around it stay as they are.
#include <server/LoggedMessage.h>

#include <CaseLabel.h>
#include <protocol/ClientMessages.h>
#include <protocol/ServerMessages.h>
#include <protocol/VisibleText.h>

#include <gtest/gtest.h>

#include <string>

using namespace protocol;

// One message and the log text expected for it, at file scope like the frame test's case type.
struct LoggedCase
{
    // Used as the test's name through ByLabel. GoogleTest wants such names to be unique within one
    // instantiation and made of letters, digits or underscores.
    const char *label;
    // The bytes before framing, so there is no terminator at the end, and a trailing zero is
    // already left out by the encoder.
    std::string message;
    // Because empty means unchanged, a case can't ask for an empty log text.
    std::string shown; // empty: the message itself
};

namespace
{
// Needs no set-up: LoggedMessage is called with the message alone, and each case stands by itself.
class LoggedMessageTest : public ::testing::TestWithParam<LoggedCase>
{
};

// Runs for three groups of cases: messages that must come out unchanged, messages whose texts
// carry controls, and messages that are shown visible after their header. The last group includes
// some that are well formed: a capacity of 28 is sent as 27, the escape byte, and with a name of
// [2J behind it the two would form a terminal sequence. There the whole rest is made visible, even
// the line feed between the names.
TEST_P(LoggedMessageTest, ShowsTheProtocolBytesAsTheyAreAndTheTextsVisible)
{
    const LoggedCase &c = GetParam();
    const std::string logged = LoggedMessage(c.message);
    // A failure prints the result through VisibleText, so the raw bytes don't act on the terminal
    // that shows the test output.
    EXPECT_EQ(logged, c.shown.empty() ? c.message : c.shown) << VisibleText(logged);
    // A second check that doesn't depend on the expected text, so a mistake in the table can't let
    // these bytes through. It covers escape and the range 0x80 to 0x9f, which terminals may take
    // as controls. Other low bytes are allowed, since headers, ids and separators are made of
    // them.
    for (const char byte : logged)
    {
        // Where char is signed, 0x9b would be negative and would never pass the comparison with
        // 0x80.
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_FALSE(b == 0x1b || (b >= 0x80 && b < 0xa0))
            << "a control reached the log: " << VisibleText(logged);
    }
}

// Every case leaves the last field empty, so the log must equal the message byte for byte, even
// where a field's value happens to be a control byte. Damage to user 9 carries the target as 10, a
// line feed, and a game of ten is accepted with that same byte. Join game -1 sends 0xff and damage
// of -20 sends 0xec; both lie above 0x9f and so pass the check for controls. An empty chat and a
// join of game 0 are the header alone.
INSTANTIATE_TEST_SUITE_P(
    WellBehaved, LoggedMessageTest,
    ::testing::Values(
        LoggedCase{"Establish", EncodeEstablishConnection("alice"), ""},
        LoggedCase{"UserList", EncodeUserList(), ""}, LoggedCase{"GameList", EncodeGameList(), ""},
        LoggedCase{"JoinGameZero", EncodeJoinGame(0), ""},
        LoggedCase{"JoinGame", EncodeJoinGame(9), ""},
        // What a client sends to learn that its earlier replies are complete.
        LoggedCase{"JoinGameOfNone", EncodeJoinGame(-1), ""},
        LoggedCase{"Ready", EncodeReady("red tank"), ""},
        LoggedCase{"LeaveGame", EncodeLeaveGame(2), ""},
        LoggedCase{"Chat", EncodeChat("hello bob"), ""},
        LoggedCase{"EmptyChat", EncodeChat(""), ""}, LoggedCase{"Quit", EncodeQuit(), ""},
        LoggedCase{"CreateGame", EncodeCreateGame("duel", "arena", 2), ""},
        // Capacity 11 goes as a line feed, 14 as a carriage return: the protocol's own bytes.
        LoggedCase{"CreateGameLineFeedCapacity", EncodeCreateGame("duel", "arena", 11), ""},
        LoggedCase{"CreateGameEmptyNames", EncodeCreateGame("", "", 3), ""},
        LoggedCase{"Damage", EncodeDamage(1, 30), ""},
        LoggedCase{"DamageToTheLastUser", EncodeDamage(9, -20), ""},
        LoggedCase{"DamageOfZero", EncodeDamage(0, 0), ""},
        LoggedCase{"ReconnectPort", ReconnectPortMessage(5557, 0), ""},
        LoggedCase{"UserListHeader", UserListHeaderMessage(), ""},
        LoggedCase{"UserListEntry", UserListEntryMessage(0, "alice", std::nullopt), ""},
        LoggedCase{"UserListEntryReady", UserListEntryMessage(1, "bob", std::string("blue")), ""},
        LoggedCase{"GameListHeader", GameListHeaderMessage(), ""},
        LoggedCase{"GameListEntry", GameListEntryMessage(3, "duel"), ""},
        LoggedCase{"JoinAccepted", JoinAcceptedMessage(2), ""},
        LoggedCase{"JoinAcceptedOfTen", JoinAcceptedMessage(10), ""},
        LoggedCase{"JoinRefused", JoinRefusedMessage(), ""},
        LoggedCase{"GameStart", GameStartMessage("arena"), ""},
        LoggedCase{"PlayerInfo", PlayerInfoMessage(0, "alice", "red tank", 5567), ""},
        LoggedCase{"PlayerInfoEmptyText", PlayerInfoMessage(9, "bob", "", 5576), ""},
        LoggedCase{"DamageHealth", DamageMessage(1, 80), ""},
        LoggedCase{"DamageHealthGone", DamageMessage(9, 0), ""},
        LoggedCase{"RelayedChat", EncodeChat("gg"), ""}),
    ByLabel());

// The fields are split first and only then made visible, so separators stay raw while the same
// byte inside a text doesn't. In the player info the first line feed ends the name and the last
// one starts the port; those between belong to the player text and come out as ^J. A create
// request splits at its first line feed, so the one in the map name is shown as ^J. Left raw, a
// line feed in a text could start a line that looks like one of the log's own.
INSTANTIATE_TEST_SUITE_P(
    HostileText, LoggedMessageTest,
    ::testing::Values(LoggedCase{"EstablishForgingLines", EncodeEstablishConnection("x\nID: 5\r"),
                                 "\x01\x01x^JID: 5^M"},
                      LoggedCase{"ChatClearingTheScreen",
                                 EncodeChat("\x1b[2J\x9b"
                                            "2J"),
                                 "\x01\x0d^[[2J\\x9b2J"},
                      LoggedCase{"ReadyText",
                                 EncodeReady("r\x1b"
                                             "c\ntotal = 9"),
                                 "\x01\x09r^[c^Jtotal = 9"},
                      LoggedCase{"CreateGameNames",
                                 EncodeCreateGame("g\x1b]0;own\x07", "m\r\ntotal = 9", 2),
                                 "\x01\x0f\x01g^[]0;own^G\nm^M^Jtotal = 9"},
                      LoggedCase{"UserListEntryTexts",
                                 UserListEntryMessage(1, "b\x1b[8m", std::string("t\n\x9b")),
                                 "\x02\x04"
                                 "1b^[[8m\nt^J\\x9b"},
                      LoggedCase{"GameListEntryName",
                                 GameListEntryMessage(3, "d\r\x1b"
                                                         "c"),
                                 "\x02\x05"
                                 "3d^M^[c"},
                      LoggedCase{"GameStartMap", GameStartMessage("\x1b[8m"), "\x02\x10^[[8m"},
                      LoggedCase{"PlayerInfoTexts", PlayerInfoMessage(0, "a\x9b", "r\nx\r\n", 5567),
                                 "\x02\x11"
                                 "0a\\x9b\nr^Jx^M^J\n5567"},
                      LoggedCase{"RelayedChat", EncodeChat("\r\x1b[1A"), "\x01\x0d^M^[[1A"}),
    ByLabel());

// A raw byte field that would open an escape sequence, or a message that does not parse: its
// known header as it is, everything after it visible.
INSTANTIATE_TEST_SUITE_P(
    Unparsed, LoggedMessageTest,
    ::testing::Values(
        LoggedCase{"CapacityOpeningAnEscape", EncodeCreateGame("[2J", "m", 28), "\x01\x0f^[[2J^Jm"},
        LoggedCase{"CreateGameWithoutLineFeed",
                   "\x01\x0f\x01"
                   "duel",
                   "\x01\x0f^Aduel"},
        LoggedCase{"JoinGameSlotOpeningAnEscape", EncodeJoinGame(0x9b), "\x01\x06\\x9b"},
        LoggedCase{"JoinGameWithMore",
                   "\x01\x06\x03"
                   "junk",
                   "\x01\x06^Cjunk"},
        LoggedCase{"LeaveGameSlotOpeningAnEscape", EncodeLeaveGame(0x1b), "\x01\x0a^["},
        LoggedCase{"DamageAmountOpeningAnEscape", EncodeDamage(0, 0x1b), "\x01\x12^A^["},
        LoggedCase{"DamageWithMore", "\x01\x12\x01\x02\x1b[2J", "\x01\x12^A^B^[[2J"},
        LoggedCase{"HealthOpeningAnEscape", DamageMessage(0, 0x9b), "\x02\x12^A\\x9b"},
        LoggedCase{"JoinAcceptedOpeningAnEscape", JoinAcceptedMessage(27), "\x02\x06y^["},
        LoggedCase{"UserListWithMore", "\x01\x04\x1b[2J", "\x01\x04^[[2J"},
        LoggedCase{"PlayerInfoWithoutPort",
                   "\x02\x11"
                   "0a\nb\x1b",
                   "\x02\x11"
                   "0a^Jb^["},
        LoggedCase{"ReconnectPortPadded",
                   "\x02\x03"
                   "05557\r",
                   "\x02\x03"
                   "05557^M"},
        LoggedCase{"UnknownType", "\x01\x1b[2J", "^A^[[2J"},
        LoggedCase{"UnknownCategory", "\x1b[2J", "^[[2J"}, LoggedCase{"HeaderCut", "\x02", "^B"}),
    ByLabel());
} // namespace
