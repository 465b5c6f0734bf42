// Every case of the public URL setter conformance table, walked by one test per table.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "fw/url.hpp"
#include "wpt_data.hpp"

namespace {

void apply_setter(fw::Url& url, const std::string& attribute, const std::string& value) {
  static const std::map<std::string, std::function<void(fw::Url&, std::string_view)>> setters = {
      {"href", [](fw::Url& u, std::string_view v) { u.set_href(v); }},
      {"protocol", &fw::Url::set_protocol},
      {"username", &fw::Url::set_username},
      {"password", &fw::Url::set_password},
      {"host", &fw::Url::set_host},
      {"hostname", &fw::Url::set_hostname},
      {"port", &fw::Url::set_port},
      {"pathname", &fw::Url::set_pathname},
      {"search", &fw::Url::set_search},
      {"hash", &fw::Url::set_hash},
  };
  setters.at(attribute)(url, value);
}

std::string get_attribute(const fw::Url& url, const std::string& attribute) {
  static const std::map<std::string, std::function<std::string(const fw::Url&)>> getters = {
      {"href", &fw::Url::href},         {"origin", &fw::Url::origin},
      {"protocol", &fw::Url::protocol}, {"username", &fw::Url::username},
      {"password", &fw::Url::password}, {"host", &fw::Url::host},
      {"hostname", &fw::Url::hostname}, {"port", &fw::Url::port},
      {"pathname", &fw::Url::pathname}, {"search", &fw::Url::search},
      {"hash", &fw::Url::hash},
  };
  return getters.at(attribute)(url);
}

void check_case(const std::string& attribute, const nlohmann::json& data) {
  auto url = fw::parse_url(data.at("href").get<std::string>());
  ASSERT_TRUE(url) << "start URL does not parse";
  apply_setter(*url, attribute, data.at("new_value").get<std::string>());
  for (const auto& [getter, expected] : data.at("expected").items()) {
    EXPECT_EQ(get_attribute(*url, getter), expected.get<std::string>()) << "getter " << getter;
  }
}

TEST(WptUrlSetters, EveryCaseGivesTheExpectedComponents) {
  int cases = 0;
  for (const auto& [attribute, list] : fw::test::wpt_json("setters_tests.json").items()) {
    if (attribute == "comment") continue;
    for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(attribute + " case " + std::to_string(i) + ": " + list[i].at("new_value").dump() + " on " +
                   list[i].at("href").dump());
      check_case(attribute, list[i]);
      ++cases;
    }
  }
  RecordProperty("cases", cases);
}

}  // namespace
