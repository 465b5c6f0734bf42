// The admission of a page call: denied grants first, then the allowed ones.
#include <algorithm>
#include <optional>

#include "fw/acl.hpp"
#include "fw/glob.hpp"
#include "fw/url.hpp"
#include "fw/url_pattern.hpp"

namespace fw::acl {
namespace {

// The calling page, its URL parsed at most once however many remote grants look at it.
class CallingPage {
 public:
  explicit CallingPage(const Origin& origin) : m_origin(origin) {}

  [[nodiscard]] bool local() const { return m_origin.local; }
  // nullptr when the URL does not parse: no remote pattern matches it then.
  const Url* url() {
    if (!m_parsed) m_parsed = parse_url(m_origin.url);
    return *m_parsed ? &**m_parsed : nullptr;
  }

 private:
  const Origin& m_origin;
  std::optional<std::optional<Url>> m_parsed;
};

// Local grants take only built-in pages; remote grants only pages whose full URL matches.
bool context_matches(const Grant& grant, CallingPage& page) {
  if (!grant.remote) return page.local();
  if (page.local() || !grant.remote->pattern) return false;
  const Url* url = page.url();
  return url != nullptr && grant.remote->pattern->test(*url);
}

bool any_glob_matches(const std::vector<std::string>& globs, std::string_view label) {
  return std::any_of(globs.begin(), globs.end(),
                     [label](const std::string& glob) { return glob_match(glob, label); });
}

bool label_matches(const Grant& grant, std::string_view view_label, std::string_view window_label) {
  return any_glob_matches(grant.view_globs, view_label) ||
         any_glob_matches(grant.window_globs, window_label);
}

const std::vector<Grant>* find(const GrantTable& table, std::string_view key) {
  const auto found = table.find(key);
  return found == table.end() ? nullptr : &found->second;
}

// No command has a longer name; a page's longer one is refused, and quoted by its start only,
// cut before a UTF-8 sequence rather than inside one.
constexpr std::size_t kMaxKeyBytes = 128;
constexpr std::size_t kQuotedKeyBytes = 64;

std::string quoted(std::string_view key) {
  if (key.size() <= kMaxKeyBytes) return std::string(key);
  const auto continues = [key](std::size_t at) {
    return (static_cast<unsigned char>(key[at]) & 0xC0U) == 0x80U;
  };
  std::size_t cut = kQuotedKeyBytes;
  for (int back = 0; back < 3 && cut > 0 && continues(cut); ++back) --cut;
  return std::string(key.substr(0, cut)) + "\u2026";
}

Error refusal(std::string_view key) {
  return make_error("Command " + quoted(key) + " not allowed by ACL");
}

}  // namespace

Status admit(const CommandGrants& grants, std::string_view key, std::string_view view_label,
             std::string_view window_label, const Origin& origin) {
  if (key.size() > kMaxKeyBytes) return refusal(key);
  CallingPage page(origin);
  if (const auto* denied = find(grants.denied, key)) {
    const bool hit = std::any_of(denied->begin(), denied->end(),
                                 [&](const Grant& grant) { return context_matches(grant, page); });
    if (hit) return refusal(key);
  }
  const auto* allowed = find(grants.allowed, key);
  if (allowed == nullptr) return refusal(key);
  // Labels first: they are cheaper than the URL test.
  const bool kept = std::any_of(allowed->begin(), allowed->end(), [&](const Grant& grant) {
    return label_matches(grant, view_label, window_label) && context_matches(grant, page);
  });
  if (!kept) return refusal(key);
  return {};
}

}  // namespace fw::acl
