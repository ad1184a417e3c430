// The server's log: standard output, one entry at a time. Each entry is formatted completely and
// handed whole to the log's writer thread, so entries from different threads never mix and no
// thread of the lobby ever waits for standard output. Numbers are written in decimal. Text that
// came from the network goes through LoggedMessage (LoggedMessage.h) or VisibleText first, so that
// nothing a client sends can act on the operator's terminal.
#pragma once

#include <sstream>
#include <string>

// Queues the entry for standard output. While standard output is not read, entries past
// MaxLogBacklogBytes are dropped; once it drains, one entry tells how many.
void WriteLogEntry(const std::string &entry);
// Waits, for a little while at most, until every queued entry has been written.
void FlushLog();

// Where entries go instead of standard output (the fuzzer's is nowhere), each at once; null
// restores standard output. Called under the log's lock.
using LogSink = void (*)(const std::string &entry);
void SetLogSink(LogSink sink);

template <typename... Parts> void Log(const Parts &...parts)
{
    std::ostringstream entry;
    (entry << ... << parts);
    WriteLogEntry(entry.str());
}
