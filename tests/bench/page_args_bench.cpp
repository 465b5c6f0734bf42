// The parse of a page call's arguments on the main thread: a poll's set_unread, and a set_links
// with the most links the strip keeps.
#include <benchmark/benchmark.h>

#include <string>

#include "core/page_args.hpp"

namespace {

std::string links_args(int count) {
  std::string text = R"({"links":[)";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += R"({"id":)" + std::to_string(1000 + i) +
            R"(,"name":"Pautan","url":"https://example.org/a","color":"#112233","letter":"P","open_in":"app","shared":false})";
  }
  return text + "]}";
}

void parse_args(benchmark::State& state, const std::string& text) {
  if (!fw::detail::parse_page_args("bench", text)) {
    state.SkipWithError("the arguments did not parse");
    return;
  }
  for (auto _ : state) {
    auto args = fw::detail::parse_page_args("bench", text);
    benchmark::DoNotOptimize(args);
  }
}
BENCHMARK_CAPTURE(parse_args, set_unread, std::string(R"({"n":3})"));
BENCHMARK_CAPTURE(parse_args, set_links_60, links_args(60))->Unit(benchmark::kMicrosecond);

}  // namespace
