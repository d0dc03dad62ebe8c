// The benchmarks' entry: Google Benchmark's own, except that a run which ended in an error (a
// case above its target, or one that could not run) makes the program exit 1. The library's
// main exits 0 whatever its cases report, so a missed target showed only in the output.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// The reporter the command line asks for (console, json or csv), which every call goes to; it
// keeps the names and messages of the runs that ended in an error.
class Failures final : public benchmark::BenchmarkReporter {
 public:
  explicit Failures(std::unique_ptr<benchmark::BenchmarkReporter> shown) : shown_(std::move(shown)) {}

  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) failed_.push_back(run.benchmark_name() + ": " + run.error_message);
    }
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

  const std::vector<std::string>& failed() const { return failed_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::vector<std::string> failed_;
};

// The value of `--name=value` among the arguments, or `otherwise`.
std::string_view flag(int argc, char** argv, std::string_view name, std::string_view otherwise) {
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument.starts_with("--") && argument.substr(2).starts_with(name) &&
        argument.substr(2 + name.size()).starts_with('=')) {
      return argument.substr(3 + name.size());
    }
  }
  return otherwise;
}

std::unique_ptr<benchmark::BenchmarkReporter> shown_as(int argc, char** argv) {
  const std::string_view format = flag(argc, argv, "benchmark_format", "console");
  if (format == "json") return std::make_unique<benchmark::JSONReporter>();
  // The scripts beside read the CSV form, which the library still writes though it marks it old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
  const std::string_view colour = flag(argc, argv, "benchmark_color", "auto");
  const bool coloured = colour == "true" || colour == "yes" || (colour == "auto" && isatty(STDOUT_FILENO) != 0);
  const bool tabular = flag(argc, argv, "benchmark_counters_tabular", "false") == "true";
  int options = benchmark::ConsoleReporter::OO_None;
  if (coloured) options |= benchmark::ConsoleReporter::OO_Color;
  if (tabular) options |= benchmark::ConsoleReporter::OO_Tabular;
  return std::make_unique<benchmark::ConsoleReporter>(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
}

}  // namespace

int main(int argc, char** argv) {
  // Read before Initialize, which takes the library's flags out of the arguments.
  Failures reporter(shown_as(argc, argv));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const std::string& failure : reporter.failed()) std::fprintf(stderr, "failed: %s\n", failure.c_str());
  return reporter.failed().empty() ? 0 : 1;
}
