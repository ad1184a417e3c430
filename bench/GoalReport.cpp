/*
 * Keeps the CPU time per iteration of each case as its results are printed, then turns those times
 * into ratios and goal lines. ReportRuns fills the table while the benchmarks run, so Seconds and
 * Ratio have figures to give only afterwards. A 0 stands for a case without a figure, and the
 * print functions show it as not measured.
 */
#include "GoalReport.h"

#include <cstdio>
#include <unistd.h>

// Colours only on a terminal, as the library's own reporter does.
GoalReporter::GoalReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
{
}

void GoalReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs)
    {
        // Repetitions share one run_name, so each overwrites the one before and the median,
        // reported after them, is what stays. Other aggregates, such as the mean, are passed over.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.iterations > 0 && !run.error_occurred &&
            (median || run.run_type == Run::RT_Iteration))
            seconds[run.run_name.str()] = run.cpu_accumulated_time / double(run.iterations);
    }
}

double GoalReporter::Seconds(const std::string &name) const
{
    const auto found = seconds.find(name);
    return found == seconds.end() ? 0 : found->second;
}

double GoalReporter::Ratio(const std::string &a, const std::string &b) const
{
    const double below = Seconds(b);
    return below > 0 ? Seconds(a) / below : 0;
}

void PrintGoalHeading(const char *title)
{
    std::printf("\n%s\n", title);
}

void PrintGoal(const std::string &what, double value, double most, const char *unit)
{
    // Tested before the target, since 0 would otherwise count as met.
    if (value <= 0)
    {
        std::printf("goal  %-60s      not measured\n", what.c_str());
        return;
    }
    std::printf("goal  %-60s %8.2f%-5s (target <= %g)  %s\n", what.c_str(), value, unit, most,
                value <= most ? "met" : "MISSED");
}

void PrintFigure(const std::string &what, double value, const char *unit)
{
    if (value <= 0)
    {
        std::printf("      %-60s      not measured\n", what.c_str());
        return;
    }
    std::printf("      %-60s %8.2f%s\n", what.c_str(), value, unit);
}
