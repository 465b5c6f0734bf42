#include "url_pattern/regex.hpp"

#include "url_pattern/pattern_error.hpp"

namespace fw::url_pattern_detail {

CompiledRegex CompiledRegex::compile(const std::string& source, bool ignore_case) {
  // As in JavaScript: "$" only at the very end, and a reference to an unset group matches the empty
  // string. \C would split code points.
  uint32_t options =
      PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  if (ignore_case) options |= PCRE2_CASELESS;
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   options, &error_code, &error_offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    fail("invalid regular expression: " + std::string(reinterpret_cast<const char*>(message)));
  }
  // Machine code where the platform has it; matching falls back to the interpreter otherwise.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return CompiledRegex(code);
}

CompiledRegex::MatchData CompiledRegex::run(std::string_view subject) const {
  MatchData data(pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
  if (!data) return nullptr;
  const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
  int rc = pcre2_match(m_code.get(), text, subject.size(), 0, 0, data.get(), nullptr);
  // The JIT's own stack is small; the interpreter keeps its backtracking on the heap.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(m_code.get(), text, subject.size(), 0, PCRE2_NO_JIT, data.get(), nullptr);
  if (rc < 0) return nullptr;  // no match, or the match limit: both refuse
  return data;
}

bool CompiledRegex::matches(std::string_view subject) const {
  return run(subject) != nullptr;
}

std::optional<Captures> CompiledRegex::exec(std::string_view subject,
                                            const std::vector<unsigned>& groups) const {
  const MatchData data = run(subject);
  if (!data) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  const auto pairs = pcre2_get_ovector_count(data.get());
  Captures captures;
  captures.reserve(groups.size());
  for (const std::size_t group : groups) {
    if (group >= pairs || ovector[2 * group] == PCRE2_UNSET) {
      captures.emplace_back(std::nullopt);
      continue;
    }
    const auto start = ovector[2 * group];
    captures.emplace_back(std::string(subject.substr(start, ovector[2 * group + 1] - start)));
  }
  return captures;
}

}  // namespace fw::url_pattern_detail
