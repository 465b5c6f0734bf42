/*
 * Drives the tray's dbusmenu object at /MenuBar as a panel host would, through the fake watcher's
 * bus peer. The fixture creates tray "main" with a five-item sample menu, waits for the item to
 * register with the watcher, and keeps the bus name it registered under. read_node turns each
 * GetLayout reply into a tree of Node values whose properties are kept as GLib's printed text, so
 * tests compare strings. Events the host sends end in the fixture's menu callback, which records
 * (tray id, item id) pairs in menu_events.
 */
#include <map>
#include <memory>
#include <set>

#include "fake_watcher.hpp"
#include "services_fixture.hpp"

namespace fw::linux_desktop::testing {
namespace {

constexpr const char* k_menu = "com.canonical.dbusmenu";

// Fills a MenuItem in member order with no submenu. enabled defaults to true and checked to false.
MenuItem item(std::string id, std::string text, MenuItem::Kind kind = MenuItem::Kind::Normal, bool enabled = true,
              bool checked = false) {
  return MenuItem{kind, std::move(id), std::move(text), enabled, checked, std::nullopt};
}

// Covers a normal item, a separator with an empty id, a label with an underscore, and a checked
// check item. It also has a disabled check item whose label ends in a byte that is not valid
// UTF-8.
Menu sample_menu() {
  return Menu{{item("open", "Buka Quorvane"), item("", "", MenuItem::Kind::Separator), item("bm:-7", "My_Link"),
               item("autostart", "Mula bila komputer dibuka", MenuItem::Kind::Check, true, true),
               item("off", "Off\xff", MenuItem::Kind::Check, false, false)}};
}

struct Node {
  std::int32_t id = 0;
  std::map<std::string, std::string> props;  // printed values
  std::vector<Node> children;
};

// Unpacks one (ia{sv}av) layout tuple. Each child is a variant that wraps another such tuple, so
// it is unboxed before the recursive call.
Node read_node(GVariant* value) {
  Node node;
  GVariant* props_raw = nullptr;
  GVariant* children_raw = nullptr;
  g_variant_get(value, "(i@a{sv}@av)", &node.id, &props_raw, &children_raw);
  // The @ formats return new references. Owning them here frees them when the function returns.
  const VariantPtr props(props_raw);
  const VariantPtr children(children_raw);
  GVariantIter iter;
  g_variant_iter_init(&iter, props.get());
  const gchar* key = nullptr;
  GVariant* prop = nullptr;
  while (g_variant_iter_next(&iter, "{&sv}", &key, &prop)) {
    node.props[key] = printed(prop);
    // g_variant_iter_next returns a new reference for each v value, so it is dropped once printed.
    g_variant_unref(prop);
  }
  for (gsize i = 0; i < g_variant_n_children(children.get()); ++i) {
    const VariantPtr boxed(g_variant_get_child_value(children.get(), i));
    const VariantPtr child(g_variant_get_variant(boxed.get()));
    node.children.push_back(read_node(child.get()));
  }
  return node;
}

class TrayMenuTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // When the base SetUp skipped for lack of a session bus, services is null and nothing below
    // may run.
    if (IsSkipped()) return;
    // The watcher must exist before the tray is created so the item's registration reaches it.
    watcher = std::make_unique<FakeWatcher>();
    backend::TraySpec spec;
    spec.id = "main";
    spec.tooltip = "Quorvane";
    spec.menu = sample_menu();
    ASSERT_TRUE(services->create_tray(spec).ok());
    ASSERT_TRUE(run_until([&] { return !watcher->registrations().empty(); }));
    service = watcher->registrations()[0].service;
  }

  std::pair<std::uint32_t, Node> layout(std::int32_t parent = 0, std::int32_t depth = -1,
                                        std::vector<const char*> names = {}, std::string* error = nullptr) {
    // The ^as format reads a null-terminated string array, so a terminator is appended. An empty
    // list asks for every property.
    names.push_back(nullptr);
    auto reply = watcher->peer().call(service, "/MenuBar", k_menu, "GetLayout",
                                     g_variant_new("(ii^as)", parent, depth, names.data()), error);
    // A failed call returns revision 0 and an empty node. The reason reaches the caller through
    // error.
    if (!reply) return {0, Node{}};
    guint32 revision = 0;
    GVariant* root = nullptr;
    g_variant_get(reply.get(), "(u@(ia{sv}av))", &revision, &root);
    const VariantPtr owned(root);
    return {revision, read_node(owned.get())};
  }

  std::string send_event(std::int32_t id, const char* event) {
    std::string error;
    watcher->peer().call(service, "/MenuBar", k_menu, "Event",
                        g_variant_new("(isvu)", id, event, g_variant_new_int32(0), 0U), &error);
    return error;
  }

