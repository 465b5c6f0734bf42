/*
 * Picks spelling dictionaries from the locale's language names and hands them to a WebKit context.
 * When no language has a dictionary, spell checking is turned off.
 */
#include "gtk/spell_checking.hpp"

#include <enchant.h>

#include <algorithm>
#include <memory>

namespace fw::gtk {
namespace {

struct BrokerFree {
  void operator()(EnchantBroker* broker) const { enchant_broker_free(broker); }
};

// "en_US.UTF-8" and "en_US@euro" name the tag "en_US"; "C" and "POSIX" name no language.
std::string dictionary_tag(const std::string& name) {
  auto tag = name.substr(0, name.find_first_of(".@"));
  if (tag == "C" || tag == "POSIX") return {};
  return tag;
}

}  // namespace

std::vector<std::string> spelling_languages() {
  std::vector<std::string> languages;
  // Freed with BrokerFree on every return; without a broker the list stays empty.
  const std::unique_ptr<EnchantBroker, BrokerFree> broker(enchant_broker_init());
  if (!broker) return languages;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    const auto tag = dictionary_tag(*name);
    // "en_US.UTF-8" and "en_US" both give "en_US", which is checked and kept only once.
    if (tag.empty() || std::ranges::find(languages, tag) != languages.end()) continue;
    if (enchant_broker_dict_exists(broker.get(), tag.c_str()) != 0) languages.push_back(tag);
  }
  return languages;
}

void set_up_spell_checking(WebKitWebContext* context) {
  const auto languages = spelling_languages();
  if (languages.empty()) {
    webkit_web_context_set_spell_checking_enabled(context, FALSE);
    return;
  }
  std::vector<const gchar*> names;
  for (const auto& language : languages) names.push_back(language.c_str());
  // The null entry ends the array for WebKit; the pointers stay valid while `languages` lives.
  names.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, names.data());
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace fw::gtk
