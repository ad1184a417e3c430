// The goals a benchmark program checks itself against, printed after its usual report: each
// one a figure of this run (most often the ratio of two cases measured side by side) beside its
// target. The cases are told apart by name; with repetitions their median stands for them.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class GoalReporter : public benchmark::ConsoleReporter
{
public:
    GoalReporter();

    void ReportRuns(const std::vector<Run> &runs) override;

    // CPU seconds per iteration of the named case; 0 when it did not run.
    double Seconds(const std::string &name) const;
    // a's time over b's; 0 when either did not run.
    double Ratio(const std::string &a, const std::string &b) const;

private:
    std::map<std::string, double> seconds;
};

// One line: "goal  <what>  <value><unit>  (target <= <most>)  met|MISSED"; nothing is judged
// for a value of 0 (a case that did not run).
void PrintGoal(const std::string &what, double value, double most, const char *unit = "x");
// A figure for comparison that has no target: "      <what>  <value><unit>" (or "not
// measured" for 0).
void PrintFigure(const std::string &what, double value, const char *unit = "x");
// The heading of the goal lines.
void PrintGoalHeading(const char *title);
