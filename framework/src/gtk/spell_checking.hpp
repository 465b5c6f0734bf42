#pragma once
// Spell checking in the user's languages: those of the locale that have a dictionary, and no
// others, so a language without one is not checked against another's words.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace fw::gtk {

// The locale's language names (g_get_language_names: "en_US.UTF-8", "en_US", "en", ...)
// reduced to dictionary tags, in order, each once, kept only where the spelling library has a
// dictionary for the tag itself.
std::vector<std::string> spelling_languages();

// Checks spelling in those languages; with none, checks nothing.
void set_up_spell_checking(WebKitWebContext* context);

}  // namespace fw::gtk
