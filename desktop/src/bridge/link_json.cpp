#include "bridge/link_json.hpp"

#include <array>
#include <cstdio>
#include <string_view>

#include "fw/command.hpp"
#include "fw/escape.hpp"

namespace quorvane {

namespace {

using Json = nlohmann::json;

fw::Error invalid_type(const Json& value, std::string_view expected) {
  return fw::make_error("invalid type: " + fw::describe_json(value) + ", expected " +
                        std::string(expected));
}

fw::Result<std::int64_t> read_id(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  if (value.is_number_unsigned()) {
    return fw::make_error("invalid value: integer `" + value.dump() + "`, expected i64");
  }
  return invalid_type(value, "i64");
}

fw::Result<std::string> read_text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return invalid_type(value, "a string");
}

fw::Result<bool> read_flag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return invalid_type(value, "a boolean");
}

constexpr std::array<const char*, 6> kRequiredKeys = {"id", "name", "url", "color", "letter", "open_in"};

// Fills a link from its values in field order; `shared` may be missing.
fw::Result<Link> read_fields(const std::array<const Json*, 7>& fields) {
  Link link;
  auto id = read_id(*fields[0]);
  if (!id) return id.error();
  link.id = *id;
  std::string* texts[] = {&link.name, &link.url, &link.color, &link.letter, &link.open_in};
  for (std::size_t i = 0; i < 5; ++i) {
    auto text = read_text(*fields[i + 1]);
    if (!text) return text.error();
    *texts[i] = std::move(*text);
  }
  if (fields[6] != nullptr) {
    auto shared = read_flag(*fields[6]);
    if (!shared) return shared.error();
    link.shared = *shared;
  }
  return link;
}

fw::Result<Link> read_link_object(const Json& value) {
  std::array<const Json*, 7> fields{};
  for (std::size_t i = 0; i < kRequiredKeys.size(); ++i) {
    const auto it = value.find(kRequiredKeys[i]);
    if (it == value.end()) return fw::make_error(std::string("missing field `") + kRequiredKeys[i] + "`");
    fields[i] = &*it;
  }
  const auto shared = value.find("shared");
  fields[6] = shared == value.end() ? nullptr : &*shared;
  return read_fields(fields);
}

fw::Result<Link> read_link_array(const Json& value) {
  if (value.size() < 6) {
    return fw::make_error("invalid length " + std::to_string(value.size()) +
                          ", expected struct Link with 7 elements");
  }
  if (value.size() > 7) {
    return fw::make_error("invalid length " + std::to_string(value.size()) +
                          ", expected fewer elements in array");
  }
  std::array<const Json*, 7> fields{};
  for (std::size_t i = 0; i < value.size(); ++i) fields[i] = &value[i];
  return read_fields(fields);
}

constexpr fw::CharEscape kJsonEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\b', "\\b"},
                                           {'\t', "\\t"}, {'\n', "\\n"},  {'\f', "\\f"},
                                           {'\r', "\\r"}};

// The other control characters have no short form.
bool write_control_escape(char c, std::string& out) {
  if (static_cast<unsigned char>(c) >= 0x20) return false;
  std::array<char, 7> escaped{};
  std::snprintf(escaped.data(), escaped.size(), "\\u%04x", static_cast<unsigned>(c));
  out += escaped.data();
  return true;
}

void write_string(std::string& out, std::string_view text) {
  out += '"';
  fw::append_escaped(out, text, kJsonEscapes, write_control_escape);
  out += '"';
}

}  // namespace

fw::Result<std::vector<Link>> read_link_list(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Link> links;
  links.reserve(value.size());
  for (const auto& element : value) {
    fw::Result<Link> link = element.is_object()  ? read_link_object(element)
                            : element.is_array() ? read_link_array(element)
                                                 : fw::Result<Link>(invalid_type(element, "struct Link"));
    if (!link) return link.error();
    links.push_back(std::move(*link));
  }
  return links;
}

std::string write_link_list(const std::vector<Link>& links) {
  std::string out = "[";
  for (std::size_t i = 0; i < links.size(); ++i) {
    const Link& link = links[i];
    if (i > 0) out += ',';
    out += "{\"id\":" + std::to_string(link.id);
    const std::pair<const char*, const std::string*> texts[] = {
        {"name", &link.name}, {"url", &link.url}, {"color", &link.color},
        {"letter", &link.letter}, {"open_in", &link.open_in}};
    for (const auto& [key, text] : texts) {
      out += ",\"";
      out += key;
      out += "\":";
      write_string(out, *text);
    }
    out += link.shared ? ",\"shared\":true}" : ",\"shared\":false}";
  }
  out += ']';
  return out;
}

}  // namespace quorvane
