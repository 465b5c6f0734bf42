// The main of every GoogleTest program here. Its exit status alone tells CTest what happened:
//   0   every test that ran passed;
//   77  none failed and some skipped (the tests' SKIP_RETURN_CODE);
//   1   a test failed, or one skipped on CI (CI=true), where every test must run.
// A status set at exit after this returns (LeakSanitizer's) is not 77, so it stays a failure.
// The printed text must not decide instead: CTest also calls a test skipped when its output
// holds GoogleTest's "[  SKIPPED ]", whatever its status, so this prints skips as "[  SKIP    ]".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int kSkipped = 77;

bool on_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

std::string full_name(const testing::TestInfo& test) {
  return std::string(test.test_suite_name()) + "." + test.name();
}

// Calls `each` for every test that ran and whose result `pick` chooses.
template <typename Pick, typename Each>
void for_tests(const testing::UnitTest& unit, Pick pick, Each each) {
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const auto& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const auto& test = *suite.GetTestInfo(t);
      if (test.should_run() && pick(*test.result())) each(test);
    }
  }
}

// The reason GTEST_SKIP gave, or "" when it gave none.
std::string skip_reason(const testing::TestResult& result) {
  for (int i = 0; i < result.total_part_count(); ++i) {
    const auto& part = result.GetTestPartResult(i);
    if (part.skipped()) return part.message();
  }
  return {};
}

// GoogleTest's usual lines, with skips marked so that no skip rule on the text can match.
class Printer : public testing::EmptyTestEventListener {
  void OnTestIterationStart(const testing::UnitTest& unit, int /*iteration*/) override {
    std::printf("[==========] Running %d tests.\n", unit.test_to_run_count());
    std::fflush(stdout);
  }
  void OnTestStart(const testing::TestInfo& test) override {
    std::printf("[ RUN      ] %s\n", full_name(test).c_str());
    std::fflush(stdout);
  }
  void OnTestPartResult(const testing::TestPartResult& part) override {
    if (part.type() == testing::TestPartResult::kSuccess) return;
    const char* kind = part.skipped() ? "Skipped" : "Failure";
    if (part.file_name() != nullptr) std::printf("%s:%d: ", part.file_name(), part.line_number());
    std::printf("%s\n%s\n", kind, part.message());
    std::fflush(stdout);
  }
  void OnTestEnd(const testing::TestInfo& test) override {
    const auto& result = *test.result();
    const char* mark = result.Skipped()  ? "[  SKIP    ]"
                       : result.Failed() ? "[  FAILED  ]"
                                         : "[       OK ]";
    std::printf("%s %s (%lld ms)\n", mark, full_name(test).c_str(),
                static_cast<long long>(result.elapsed_time()));
    std::fflush(stdout);
  }
  void OnTestIterationEnd(const testing::UnitTest& unit, int /*iteration*/) override {
    std::printf("[==========] %d tests ran. (%lld ms total)\n", unit.test_to_run_count(),
                static_cast<long long>(unit.elapsed_time()));
    std::printf("[  PASSED  ] %d tests.\n", unit.successful_test_count());
    const auto list = [](const testing::TestInfo& test, const char* mark) {
      std::printf("%s %s\n", mark, full_name(test).c_str());
    };
    for_tests(
        unit, [](const testing::TestResult& r) { return r.Skipped(); },
        [&](const testing::TestInfo& test) { list(test, "[  SKIP    ]"); });
    for_tests(
        unit, [](const testing::TestResult& r) { return r.Failed(); },
        [&](const testing::TestInfo& test) { list(test, "[  FAILED  ]"); });
    if (unit.ad_hoc_test_result().Failed()) std::printf("[  FAILED  ] outside any test\n");
    std::fflush(stdout);
  }
};

void report_skips_as_failures(const testing::UnitTest& unit) {
  for_tests(
      unit, [](const testing::TestResult& r) { return r.Skipped(); },
      [](const testing::TestInfo& test) {
        std::printf("FAIL: %s can't run here, and on CI every test must run: %s\n",
                    full_name(test).c_str(), skip_reason(*test.result()).c_str());
      });
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto& listeners = testing::UnitTest::GetInstance()->listeners();
  delete listeners.Release(listeners.default_result_printer());
  listeners.Append(new Printer);  // owned by GoogleTest

  if (RUN_ALL_TESTS() != 0) return 1;
  const auto& unit = *testing::UnitTest::GetInstance();
  if (unit.skipped_test_count() == 0) return 0;
  if (!on_ci()) return kSkipped;
  report_skips_as_failures(unit);
  return 1;
}
