// Cost of parsing the site's start address, the URL every start-up and navigation check parses.
#include <benchmark/benchmark.h>

#include "fw/url.hpp"

namespace {

// DoNotOptimize keeps each parsed result alive so the parse inside the loop is not removed.
void bm_parse_start_address(benchmark::State& state) {
  for (auto _ : state) {
    auto url = fw::parse_url("https://quorva.example/app?app=mac&appv=1.0.1#x");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(bm_parse_start_address);

void bm_parse_relative_against_base(benchmark::State& state) {
  // The base is parsed once outside the timing; "../" from /app stays at the root, so each
  // iteration resolves to /links/feed?after=120 on the base's host.
  const auto base = fw::parse_url("https://quorva.example/app?app=mac&appv=1.0.1#x");
  for (auto _ : state) {
    auto url = fw::parse_url("../links/feed?after=120", &*base);
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(bm_parse_relative_against_base);

void bm_parse_idn_host(benchmark::State& state) {
  for (auto _ : state) {
    auto url = fw::parse_url("https://b\xC3\xBC" "cher.example/");
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(bm_parse_idn_host);

}  // namespace