  std::unique_ptr<FakeWatcher> watcher;
  std::string service;
};

TEST_F(TrayMenuTest, LayoutShowsItemsAsTheHostReadsThem) {
  const auto [revision, root] = layout();
  EXPECT_GT(revision, 0U);
  EXPECT_EQ(root.id, 0);
  EXPECT_EQ(root.props.at("children-display"), "'submenu'");
  ASSERT_EQ(root.children.size(), 5U);

  // Expected properties per child, in menu order. The underscore comes back doubled and the
  // invalid byte as U+FFFD. The separator carries only type and visible. Check items add
  // toggle-type and toggle-state.
  const std::map<std::string, std::string> expected[] = {
      {{"label", "'Buka Quorvane'"}, {"enabled", "true"}, {"visible", "true"}},
      {{"type", "'separator'"}, {"visible", "true"}},
      {{"label", "'My__Link'"}, {"enabled", "true"}, {"visible", "true"}},
      {{"label", "'Mula bila komputer dibuka'"}, {"enabled", "true"}, {"visible", "true"},
       {"toggle-type", "'checkmark'"}, {"toggle-state", "1"}},
      {{"label", "'Off\uFFFD'"}, {"enabled", "false"}, {"visible", "true"}, {"toggle-type", "'checkmark'"},
       {"toggle-state", "0"}},
  };
  std::set<std::int32_t> ids;
  for (std::size_t i = 0; i < root.children.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(root.children[i].props, expected[i]);
    EXPECT_TRUE(root.children[i].children.empty());
    EXPECT_GT(root.children[i].id, 0);
    ids.insert(root.children[i].id);
  }
  // Five distinct positive ids: every item, the separator included, has its own id, and none
  // reuses the root's 0.
  EXPECT_EQ(ids.size(), 5U);

  std::string error;
  const auto label = watcher->peer().call(service, "/MenuBar", k_menu, "GetProperty",
                                         g_variant_new("(is)", root.children[2].id, "label"), &error);
  EXPECT_EQ(printed(label.get()), "(<'My__Link'>,)") << error;
  EXPECT_EQ(printed(watcher->peer().get_property(service, "/MenuBar", k_menu, "Version").get()), "3");
  EXPECT_EQ(printed(watcher->peer().get_property(service, "/MenuBar", k_menu, "Status").get()), "'normal'");
}

