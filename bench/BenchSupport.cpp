/*
 * Platform-neutral part of the benchmark helpers: timing of a tool side and a raw side run in
 * alternation, medians of their times, reruns of this executable as a child whose printed numbers
 * are read back, and the pipe-separated result rows. Children print with PrintChildFigures and the
 * parent parses with ChildFigures, both in the C numeric format, so the two must stay matched.
 * Alternate builds on AlternateSamples, which builds on TimeMs.
 */
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <clocale>
#include <stdexcept>

namespace Bench {

// Takes the list by value so the sort leaves the caller's order intact; empty gives 0. E.g. {3, 1,
// 2} sorts to {1, 2, 3}, middle 1, result 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double MedianOf(QList<double> AValues) {
    if (AValues.isEmpty()) {
        return 0;
    }
    std::sort(AValues.begin(), AValues.end());
    const qsizetype middle = AValues.size() / 2;
    return AValues.size() % 2 ? AValues[middle] : (AValues[middle - 1] + AValues[middle]) / 2;
}

double TimeMs(const std::function<void()>& AWork) {
    QElapsedTimer timer;
    timer.start();
    AWork();
    return double(timer.nsecsElapsed()) / 1e6;
}

Samples AlternateSamples(int ARepetitions, const std::function<void()>& ATool, const std::function<void()>& ARaw) {
    // One untimed warm-up call of each side before measuring; the samples then hold ARepetitions
    // times per side.
    ARaw();
    ATool();
    Samples samples;
    for (int i = 0; i < ARepetitions; ++i) {
        // Swap who goes first each round so that neither always runs on a warmer cache.
        if (i % 2) {
            samples.Tool << TimeMs(ATool);
            samples.Raw << TimeMs(ARaw);
        } else {
            samples.Raw << TimeMs(ARaw);
            samples.Tool << TimeMs(ATool);
        }
    }
    return samples;
}

Pair Alternate(int ARepetitions, const std::function<void()>& ATool, const std::function<void()>& ARaw) {
    const Samples samples = AlternateSamples(ARepetitions, ATool, ARaw);
    return {MedianOf(samples.Tool), MedianOf(samples.Raw)};
}

QList<double> ChildFigures(const QStringList& AArguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this same executable; the child's standard error is forwarded to ours so its failure
    // messages show.
    child.start(QCoreApplication::applicationFilePath(), AArguments);
    // Waits at most 600000 ms (ten minutes); a timeout, a crash or a non-zero exit code all throw.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        throw std::runtime_error("child run failed: " + AArguments.join(u' ').toStdString());
    }
    QList<double> values;
    // simplified turns newlines into single spaces, so each printed line becomes one word; empty
    // output splits into one empty word, which fails to parse and throws.
    for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' ')) {
        bool number = false;
        values << word.toDouble(&number);
        if (!number) {
            throw std::runtime_error("child printed no figure: " + AArguments.join(u' ').toStdString());
        }
    }
    return values;
}

double ChildFigure(const QStringList& AArguments) {
    const QList<double> values = ChildFigures(AArguments);
    if (values.size() != 1) {
        throw std::runtime_error("child printed more than one figure: " + AArguments.join(u' ').toStdString());
    }
    return values.front();
}

void PrintChildFigures(const QList<double>& AValues) {
    // Forces '.' as the decimal separator so that ChildFigures' parse reads the numbers back.
    std::setlocale(LC_NUMERIC, "C");
    for (const double value : AValues) {
        std::printf("%.4f\n", value);
    }
    std::fflush(stdout);
}

void PrintChildFigure(double AValue) {
    PrintChildFigures({AValue});
}

namespace {
void Print(const QString& AFigure, const QString& ASize, double ATool, double ARaw, const QString& AUnit,
           const QString& ATarget, const char* AVerdict) {
    std::setlocale(LC_NUMERIC, "C"); // the table is read by scripts: "." as decimal separator
    const double ratio = ARaw > 0 ? ATool / ARaw : 0;
    std::printf("ROW|%s|%s|%.2f %s|%.2f %s|%.3f|%s|%s\n", qPrintable(AFigure), qPrintable(ASize), ATool,
                qPrintable(AUnit), ARaw, qPrintable(AUnit), ratio, qPrintable(ATarget), AVerdict);
    std::fflush(stdout);
}

/// How far above its target a ratio may lie and still be met, from EXPORTARDFE_BENCH_MARGIN (0 when unset): the runs
/// under Wine are held to the Linux targets within such a margin.
double RatioMargin() {
    return qEnvironmentVariable("EXPORTARDFE_BENCH_MARGIN").toDouble();
}
} // namespace

void PrintRow(const QString& AFigure, const QString& ASize, double ATool, double ARaw, const QString& AUnit,
              double ATarget) {
    if (ATarget <= 0) {
        Print(AFigure, ASize, ATool, ARaw, AUnit, QStringLiteral("-"), "-");
        return;
    }
    const double margin = RatioMargin();
    // E.g. target 1.5 with margin 0.2 is met up to a ratio of 1.7 and printed as "<= 1.5 +0.2"; a
    // raw time of 0 always misses.
    const bool met = ARaw > 0 && ATool / ARaw <= ATarget + margin;
    const QString target =
        margin > 0 ? QStringLiteral("<= %1 +%2").arg(ATarget).arg(margin) : QStringLiteral("<= %1").arg(ATarget);
    Print(AFigure, ASize, ATool, ARaw, AUnit, target, met ? "met" : "MISSED");
}

void PrintLimitRow(const QString& AFigure, const QString& ASize, double ATool, double ARaw, const QString& AUnit,
                   double ALimit) {
    Print(AFigure, ASize, ATool, ARaw, AUnit, QStringLiteral("<= %1 %2").arg(ALimit).arg(AUnit),
          ATool <= ALimit ? "met" : "MISSED");
}

} // namespace Bench
