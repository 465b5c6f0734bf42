// One admission of a site-view call from an https page of the service, against one parse of
// the same URL: the admission's URL-pattern test is where its time goes.
#include <benchmark/benchmark.h>

#include <string>

#include "config/access_tables.hpp"
#include "fw/acl.hpp"
#include "fw/url.hpp"

namespace {

const std::string page_url = "https://" QUORVANE_SERVICE_HOST "/app?app=1&appv=1.0.1#inbox";

void admit_remote_set_links(benchmark::State& state) {
  const auto grants = quorvane::build_command_grants();
  const auto origin = fw::acl::Origin::remote(page_url);
  if (!fw::acl::admit(grants, "set_links", "quorva", "main", origin).ok()) {
    state.SkipWithError("the call was refused");
    return;
  }
  for (auto _ : state) {
    auto status = fw::acl::admit(grants, "set_links", "quorva", "main", origin);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(admit_remote_set_links);
// A fixed count, for counting instructions under callgrind (run_figures.sh): one call before the
// loop and this many in it.
BENCHMARK(admit_remote_set_links)->Name("admit_remote_set_links_counted")->Iterations(20000);

void parse_page_url(benchmark::State& state) {
  if (!fw::parse_url(page_url)) {
    state.SkipWithError("the URL did not parse");
    return;
  }
  for (auto _ : state) {
    auto url = fw::parse_url(page_url);
    benchmark::DoNotOptimize(url);
  }
}
BENCHMARK(parse_page_url);
BENCHMARK(parse_page_url)->Name("parse_page_url_counted")->Iterations(20000);

// The start-up cost: manifests resolved and 118 remote patterns parsed.
void build_grant_table(benchmark::State& state) {
  for (auto _ : state) {
    auto grants = quorvane::build_command_grants();
    benchmark::DoNotOptimize(grants);
  }
}
BENCHMARK(build_grant_table)->Unit(benchmark::kMicrosecond);

}  // namespace