TEST_F(TrayMenuTest, LayoutHonoursDepthFilterAndParent) {
  const auto [revision, filtered] = layout(0, -1, {"label"});
  ASSERT_EQ(filtered.children.size(), 5U);
  EXPECT_EQ(filtered.children[0].props, (std::map<std::string, std::string>{{"label", "'Buka Quorvane'"}}));
  // Filtered to label, the separator, which has no label, comes back with no properties at all.
  EXPECT_TRUE(filtered.children[1].props.empty());

  EXPECT_TRUE(layout(0, 0).second.children.empty());
  const auto sub = layout(filtered.children[2].id).second;
  EXPECT_EQ(sub.id, filtered.children[2].id);
  EXPECT_EQ(sub.props.at("label"), "'My__Link'");

  std::string error;
  // 424242 is an id no item has, so asking for it as parent must fail.
  layout(424242, -1, {}, &error);
  EXPECT_NE(error, "");

  // Hosts fetch properties in bulk: an empty id list means every item; unknown ids are left out.
  const char* label_only[] = {"label", nullptr};
  const auto all = watcher->peer().call(service, "/MenuBar", k_menu, "GetGroupProperties",
                                        g_variant_new("(@ai^as)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                      label_only));
  const VariantPtr entries(all ? g_variant_get_child_value(all.get(), 0) : nullptr);
  ASSERT_TRUE(entries);
  EXPECT_EQ(g_variant_n_children(entries.get()), 5U);
  const gint32 some[] = {filtered.children[2].id, 424242};
  const auto picked = watcher->peer().call(
      service, "/MenuBar", k_menu, "GetGroupProperties",
      g_variant_new("(@ai^as)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, some, 2, sizeof(gint32)), label_only));
  // Only the known id appears in the reply. The unknown one is left out rather than failing the
  // call.
  EXPECT_EQ(printed(picked.get()), "([(" + std::to_string(some[0]) + ", {'label': <'My__Link'>})],)");
}

TEST_F(TrayMenuTest, ClicksReachTheMenuCallbackWithTheItemId) {
  const auto root = layout().second;
  const auto id_of = [&](std::size_t i) { return root.children[i].id; };

  // Only the normal item and the enabled check item reach the callback. The separator and the
  // disabled item answer without error but raise nothing, and a hovered event is not a click.
  EXPECT_EQ(send_event(id_of(2), "clicked"), "");
  EXPECT_EQ(send_event(id_of(3), "clicked"), "");
  // Not clicks of anything the app can act on.
  EXPECT_EQ(send_event(id_of(1), "clicked"), "");
  EXPECT_EQ(send_event(id_of(4), "clicked"), "");
  EXPECT_EQ(send_event(id_of(0), "hovered"), "");
  // An id no item has answers with an error.
  EXPECT_NE(send_event(424242, "clicked"), "");
  using Events = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(menu_events, (Events{{"main", "bm:-7"}, {"main", "autostart"}}));

  menu_events.clear();
  std::string error;
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  g_variant_builder_add(&events, "(isvu)", id_of(0), "clicked", g_variant_new_int32(0), 0U);
  g_variant_builder_add(&events, "(isvu)", 424242, "clicked", g_variant_new_int32(0), 0U);
  const auto reply = watcher->peer().call(service, "/MenuBar", k_menu, "EventGroup",
                                         g_variant_new("(a(isvu))", &events), &error);
  // EventGroup delivers the events it can and returns the ids it could not match. Here the first
  // item is clicked and 424242 comes back.
  EXPECT_EQ(printed(reply.get()), "([424242],)") << error;
  EXPECT_EQ(menu_events, (Events{{"main", "open"}}));

  const auto shown = watcher->peer().call(service, "/MenuBar", k_menu, "AboutToShow", g_variant_new("(i)", 0));
  // AboutToShow answers false: the host needs no layout update before showing the menu.
  EXPECT_EQ(printed(shown.get()), "(false,)");
}

TEST_F(TrayMenuTest, ToggleStateFollowsCheckedAndEnabledStaysApart) {
  const struct {
    bool enabled;
    bool checked;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  Menu menu;
  for (const auto& c : cases) {
    // Four check items, one per combination. They share the id "t", but each still gets its own
    // entry, read back in order.
    menu.items.push_back(item("t", "Togol", MenuItem::Kind::Check, c.enabled, c.checked));
  }
  ASSERT_TRUE(services->set_tray_menu("main", menu).ok());
  const auto root = layout().second;
  ASSERT_EQ(root.children.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(root.children[i].props.at("toggle-state"), cases[i].checked ? "1" : "0");
    EXPECT_EQ(root.children[i].props.at("enabled"), cases[i].enabled ? "true" : "false");
  }
}

TEST_F(TrayMenuTest, AboutToShowGroupReportsOnlyUnknownIds) {
  const auto root = layout().second;
  ASSERT_EQ(root.children.size(), 5U);
  std::vector<gint32> ids{0};
  for (const auto& child : root.children) ids.push_back(child.id);
  ids.push_back(424242);
  ids.push_back(-1);
  std::string error;
  const auto reply = watcher->peer().call(
      service, "/MenuBar", k_menu, "AboutToShowGroup",
      g_variant_new("(@ai)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(),
                                                       sizeof(gint32))),
      &error);
  // Nothing needs an update; the errors are the two ids no item has.
  EXPECT_EQ(printed(reply.get()), "([], [424242, -1])") << error;
}

TEST_F(TrayMenuTest, NewMenuReplacesTheLayoutAndRetiresOldIds) {
  const auto [old_revision, old_root] = layout();
  BusPeer listener;
  // Subscribing before the menu changes, so the LayoutUpdated signal cannot be missed.
  listener.subscribe(k_menu, "LayoutUpdated");

  ASSERT_TRUE(services->set_tray_menu("main", Menu{{item("quit", "Keluar")}}).ok());
  ASSERT_TRUE(run_until([&] { return !listener.signals().empty(); }));
  guint32 announced = 0;
  gint32 parent = -1;
  // LayoutUpdated carries (revision, parent). Parent 0 means the tree changed from the root down.
  g_variant_get(listener.signals()[0].parameters.get(), "(ui)", &announced, &parent);
  EXPECT_GT(announced, old_revision);
  EXPECT_EQ(parent, 0);

  const auto [revision, root] = layout();
  EXPECT_EQ(revision, announced);
  ASSERT_EQ(root.children.size(), 1U);
  EXPECT_EQ(root.children[0].props.at("label"), "'Keluar'");

  // A click the host sent for the old layout must not land on an item of the new one.
  for (const auto& old : old_root.children) EXPECT_NE(send_event(old.id, "clicked"), "") << old.id;
  EXPECT_TRUE(menu_events.empty());
  EXPECT_EQ(send_event(root.children[0].id, "clicked"), "");
  EXPECT_EQ(menu_events.size(), 1U);
}

}  // namespace
}  // namespace fw::linux_desktop::testing
