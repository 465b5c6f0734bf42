#pragma once
// A compiled PCRE2 expression (UTF mode), owned and freed with its object.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace fw::url_pattern_detail {

using Captures = std::vector<std::optional<std::string>>;

class CompiledRegex {
 public:
  // Throws PatternError when PCRE2 refuses the expression.
  static CompiledRegex compile(const std::string& source, bool ignore_case);

  [[nodiscard]] bool matches(std::string_view subject) const;
  // The listed capture groups of a match; nullopt when the subject does not match.
  [[nodiscard]] std::optional<Captures> exec(std::string_view subject,
                                             const std::vector<unsigned>& groups) const;

 private:
  struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
  };
  struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
  };
  using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

  explicit CompiledRegex(pcre2_code* code) : m_code(code) {}
  [[nodiscard]] MatchData run(std::string_view subject) const;

  std::unique_ptr<pcre2_code, CodeFree> m_code;
};

}  // namespace fw::url_pattern_detail
