// Every case of the public URL setter conformance table.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fw/url.hpp"
#include "wpt_data.hpp"

namespace {

struct SetterCase {
  std::string attribute;
  std::size_t index;
  nlohmann::json data;
};

std::vector<SetterCase> setter_cases() {
  std::vector<SetterCase> cases;
  for (const auto& [attribute, list] : fw::test::wpt_json("setters_tests.json").items()) {
    if (attribute == "comment") continue;
    for (std::size_t i = 0; i < list.size(); ++i) cases.push_back({attribute, i, list[i]});
  }
  return cases;
}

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

class WptUrlSetter : public testing::TestWithParam<SetterCase> {};

TEST_P(WptUrlSetter, GivesExpectedComponents) {
  const auto& param = GetParam();
  const auto href = param.data.at("href").get<std::string>();
  const auto value = param.data.at("new_value").get<std::string>();
  SCOPED_TRACE(param.attribute + " = \"" + value + "\" on " + href);

  auto url = fw::parse_url(href);
  ASSERT_TRUE(url) << "start URL does not parse";
  apply_setter(*url, param.attribute, value);
  for (const auto& [getter, expected] : param.data.at("expected").items()) {
    EXPECT_EQ(get_attribute(*url, getter), expected.get<std::string>()) << "getter " << getter;
  }
}

INSTANTIATE_TEST_SUITE_P(SettersTests, WptUrlSetter, testing::ValuesIn(setter_cases()),
                         [](const testing::TestParamInfo<SetterCase>& param_info) {
                           return param_info.param.attribute + "_" + std::to_string(param_info.param.index);
                         });

}  // namespace
