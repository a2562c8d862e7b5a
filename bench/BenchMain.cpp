#include "BenchCheck.h"
#include "LayerWrites.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

// The console's report, counting the measures that stopped on an error
// (a comparison of the two sides that failed, a database that could not be
// made) and those that ran.
class CountingReporter : public benchmark::ConsoleReporter
{
  public:
    // Colours on a terminal only, counters after the times, as the
    // library's own console report.
    CountingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            ++m_runs;
            if (run.error_occurred)
                ++m_failed;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    int runs() const { return m_runs; }
    int failed() const { return m_failed; }

  private:
    int m_runs = 0;
    int m_failed = 0;
};

} // namespace

// Runs the benchmarks; exits with 1 when a measure stopped on an error. In a
// result check (WMS_BENCH_CHECK set) the kept databases are made in a
// temporary folder unless WMS_BENCH_DATA names one, and a check that ran no
// measure fails as well.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QTemporaryDir> checkData;
    if (BenchChecking() && qEnvironmentVariableIsEmpty("WMS_BENCH_DATA")) {
        checkData = std::make_unique<QTemporaryDir>();
        if (!checkData->isValid()) {
            std::fprintf(stderr, "no temporary folder for the check's data\n");
            return 1;
        }
        qputenv("WMS_BENCH_DATA", checkData->path().toLocal8Bit());
    }
    int failed = 0;
    {
        // The benchmarks write their data straight into the database file,
        // outside the data classes' guarded writes, as the tests do.
        const LayerWrites benchData;
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        CountingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        failed = reporter.failed();
        if (BenchChecking() && reporter.runs() == 0) {
            std::fprintf(stderr, "the check ran no measure\n");
            failed = 1;
        }
        if (failed > 0)
            std::fprintf(stderr, "%d measure(s) stopped on an error\n", failed);
    }
    return failed > 0 ? 1 : 0;
}
