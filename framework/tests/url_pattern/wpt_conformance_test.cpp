// Runs web-platform-tests' urlpatterntestdata.json the way its harness does.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fw/url.hpp"
#include "fw/url_pattern.hpp"

namespace {

using nlohmann::json;

// The eight components in the order every per-component loop below walks; the three field lookups
// further down fall back to hash for any other name, so every name given to them comes from this
// array.
constexpr const char* k_components[] = {"protocol", "username", "password", "hostname",
                                        "port",     "pathname", "search",   "hash"};

// WebIDL turns lone surrogates into U+FFFD before a USVString reaches the pattern, and a UTF-8
// JSON reader cannot hold them, so the file's lone \uD8xx / \uDCxx escapes are read as \uFFFD.
std::string replace_lone_surrogates(const std::string& text) {
  auto hex_at = [&](std::size_t pos) { return std::stoul(text.substr(pos, 4), nullptr, 16); };
  auto is_u_escape = [&](std::size_t pos) {
    return pos + 6 <= text.size() && text[pos] == '\\' && text[pos + 1] == 'u';
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (!is_u_escape(i)) {
      out += text.substr(i, 2);
      ++i;
      continue;
    }
    const auto unit = hex_at(i + 2);
    if (unit >= 0xD800 && unit <= 0xDBFF && is_u_escape(i + 6) && hex_at(i + 8) >= 0xDC00 &&
        hex_at(i + 8) <= 0xDFFF) {
      out += text.substr(i, 12);
      i += 11;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out += text.substr(i, 6);
      i += 5;
    }
  }
  return out;
}

// Read and parsed once, on first use, then shared by case_indices and every test instance; if the
// file cannot be read the buffer is empty and json::parse throws.
const json& cases() {
  static const json data = [] {
    std::ifstream in(std::string(QV_TESTDATA_DIR) + "/wpt/urlpatterntestdata.json");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return json::parse(replace_lone_surrogates(buffer.str()));
  }();
  return data;
}

// One test parameter per top-level entry, 0 to size-1, so each case runs as its own instance and a
// failure names the case by its index.
std::vector<std::size_t> case_indices() {
  std::vector<std::size_t> indices(cases().size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return indices;
}

// Copies only the keys that are present, so an absent key stays nullopt, which is kept apart from
// an empty string; get<std::string> throws on a value that is not a string.
fw::UrlPatternInit to_init(const json& object) {
  fw::UrlPatternInit init;
  auto field = [&](const char* key, std::optional<std::string>& target) {
    if (object.contains(key)) target = object.at(key).get<std::string>();
  };
  field("protocol", init.protocol);
  field("username", init.username);
  field("password", init.password);
  field("hostname", init.hostname);
  field("port", init.port);
  field("pathname", init.pathname);
  field("search", init.search);
  field("hash", init.hash);
  field("baseURL", init.base_url);
  return init;
}

std::optional<std::string> init_field(const fw::UrlPatternInit& init, std::string_view name) {
  if (name == "protocol") return init.protocol;
  if (name == "username") return init.username;
  if (name == "password") return init.password;
  if (name == "hostname") return init.hostname;
  if (name == "port") return init.port;
  if (name == "pathname") return init.pathname;
  if (name == "search") return init.search;
  return init.hash;
}

// Returns a reference into the pattern, which must outlive the returned string.
const std::string& pattern_field(const fw::UrlPattern& pattern, std::string_view name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

const fw::UrlPatternComponentResult& result_field(const fw::UrlPatternResult& result,
                                                  std::string_view name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// The constructor overloads as WebIDL resolves them; nullopt where JavaScript would throw.
std::optional<fw::Result<fw::UrlPattern>> construct(const json& args) {
  // ignoreCase counts only when the key holds boolean true; any other value, or no key, gives
  // default options.
  auto options_of = [](const json& value) {
    return fw::UrlPatternOptions{value.contains("ignoreCase") && value.at("ignoreCase") == true};
  };
  // No arguments construct from an empty dictionary.
  if (args.empty()) return fw::UrlPattern::create(fw::UrlPatternInit{});
  if (args[0].is_string()) {
    const auto input = args[0].get<std::string>();
    if (args.size() == 1) return fw::UrlPattern::create(input);
    if (args[1].is_object()) {
      if (args.size() > 2) return std::nullopt;  // the options object would be read as a base URL
      return fw::UrlPattern::create(input, std::nullopt, options_of(args[1]));
    }
    // A second argument that is not an object is read as the base URL, and a third as options;
    // get<std::string> throws if that second argument is neither a string nor an object.
    const auto base = args[1].get<std::string>();
    return fw::UrlPattern::create(input, base,
                                  args.size() > 2 ? options_of(args[2]) : fw::UrlPatternOptions{});
  }
  if (args.size() > 1 && args[1].is_string())
    return std::nullopt;  // a dictionary takes no base URL
  // The dictionary form, with options taken from the second argument when there is one.
  return fw::UrlPattern::create(to_init(args[0]),
                                args.size() > 1 ? options_of(args[1]) : fw::UrlPatternOptions{});
}

// Gives the component value the harness expects when expected_obj does not state it, trying in
// turn: exactly_empty_components, a non-empty dictionary value, "*" after an earlier given
// component, the base URL, and finally "*".
std::string expected_component(const json& entry, const std::string& component) {
  // operator[] on a const json needs the key to exist, hence the contains check and the
  // empty-object fallback.
  const json& expected_obj =
      entry.contains("expected_obj") ? entry["expected_obj"] : json::object();
  if (expected_obj.contains(component)) return expected_obj[component].get<std::string>();
  const json& pattern = entry["pattern"];
  if (entry.contains("exactly_empty_components")) {
    for (const auto& name : entry["exactly_empty_components"]) {
      if (name == component) return "";
    }
  }
  const bool first_is_object = !pattern.empty() && pattern[0].is_object();
  // An empty string in the dictionary does not become the expected value; it falls through to the
  // later rules.
  if (first_is_object && pattern[0].contains(component) &&
      !pattern[0][component].get<std::string>().empty()) {
    return pattern[0][component].get<std::string>();
  }
  // For each component, the components whose presence in the dictionary makes it "*" instead of
  // coming from the base URL; username and password have none.
  static const std::map<std::string, std::vector<std::string>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  // A base URL supplies a component only when no earlier component was given.
  if (first_is_object) {
    for (const auto& name : earlier.at(component)) {
      if (pattern[0].contains(name)) return "*";
    }
  }
  std::optional<fw::Url> base;
  // The base URL is the dictionary's baseURL or, for a string pattern, its second argument when
  // that is a string.
  if (first_is_object && pattern[0].contains("baseURL")) {
    base = fw::parse_url(pattern[0]["baseURL"].get<std::string>());
  } else if (pattern.size() > 1 && pattern[1].is_string()) {
    base = fw::parse_url(pattern[1].get<std::string>());
  }
  // Username and password are never taken from the base URL; they fall through to "*".
  if (base && component != "username" && component != "password") {
    if (component == "protocol") return base->scheme();
    if (component == "hostname") return base->hostname();
    if (component == "port") return base->port();
    if (component == "pathname") return base->pathname();
    // substr(1) drops the first character of the Url's search and hash, and an empty one stays
    // empty.
    if (component == "search") return base->search().empty() ? "" : base->search().substr(1);
    return base->hash().empty() ? "" : base->hash().substr(1);
  }
  return "*";
}

class UrlPatternWpt : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UrlPatternWpt, MatchesExpectations) {
  // Every failure below carries the whole case as JSON.
  const json& entry = cases()[GetParam()];
  SCOPED_TRACE(entry.dump());
  const auto constructed = construct(entry["pattern"]);
  // value() gives null when the key is absent, so only the literal "error" takes this branch; both
  // nullopt (arguments JavaScript rejects) and a failed Result count as the expected failure.
  if (entry.value("expected_obj", json()) == "error") {
    EXPECT_TRUE(!constructed || !constructed->ok()) << "constructor should fail";
    return;
  }
  ASSERT_TRUE(constructed.has_value()) << "arguments JavaScript would reject";
  ASSERT_TRUE(constructed->ok()) << constructed->error().message;
  const fw::UrlPattern& pattern = constructed->value();
  for (const std::string component : k_components) {
    EXPECT_EQ(pattern_field(pattern, component), expected_component(entry, component))
        << "component " << component;
  }

  // Cases without inputs check construction only.
  if (!entry.contains("inputs")) return;
  const json& inputs = entry["inputs"];
  const json expected_match = entry.value("expected_match", json());
  // A dictionary input followed by a base URL is never run; the case must expect "error" for it.
  if (inputs.size() > 1 && inputs[0].is_object()) {
    EXPECT_EQ(expected_match, "error") << "a dictionary input with a base URL must throw";
    return;
  }
  std::optional<fw::UrlPatternResult> result;
  bool tested = false;
  if (inputs.empty()) {
    tested = pattern.test(fw::UrlPatternInit{});
    result = pattern.exec(fw::UrlPatternInit{});
  } else if (inputs[0].is_object()) {
    tested = pattern.test(to_init(inputs[0]));
    result = pattern.exec(to_init(inputs[0]));
  } else {
    const auto input = inputs[0].get<std::string>();
    const auto base =
        inputs.size() > 1 ? std::optional<std::string>(inputs[1].get<std::string>()) : std::nullopt;
    tested = pattern.test(input, base);
    result = pattern.exec(input, base);
    // The parsed-URL test, as the access check uses it, takes the same match-only path.
    const auto parsed_base = base ? fw::parse_url(*base) : std::nullopt;
    // The Url-based check runs only when there is no base or the base parses, and only when the
    // input then parses as a URL.
    if (!base || parsed_base) {
      const auto url = fw::parse_url(input, parsed_base ? &*parsed_base : nullptr);
      if (url) {
        EXPECT_EQ(pattern.test(*url), tested) << "test(Url) against test(text)";
      }
    }
  }
  // test() decides without building groups; exec() builds them: both must agree.
  EXPECT_EQ(tested, result.has_value()) << "test() against exec()";
  // A null or absent expected_match means the input must not match.
  EXPECT_EQ(tested, !expected_match.is_null()) << "test() result";
  if (expected_match.is_null()) {
    EXPECT_FALSE(result.has_value()) << "exec() should not match";
    return;
  }
  ASSERT_TRUE(result.has_value()) << "exec() should match";

  const json expected_inputs =
      expected_match.contains("inputs") ? expected_match["inputs"] : inputs;
  // With no inputs given or expected, exec reports one empty dictionary as its input: [] becomes
  // [{}], size 1.
  const json actual_inputs =
      expected_inputs.empty() && inputs.empty() ? json::array({json::object()}) : expected_inputs;
  ASSERT_EQ(result->inputs.size(), actual_inputs.size()) << "exec() inputs";
  for (std::size_t i = 0; i < result->inputs.size(); ++i) {
    // String inputs compare as text; dictionary inputs compare field by field, where an absent key
    // expects nullopt.
    if (const auto* text = std::get_if<std::string>(&result->inputs[i])) {
      EXPECT_EQ(*text, actual_inputs[i].get<std::string>());
      continue;
    }
    const auto& init = std::get<fw::UrlPatternInit>(result->inputs[i]);
    for (const std::string component : k_components) {
      const auto expected =
          actual_inputs[i].contains(component)
              ? std::optional<std::string>(actual_inputs[i][component].get<std::string>())
              : std::nullopt;
      EXPECT_EQ(init_field(init, component), expected)
          << "exec() inputs[" << i << "]." << component;
    }
  }

  for (const std::string component : k_components) {
    std::string expected_input;
    std::map<std::string, std::optional<std::string>> expected_groups;
    if (expected_match.contains(component)) {
      const json& object = expected_match[component];
      expected_input = object["input"].get<std::string>();
      // A null group value expects nullopt, as for an optional group that took part in no match.
      for (const auto& [name, value] : object["groups"].items()) {
        expected_groups[name] =
            value.is_null() ? std::nullopt : std::optional(value.get<std::string>());
      }
    } else {
      // A component that expected_match leaves out expects input "" and groups {"0": ""}, unless
      // it is listed as exactly empty, which expects no groups at all.
      bool exactly_empty = false;
      if (entry.contains("exactly_empty_components")) {
        for (const auto& name : entry["exactly_empty_components"])
          exactly_empty = exactly_empty || name == component;
      }
      if (!exactly_empty) expected_groups["0"] = "";
    }
    const auto& actual = result_field(*result, component);
    EXPECT_EQ(actual.input, expected_input) << "exec() " << component << ".input";
    EXPECT_EQ(actual.groups, expected_groups) << "exec() " << component << ".groups";
  }
}

// One instance per index into the data file.
INSTANTIATE_TEST_SUITE_P(Data, UrlPatternWpt, ::testing::ValuesIn(case_indices()));

}  // namespace
