// Running ImageMagick from tests: files written by another tool, and its own decode of them as
// the reference. POSIX only.
#pragma once

#include <ChildProcess.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

const char *const ImageMagickConvert = "/usr/bin/convert";

inline bool HasImageMagick()
{
    return access(ImageMagickConvert, X_OK) == 0;
}

// Runs a command line of plain words (no shell).
inline void RunCommand(const std::string &command)
{
    const ProgramResult run = RunProgram(Words(command));
    ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.err;
}

// Runs convert with the given arguments.
inline void Convert(const std::string &arguments)
{
    RunCommand(std::string(ImageMagickConvert) + " " + arguments);
}

inline std::vector<unsigned char> ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}
