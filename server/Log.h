// The server's log: standard output by default, one entry at a time. Each entry is formatted
// completely, then written and flushed under the log's own lock, so entries from different
// threads never mix. Numbers are written in decimal, texts as they are (control bytes included).
#pragma once

#include <sstream>
#include <string>

void WriteLogEntry(const std::string &entry);

// Where entries go instead of standard output (the fuzzer's is nowhere); null restores
// standard output. Called under the log's lock.
using LogSink = void (*)(const std::string &entry);
void SetLogSink(LogSink sink);

template <typename... Parts> void Log(const Parts &...parts)
{
    std::ostringstream entry;
    (entry << ... << parts);
    WriteLogEntry(entry.str());
}
