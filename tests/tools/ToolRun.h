// Runs the asset tools as the user would, in a scratch folder of their own, and reads what
// they write.
#pragma once

#include <ChildProcess.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using ToolResult = ProgramResult;

// Runs program with args (no shell involved), standard output and error captured.
ToolResult RunTool(const std::string &program, const std::vector<std::string> &args);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path &path);
void WriteText(const std::filesystem::path &path, const std::string &text);

// A fresh empty folder per test, removed afterwards.
class ScratchTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path scratch;
};
