// Cost of the remote-origin check: building the pattern at start-up and testing a page address
// on every command call from a remote page; and of the label globs tested on every call.
#include <benchmark/benchmark.h>

#include "fw/glob.hpp"
#include "fw/remote_pattern.hpp"
#include "fw/url_pattern.hpp"

namespace {

constexpr const char* k_origin = "https://quorva.example/*";

void bm_parse_remote_pattern(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = fw::acl::parse_remote_capability_url_pattern(k_origin);
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(bm_parse_remote_pattern);

void bm_test_page_address(benchmark::State& state, const char* url) {
  const auto parsed = fw::acl::parse_remote_capability_url_pattern(k_origin);
  for (auto _ : state) benchmark::DoNotOptimize(parsed->pattern->test(url));
}
BENCHMARK_CAPTURE(bm_test_page_address, accepted, "https://quorva.example/app?app=mac&appv=1.0.1");
BENCHMARK_CAPTURE(bm_test_page_address, other_host, "https://other.example/app?app=mac&appv=1.0.1");

void bm_exec_with_groups(benchmark::State& state) {
  const auto pattern = fw::UrlPattern::create("https://quorva.example/:section/:id(\\d+)");
  for (auto _ : state) {
    auto result = pattern->exec("https://quorva.example/links/12345?tab=all");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(bm_exec_with_groups);

void bm_glob_label(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fw::glob_match("bm-*", "bm-1234"));
}
BENCHMARK(bm_glob_label);

}  // namespace
