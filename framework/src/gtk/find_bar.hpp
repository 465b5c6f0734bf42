#pragma once
// The find bar above a web view: finds as the user types, ignoring case and wrapping around,
// and counts the matches ("3 of 12"). Closing it takes the highlights away.
#include <webkit2/webkit2.h>

#include <string>

#include "fw/pinned.hpp"
#include "glib/handles.hpp"
#include "gtk/signal.hpp"

namespace fw::gtk {

class FindBar : Pinned {
 public:
  FindBar(WebKitWebView* view, std::string match_of, std::string no_matches);
  ~FindBar();

  [[nodiscard]] GtkWidget* widget() const { return m_bar.get(); }
  [[nodiscard]] GtkSearchBar* bar() const { return GTK_SEARCH_BAR(m_bar.get()); }
  [[nodiscard]] GtkEntry* entry() const { return GTK_ENTRY(m_entry); }
  [[nodiscard]] GtkLabel* count() const { return GTK_LABEL(m_count); }
  [[nodiscard]] bool is_open() const;
  // Open, with the typing in its entry.
  [[nodiscard]] bool has_focus() const;

  void open();
  void close();
  // Both open a closed bar instead.
  void next();
  void previous();

 private:
  void search();
  void show_count();
  [[nodiscard]] WebKitFindController* finder() const;

  static void on_search_changed(GtkSearchEntry* entry, FindBar* self);
  static void on_search_mode(GObject* bar, GParamSpec* spec, FindBar* self);
  static void on_next_clicked(GtkButton* button, FindBar* self);
  static void on_previous_clicked(GtkButton* button, FindBar* self);
  static void on_found(WebKitFindController* finder, guint count, FindBar* self);
  static void on_counted(WebKitFindController* finder, guint count, FindBar* self);
  static void on_not_found(WebKitFindController* finder, FindBar* self);

  WebKitWebView* m_view;
  std::string m_match_of;
  std::string m_no_matches;
  GObjectPtr<GtkWidget> m_bar;
  GtkWidget* m_entry = nullptr;  // held by the bar
  GtkWidget* m_count = nullptr;
  unsigned m_match = 0;  // 1-based; 0 while nothing is selected
  unsigned m_matches = 0;
  bool m_searched = false;  // a search ran for the entry's text

  Connection m_search_changed;
  Connection m_search_mode;
  Connection m_next;
  Connection m_previous;
  Connection m_found;
  Connection m_counted;
  Connection m_not_found;
};

}  // namespace fw::gtk
