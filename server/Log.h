// The server's log: standard output, one entry at a time. Each entry is formatted completely, then
// written and flushed under the log's own lock, so entries from different threads never mix.
// Numbers are written in decimal, texts as they are (control bytes included).
#pragma once

#include <sstream>
#include <string>

void WriteLogEntry(const std::string &entry);

template <typename... Parts> void Log(const Parts &...parts)
{
    std::ostringstream entry;
    (entry << ... << parts);
    WriteLogEntry(entry.str());
}
