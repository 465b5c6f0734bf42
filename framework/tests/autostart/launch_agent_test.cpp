/*
 * Tests the macOS launch agent property list written by launch_agent_plist, and its file path.
 * Small helpers read the plist back without an XML library. element_after takes the element that
 * follows a given <key>, strings_in collects the <string> texts within it, and xml_unescape undoes
 * the five predefined entities. xml_unescape also fails the test on any bare & or <. Labels and
 * arguments holding markup characters, quotes and text that already looks escaped must round-trip.
 */
#include <gtest/gtest.h>

#include "core/autostart/launch_agent.hpp"

namespace fw::detail {
namespace {

std::string xml_unescape(std::string_view text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const auto& [entity, c] : kEntities) {
      // Entities are tried at each position before a character is copied, so "&amp;lt;" decodes
      // once to "&lt;" and goes no further.
      if (text.substr(i).starts_with(entity)) {
        out.push_back(c);
        i += entity.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      EXPECT_NE(text[i], '&') << "bare & in " << text;
      EXPECT_NE(text[i], '<') << "bare < in " << text;
      out.push_back(text[i++]);
    }
  }
  return out;
}

// The element right after <key>name</key>, e.g. "<string>x</string>" or "<array>...</array>".
std::string element_after(const std::string& plist, const std::string& key) {
  const std::string marker = "<key>" + key + "</key>";
  const auto at = plist.find(marker);
  if (at == std::string::npos) return {};
  const auto open = plist.find('<', at + marker.size());
  // The name ends at a space, '/' or '>'. For "<true/>" it stops at '/', which marks a
  // self-closing element that is returned whole.
  const auto name_end = plist.find_first_of(" />", open + 1);
  const auto name = plist.substr(open + 1, name_end - open - 1);
  if (plist[name_end] == '/') return plist.substr(open, plist.find('>', open) - open + 1);
  const std::string close = "</" + name + ">";
  // Otherwise the element runs to the first closing tag of that name, which is enough for the
  // string and array elements checked here.
  return plist.substr(open, plist.find(close, open) + close.size() - open);
}

// The unescaped texts of every <string> in an element.
std::vector<std::string> strings_in(const std::string& element) {
  std::vector<std::string> out;
  for (auto open = element.find("<string>"); open != std::string::npos; open = element.find("<string>", open + 1)) {
    const auto close = element.find("</string>", open);
    // 8 is the length of "<string>". An empty argument must therefore be written as an open and
    // close pair, or it would not be found at all.
    out.push_back(xml_unescape(std::string_view(element).substr(open + 8, close - open - 8)));
  }
  return out;
}

TEST(LaunchAgent, PlistCarriesLabelArgumentsAndRunAtLoad) {
  const std::vector<std::string> argv{"/Applications/Quorvane.app/Contents/MacOS/Quorvane", "--hidden"};
  const auto plist = launch_agent_plist("Quorvane", argv);
  EXPECT_TRUE(plist.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
  EXPECT_EQ(strings_in(element_after(plist, "Label")), std::vector<std::string>{"Quorvane"});
  EXPECT_EQ(strings_in(element_after(plist, "ProgramArguments")), argv);
  EXPECT_EQ(element_after(plist, "RunAtLoad"), "<true/>");
  EXPECT_TRUE(element_after(plist, "ProgramArguments").starts_with("<array>"));
}

TEST(LaunchAgent, AwkwardTextRoundTrips) {
  const std::vector<std::vector<std::string>> cases = {
      {"/Users/me/My Apps/Q & A <beta>.app/q", "--hidden"},
      {"/x/\"quoted\" 'single'", "100% $HOME `id`", "a\\b", ""},
      {"/x/&amp;already", "&lt;", "ünï €"},
  };
  for (const auto& argv : cases) {
    // The label carries &, < and quotes too, so escaping is checked in Label as well as in the
    // arguments.
    const auto plist = launch_agent_plist("Q&A <\"label\">", argv);
    EXPECT_EQ(strings_in(element_after(plist, "Label")), std::vector<std::string>{"Q&A <\"label\">"});
    EXPECT_EQ(strings_in(element_after(plist, "ProgramArguments")), argv);
  }
}

TEST(LaunchAgent, PathIsInTheUsersLaunchAgents) {
  // The file is named after the label plus ".plist", under Library/LaunchAgents of the given home.
  EXPECT_EQ(launch_agent_path("/Users/me", "Quorvane"), "/Users/me/Library/LaunchAgents/Quorvane.plist");
}

}  // namespace
}  // namespace fw::detail
