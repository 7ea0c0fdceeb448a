#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

/// Small helpers shared by the benchmark programs: timing of alternating runs, child processes, the process's
/// memory figures and the result lines.
namespace Bench {

/// Makes the C allocator keep freed memory in the process instead of handing it back to the system (no trimming,
/// no dynamic mmap threshold). Called first in every benchmark program, so that the tool and the raw engine run
/// under the same allocator behaviour: neither side pays page faults the other does not.
void KeepFreedMemory();

/// Runs ATool and ARaw alternately ARepetitions times (after one warm-up round each) and returns their median
/// times in milliseconds. Alternating spreads the machine's noise evenly over both.
struct Pair {
    double ToolMs = 0;
    double RawMs = 0;
    double Ratio() const { return RawMs > 0 ? ToolMs / RawMs : 0; }
};
Pair Alternate(int ARepetitions, const std::function<void()>& ATool, const std::function<void()>& ARaw);
/// Every time of such a run, in the order measured, for medians taken over several processes.
struct Samples {
    QList<double> Tool;
    QList<double> Raw;
};
Samples AlternateSamples(int ARepetitions, const std::function<void()>& ATool, const std::function<void()>& ARaw);

double MedianOf(QList<double> AValues);
double TimeMs(const std::function<void()>& AWork);

/// Runs this executable again with AArguments and returns the numbers the child printed on its standard output
/// (its own measurements), in order. Fails when the child fails or prints none.
QList<double> ChildFigures(const QStringList& AArguments);
/// As ChildFigures, for a child that prints exactly one.
double ChildFigure(const QStringList& AArguments);
/// Prints a child's figures for ChildFigures to read.
void PrintChildFigures(const QList<double>& AValues);
void PrintChildFigure(double AValue);

/// The process's resident memory now and at its peak, in KiB: the resident set on Linux, the working set on Windows.
long ResidentKiB();
long PeakResidentKiB();

/// One result line that bench/run.sh collects: figure, size, tool, raw engine, ratio, target and verdict. The
/// target is a ratio of tool to raw engine; 0 prints a line without a target, which only explains another figure.
/// A ratio up to EXPORTARDFE_BENCH_MARGIN above the target (0 when unset) is met, the margin printed beside it.
void PrintRow(const QString& AFigure, const QString& ASize, double ATool, double ARaw, const QString& AUnit,
              double ATarget);
/// As PrintRow, with a target on the tool's own figure (at most ALimit, in AUnit) instead of on the ratio.
void PrintLimitRow(const QString& AFigure, const QString& ASize, double ATool, double ARaw, const QString& AUnit,
                   double ALimit);

} // namespace Bench
