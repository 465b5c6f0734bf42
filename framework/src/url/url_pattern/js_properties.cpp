/*
 * Maps the text between the braces of a JavaScript property escape onto PCRE2 syntax. Name=value
 * forms are accepted for General_Category, Script and Script_Extensions. A lone name is tried as a
 * category alias, then Any, ASCII or Assigned, then the binary list. Each result has a form for
 * use inside brackets and a stand-alone form; nullopt marks a name JavaScript rejects.
 */
#include "url_pattern/js_properties.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace fw::url_pattern_detail {
namespace {

using Alias = std::pair<std::string_view, std::string_view>;

// General_Category values, long and short, with the short form PCRE2 takes.
// clang-format off
constexpr Alias k_categories[] = {
    {"C", "C"},   {"Other", "C"},   {"Cc", "Cc"}, {"Control", "Cc"}, {"cntrl", "Cc"}, {"Cf", "Cf"},
    {"Format", "Cf"}, {"Cn", "Cn"}, {"Unassigned", "Cn"}, {"Co", "Co"}, {"Private_Use", "Co"},
    {"Cs", "Cs"}, {"Surrogate", "Cs"}, {"L", "L"}, {"Letter", "L"}, {"LC", "LC"}, {"Cased_Letter", "LC"},
    {"Ll", "Ll"}, {"Lowercase_Letter", "Ll"}, {"Lm", "Lm"}, {"Modifier_Letter", "Lm"}, {"Lo", "Lo"},
    {"Other_Letter", "Lo"}, {"Lt", "Lt"}, {"Titlecase_Letter", "Lt"}, {"Lu", "Lu"},
    {"Uppercase_Letter", "Lu"}, {"M", "M"}, {"Mark", "M"}, {"Combining_Mark", "M"}, {"Mc", "Mc"},
    {"Spacing_Mark", "Mc"}, {"Me", "Me"}, {"Enclosing_Mark", "Me"}, {"Mn", "Mn"},
    {"Nonspacing_Mark", "Mn"}, {"N", "N"}, {"Number", "N"}, {"Nd", "Nd"}, {"Decimal_Number", "Nd"},
    {"digit", "Nd"}, {"Nl", "Nl"}, {"Letter_Number", "Nl"}, {"No", "No"}, {"Other_Number", "No"},
    {"P", "P"}, {"Punctuation", "P"}, {"punct", "P"}, {"Pc", "Pc"}, {"Connector_Punctuation", "Pc"},
    {"Pd", "Pd"}, {"Dash_Punctuation", "Pd"}, {"Pe", "Pe"}, {"Close_Punctuation", "Pe"}, {"Pf", "Pf"},
    {"Final_Punctuation", "Pf"}, {"Pi", "Pi"}, {"Initial_Punctuation", "Pi"}, {"Po", "Po"},
    {"Other_Punctuation", "Po"}, {"Ps", "Ps"}, {"Open_Punctuation", "Ps"}, {"S", "S"}, {"Symbol", "S"},
    {"Sc", "Sc"}, {"Currency_Symbol", "Sc"}, {"Sk", "Sk"}, {"Modifier_Symbol", "Sk"}, {"Sm", "Sm"},
    {"Math_Symbol", "Sm"}, {"So", "So"}, {"Other_Symbol", "So"}, {"Z", "Z"}, {"Separator", "Z"},
    {"Zl", "Zl"}, {"Line_Separator", "Zl"}, {"Zp", "Zp"}, {"Paragraph_Separator", "Zp"}, {"Zs", "Zs"}, {"Space_Separator", "Zs"},
};
// clang-format on

// The binary properties JavaScript accepts (long names and aliases); PCRE2 knows them by the same
// names.
// clang-format off
constexpr std::string_view k_binary[] = {
    "ASCII_Hex_Digit", "AHex", "Alphabetic", "Alpha", "Bidi_Control", "Bidi_C", "Bidi_Mirrored", "Bidi_M",
    "Case_Ignorable", "CI", "Cased", "Changes_When_Casefolded", "CWCF", "Changes_When_Casemapped", "CWCM",
    "Changes_When_Lowercased", "CWL", "Changes_When_NFKC_Casefolded", "CWKCF", "Changes_When_Titlecased", "CWT",
    "Changes_When_Uppercased", "CWU", "Dash", "Default_Ignorable_Code_Point", "DI", "Deprecated", "Dep",
    "Diacritic", "Dia", "Emoji", "Emoji_Component", "EComp", "Emoji_Modifier", "EMod", "Emoji_Modifier_Base",
    "EBase", "Emoji_Presentation", "EPres", "Extended_Pictographic", "ExtPict", "Extender", "Ext",
    "Grapheme_Base", "Gr_Base", "Grapheme_Extend", "Gr_Ext", "Hex_Digit", "Hex", "IDS_Binary_Operator", "IDSB",
    "IDS_Trinary_Operator", "IDST", "ID_Continue", "IDC", "ID_Start", "IDS", "Ideographic", "Ideo",
    "Join_Control", "Join_C", "Logical_Order_Exception", "LOE", "Lowercase", "Lower", "Math",
    "Noncharacter_Code_Point", "NChar", "Pattern_Syntax", "Pat_Syn", "Pattern_White_Space", "Pat_WS",
    "Quotation_Mark", "QMark", "Radical", "Regional_Indicator", "RI", "Sentence_Terminal", "STerm",
    "Soft_Dotted", "SD", "Terminal_Punctuation", "Term", "Unified_Ideograph", "UIdeo", "Uppercase", "Upper",
    "Variation_Selector", "VS", "White_Space", "space", "XID_Continue", "XIDC", "XID_Start", "XIDS",
};
// clang-format on

std::optional<std::string_view> category(std::string_view name) {
  // Exact, case-sensitive, linear match over both long and short aliases.
  for (const auto& [alias, code] : k_categories) {
    if (alias == name) return code;
  }
  return std::nullopt;
}

// Script values must be non-empty and limited to ASCII letters, digits and underscore, so only
// these characters are placed between the braces.
bool plain_value(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// A \p{..} escape works both inside and outside brackets, so both forms are the same text.
PropertyClass escape(std::string_view property, bool negated) {
  std::string text = std::string(negated ? "\\P{" : "\\p{") + std::string(property) + "}";
  return {text, text};
}

// The range goes inside brackets as is and is wrapped in brackets to stand alone.
PropertyClass range(std::string_view flat) {
  return {std::string(flat), "[" + std::string(flat) + "]"};
}

}  // namespace

std::optional<PropertyClass> translate_property(std::string_view body, bool negated) {
  const auto equals = body.find('=');
  if (equals != std::string_view::npos) {
    const auto name = body.substr(0, equals);
    const auto value = body.substr(equals + 1);
    // "gc=Lu" gives \p{Lu} and "General_Category=Letter" gives \p{L}; an unknown value yields
    // nullopt.
    if (name == "General_Category" || name == "gc") {
      const auto code = category(value);
      if (!code) return std::nullopt;
      return escape(*code, negated);
    }
    if (!plain_value(value)) return std::nullopt;
    // "sc=Greek" becomes "\p{sc:Greek}", or \P when negated.
    if (name == "Script" || name == "sc") return escape("sc:" + std::string(value), negated);
    if (name == "Script_Extensions" || name == "scx")
      return escape("scx:" + std::string(value), negated);
    return std::nullopt;
  }
  if (const auto code = category(body)) return escape(*code, negated);
  // Negated Any matches nothing. Its flat form is empty so it is never merged into brackets, and
  // its fragment always fails.
  if (body == "Any") return negated ? PropertyClass{"", "(?!)"} : range("\\x{0}-\\x{10ffff}");
  // Given as explicit code point ranges; the negated form covers the rest, up to the highest code
  // point.
  if (body == "ASCII") return range(negated ? "\\x{80}-\\x{10ffff}" : "\\x{0}-\\x{7f}");
  // Assigned is the complement of Cn, so the negation flag is inverted.
  if (body == "Assigned") return escape("Cn", !negated);
  // Binary properties take no value, so they are checked only here, in the lone-name path.
  if (std::find(std::begin(k_binary), std::end(k_binary), body) == std::end(k_binary))
    return std::nullopt;
  return escape(body, negated);
}

}  // namespace fw::url_pattern_detail
