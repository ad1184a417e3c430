// Paths for files a test writes: one prefix per test process, so parallel runs never meet.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

// A path in the scratch directory that no other test process uses.
inline std::string ScratchPath(const std::string &name)
{
    static const std::string prefix =
        ::testing::TempDir() + "scratch-" + std::to_string(std::random_device()()) + "-";
    return prefix + name;
}
