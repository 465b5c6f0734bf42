/*
 * Builds a GTK search bar (entry, match count, previous and next buttons) over a web view and
 * drives the view's WebKit find controller from it. Typing calls search(), which zeroes the
 * counters and asks the controller both to count and to find; its found-text, counted-matches and
 * failed-to-find-text signals then fill m_match and m_matches, and show_count renders them into
 * the label. Closing is handled in the search-mode notification, which ends the search and clears
 * the state, so the next open searches again. Every connection is dropped in the destructor.
 */
#include "gtk/find_bar.hpp"

#include <algorithm>
#include <utility>

namespace fw::gtk {
namespace {

constexpr WebKitFindOptions kFindOptions = static_cast<WebKitFindOptions>(
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);
// One cap, passed to WebKit for both counting and searching.
constexpr guint kMostMatches = 1000;

// A button that cannot take focus leaves keyboard focus in the entry when clicked.
GtkWidget* icon_button(const char* icon) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_can_focus(button, FALSE);
  return button;
}

}  // namespace

// The bar is sunk so m_bar owns it; the entry and label are then packed into it and live as long
// as its widget tree.
FindBar::FindBar(WebKitWebView* view, std::string match_of, std::string no_matches)
    : m_view(view),
      m_match_of(std::move(match_of)),
      m_no_matches(std::move(no_matches)),
      m_bar(GObjectPtr<GtkWidget>::sink(gtk_search_bar_new())),
      m_entry(gtk_search_entry_new()),
      m_count(gtk_label_new("")) {
  gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 30);
  gtk_label_set_width_chars(GTK_LABEL(m_count), 14);
  GtkWidget* previous_button = icon_button("go-up-symbolic");
  GtkWidget* next_button = icon_button("go-down-symbolic");
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), m_entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), m_count, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), previous_button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next_button, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(m_bar.get()), row);
  gtk_search_bar_connect_entry(bar(), entry());
  gtk_search_bar_set_show_close_button(bar(), TRUE);
  gtk_widget_show_all(m_bar.get());

  // Each handler gets `this`, which stays valid because FindBar is Pinned and the connections are
  // cut in its destructor.
  m_search_changed = Connection(m_entry, "search-changed", &FindBar::on_search_changed, this);
  m_search_mode =
      Connection(m_bar.get(), "notify::search-mode-enabled", &FindBar::on_search_mode, this);
  m_next = Connection(next_button, "clicked", &FindBar::on_next_clicked, this);
  m_previous = Connection(previous_button, "clicked", &FindBar::on_previous_clicked, this);
  m_found = Connection(finder(), "found-text", &FindBar::on_found, this);
  m_counted = Connection(finder(), "counted-matches", &FindBar::on_counted, this);
  m_not_found = Connection(finder(), "failed-to-find-text", &FindBar::on_not_found, this);
}

// The find controller belongs to the web view, which may outlive the bar, so its signals must stop
// before the bar's memory goes.
FindBar::~FindBar() {
  m_search_changed.disconnect();
  m_search_mode.disconnect();
  m_next.disconnect();
  m_previous.disconnect();
  m_found.disconnect();
  m_counted.disconnect();
  m_not_found.disconnect();
}

WebKitFindController* FindBar::finder() const {
  return webkit_web_view_get_find_controller(m_view);
}

bool FindBar::is_open() const {
  return gtk_search_bar_get_search_mode(bar()) != FALSE;
}

bool FindBar::has_focus() const {
  return is_open() && gtk_widget_has_focus(m_entry) != FALSE;
}

void FindBar::open() {
  gtk_search_bar_set_search_mode(bar(), TRUE);
  gtk_widget_grab_focus(m_entry);
  // m_searched is cleared on close, so the first open after a close searches the entry's current
  // text again.
  if (!m_searched) search();
}

void FindBar::close() {
  gtk_search_bar_set_search_mode(bar(), FALSE);  // on_search_mode does the rest
}

// Runs on every change of search mode and acts only on closing; focus goes back to the web view
// only if the entry had it.
void FindBar::on_search_mode(GObject* /*bar*/, GParamSpec* /*spec*/, FindBar* self) {
  if (self->is_open()) return;
  const bool had_focus = gtk_widget_has_focus(self->m_entry) != FALSE;
  webkit_find_controller_search_finish(self->finder());
  self->m_searched = false;
  self->m_match = 0;
  self->m_matches = 0;
  gtk_label_set_text(self->count(), "");
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(self->m_view));
}

void FindBar::on_search_changed(GtkSearchEntry* /*entry*/, FindBar* self) {
  if (self->is_open()) self->search();
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(entry());
  m_match = 0;
  m_matches = 0;
  m_searched = true;
  // Empty text ends any search and blanks the label instead of searching for nothing.
  if (text == nullptr || *text == '\0') {
    webkit_find_controller_search_finish(finder());
    gtk_label_set_text(count(), "");
    return;
  }
  // Count and find run side by side; whichever signal arrives first sets the numbers.
  webkit_find_controller_count_matches(finder(), text, kFindOptions, kMostMatches);
  webkit_find_controller_search(finder(), text, kFindOptions, kMostMatches);
}

void FindBar::next() {
  if (!is_open()) {
    open();
    return;
  }
  if (m_matches == 0) return;
  // With 12 matches, 12 wraps to 1 and 0 (nothing selected) becomes 1, matching the controller's
  // wrap-around.
  m_match = m_match % m_matches + 1;
  webkit_find_controller_search_next(finder());
  show_count();
}

void FindBar::previous() {
  if (!is_open()) {
    open();
    return;
  }
  if (m_matches == 0) return;
  // Going back from 1, or from 0 with nothing selected, wraps to the last match, e.g. 12.
  m_match = m_match <= 1 ? m_matches : m_match - 1;
  webkit_find_controller_search_previous(finder());
  show_count();
}

void FindBar::show_count() {
  if (m_matches == 0) {
    gtk_label_set_text(count(), m_no_matches.c_str());
    return;
  }
  // At least 1, so a match shown before any step reads "1 of 12", never "0 of 12".
  const auto text =
      std::to_string(std::max(m_match, 1U)) + " " + m_match_of + " " + std::to_string(m_matches);
  gtk_label_set_text(count(), text.c_str());
}

// Fills only what is still zero, so a count from counted-matches is not overwritten by
// found-text's number.
void FindBar::on_found(WebKitFindController* /*finder*/, guint found, FindBar* self) {
  if (self->m_match == 0) self->m_match = 1;
  if (self->m_matches == 0) self->m_matches = found;
  self->show_count();
}

void FindBar::on_counted(WebKitFindController* /*finder*/, guint counted, FindBar* self) {
  self->m_matches = counted;
  // Clamps the position to the new count, so a count that shrinks to 3 never shows "5 of 3".
  self->m_match = std::min(self->m_match, counted);
  self->show_count();
}

void FindBar::on_not_found(WebKitFindController* /*finder*/, FindBar* self) {
  self->m_match = 0;
  self->m_matches = 0;
  self->show_count();
}

void FindBar::on_next_clicked(GtkButton* /*button*/, FindBar* self) {
  self->next();
}
void FindBar::on_previous_clicked(GtkButton* /*button*/, FindBar* self) {
  self->previous();
}

}  // namespace fw::gtk
