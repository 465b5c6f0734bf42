// The argument readers and their error texts, as pages see them.
#include <gtest/gtest.h>

#include <memory>

#include "core/call_data.hpp"
#include "fw/command.hpp"
#include "fw/context.hpp"

namespace {

using fw::Json;

// Fixture whose app is built with an empty builder and a default context; each test makes calls
// against it through call_with.
class CommandArgs : public ::testing::Test {
 protected:
  // Wraps the given arguments in a call to the command "set_unread" on this app, with a reply
  // callback that drops whatever answer it gets, so the readers can be tested without a page.
  fw::CommandCall call_with(Json args) {
    return fw::CommandCall(std::make_shared<fw::detail::CallData>(
        "set_unread", std::move(args), app->handle(), "quorva", "main", 1,
        [](const fw::Answer&) {}));
  }
  // call_with dereferences this result through app->handle(), so every test assumes the build
  // succeeded.
  fw::Result<fw::App> app = fw::build_app(fw::new_app_builder(), fw::AppContext{});
};

// Builds the full error text a reader is expected to return; for example invalid("n", "x") gives
// "invalid args `n` for command `set_unread`: x".
std::string invalid(const std::string& key, const std::string& description) {
  return "invalid args `" + key + "` for command `set_unread`: " + description;
}

// All three readers report a missing key with the same text, in which the command name appears
// both in the prefix and in the description.
TEST_F(CommandArgs, MissingKeysNameTheKeyAndTheCommandTwice) {
  const auto call = call_with(Json::object());
  const std::string expected =
      "invalid args `n` for command `set_unread`: command set_unread missing required key n";
  EXPECT_EQ(fw::command_u32_arg(call, "set_unread", "n").error().message, expected);
  EXPECT_EQ(fw::command_arg(call, "set_unread", "n").error().message, expected);
  EXPECT_EQ(fw::command_string_arg(call, "set_unread", "n").error().message, expected);
}

// A case with no value must fail, and its description is the part of the message after the common
// prefix.
struct U32Case {
  const char* json;
  std::optional<std::uint32_t> value;
  const char* description;
};

// 4294967295 is the largest u32 and 4294967296 is one past it. Numbers written in float form are
// type errors even when whole ("3.0", "1e3"), and "1e3" is reported in normalised form as 1000.0.
// A quoted "3" is refused rather than converted.
TEST_F(CommandArgs, U32AcceptsOnlyIntegersInRange) {
  const std::vector<U32Case> cases{
      {"0", 0U, ""},
      {"12", 12U, ""},
      {"4294967295", 4294967295U, ""},
      {"-1", std::nullopt, "invalid value: integer `-1`, expected u32"},
      {"4294967296", std::nullopt, "invalid value: integer `4294967296`, expected u32"},
      {"18446744073709551615", std::nullopt, "invalid value: integer `18446744073709551615`, expected u32"},
      {"2.5", std::nullopt, "invalid type: floating point `2.5`, expected u32"},
      {"3.0", std::nullopt, "invalid type: floating point `3.0`, expected u32"},
      {"1e3", std::nullopt, "invalid type: floating point `1000.0`, expected u32"},
      {"\"3\"", std::nullopt, "invalid type: string \"3\", expected u32"},
      {"null", std::nullopt, "invalid type: null, expected u32"},
      {"true", std::nullopt, "invalid type: boolean `true`, expected u32"},
      {"false", std::nullopt, "invalid type: boolean `false`, expected u32"},
      {"[1]", std::nullopt, "invalid type: sequence, expected u32"},
      {"{}", std::nullopt, "invalid type: map, expected u32"},
  };
  for (const auto& c : cases) {
    // The unrelated "extra" key is there to show that other arguments do not affect reading "n".
    const auto call = call_with(Json{{"n", Json::parse(c.json)}, {"extra", 1}});
    const auto read = fw::command_u32_arg(call, "set_unread", "n");
    if (c.value) {
      ASSERT_TRUE(read.ok()) << c.json;
      EXPECT_EQ(*read, *c.value);
    } else {
      ASSERT_FALSE(read.ok()) << c.json;
      EXPECT_EQ(read.error().message, invalid("n", c.description)) << c.json;
    }
  }
}

// An empty string is a valid string; an integer and null are both refused with the string wording.
TEST_F(CommandArgs, StringsMustBeJsonStrings) {
  const auto call = call_with(Json{{"title", "Hi"}, {"empty", ""}, {"number", 3}, {"nothing", nullptr}});
  EXPECT_EQ(*fw::command_string_arg(call, "set_unread", "title"), "Hi");
  EXPECT_EQ(*fw::command_string_arg(call, "set_unread", "empty"), "");
  EXPECT_EQ(fw::command_string_arg(call, "set_unread", "number").error().message,
            invalid("number", "invalid type: integer `3`, expected a string"));
  EXPECT_EQ(fw::command_string_arg(call, "set_unread", "nothing").error().message,
            invalid("nothing", "invalid type: null, expected a string"));
}

// command_arg returns the JSON value unchanged, including an array of mixed types.
TEST_F(CommandArgs, RawArgumentIsReturnedAsIs) {
  const auto call = call_with(Json{{"links", Json::array({1, "a"})}});
  EXPECT_EQ(*fw::command_arg(call, "set_unread", "links"), Json::array({1, "a"}));
}

// Readers hand out the values inside the call, so reading a large or deep argument costs
// nothing and never walks it.
TEST_F(CommandArgs, ReadersReferToTheCallsOwnValues) {
  const auto call = call_with(Json{{"links", Json::array({1, "a"})}, {"title", "Hi"}});
  const auto& args = call.args();
  EXPECT_EQ(&*fw::command_arg(call, "set_unread", "links"), &args.at("links"));
  EXPECT_EQ(&*fw::command_string_arg(call, "set_unread", "title"),
            &args.at("title").get_ref<const std::string&>());
}

// invalid_args_error wraps a description, and missing_key_description is that description for an
// absent key; together they give the text checked in the missing-key test.
TEST(CommandArgText, WordingOfTheBuilders) {
  EXPECT_EQ(fw::invalid_args_error("notify", "title", "x"), "invalid args `title` for command `notify`: x");
  EXPECT_EQ(fw::missing_key_description("notify", "title"), "command notify missing required key title");
}

}  // namespace
