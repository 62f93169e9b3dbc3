// The report viewer on a report of 600,000 bytes (the most its ten blocks hold): opening
// (read, heading, page table) and paging from the first page to the last and back, as
// the viewer's buttons do. Prints a Markdown table of the median of several rounds.
//   viewer_bench [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "viewer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A created-accounts report: the two heading lines, then TAB-separated lines of 100
// bytes up to 600,000 bytes in all.
std::string makeReport() {
  std::string text =
      "USERNAME       \tLAST NAME      \tFIRST          \tPASSWORD\r\n"
      "---------------\t---------------\t---------------\t--------\r\n";
  for (int k = 0; text.size() < 600000; ++k) {
    char line[128];
    std::snprintf(line, sizeof line, "USER%-11d\tLAST%-11d\tFIRST%-10d\tPW%-38d\r\n", k, k, k, k);
    text += line;
  }
  text.resize(600000);
  return text;
}

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const fs::path dir = fs::temp_directory_path() / ("viewer-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "CREATED.RPT";
  {
    std::ofstream out(file, std::ios::binary);
    out << makeReport();
  }
  std::vector<double> opens, forward, back, jumps;
  int16_t pages = 0;
  for (int r = 0; r < rounds; ++r) {
    velm::forms::ReportViewer viewer;
    auto t = Clock::now();
    if (viewer.open(file.string(), 1) != velm::forms::ViewerOpen::Shown) {
      std::fprintf(stderr, "viewer_bench: the report could not be opened\n");
      return 1;
    }
    opens.push_back(millisSince(t));
    pages = viewer.pageCount();
    t = Clock::now();
    while (viewer.next()) {
    }
    forward.push_back(millisSince(t) / pages);
    t = Clock::now();
    while (viewer.prev()) {
    }
    back.push_back(millisSince(t) / pages);
    t = Clock::now();
    viewer.end();
    viewer.begin();
    viewer.goTo(static_cast<int16_t>(pages / 2));
    jumps.push_back(millisSince(t) / 3);
  }
  fs::remove_all(dir);
  std::printf("Report viewer, 600,000-byte report with heading, %d pages, median of %d rounds\n\n",
              pages, rounds);
  std::printf("| step | milliseconds |\n|---|---|\n");
  std::printf("| open (read, heading, page table, page 1) | %.2f |\n", median(opens));
  std::printf("| Next, per page, first to last | %.4f |\n", median(forward));
  std::printf("| Prev, per page, last to first | %.4f |\n", median(back));
  std::printf("| End / Beg / Goto, per jump | %.4f |\n", median(jumps));
  return 0;
}
