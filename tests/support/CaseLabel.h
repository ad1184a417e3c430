// Tables of cases: each case has a label, which names its test and is what a failure prints.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct ByLabel
{
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return info.param.label;
    }
};

template <typename Case> auto operator<<(std::ostream &out, const Case &c) -> decltype(c.label, out)
{
    return out << c.label;
}
