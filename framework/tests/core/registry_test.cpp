// Labels and ids of windows, views and trays, and what closing frees.
#include <gtest/gtest.h>

#include "fw/assets.hpp"
#include "fw/plugins.hpp"
#include "fw/tray.hpp"
#include "fw/window.hpp"
#include "test_app.hpp"

namespace {

// Builder for a view showing the built-in "page.html".
fw::ViewBuilder page(const std::string& label) {
  return fw::new_view_builder(label, fw::ViewContent::built_in("page.html"));
}

class Registry : public ::testing::Test {
 protected:
  // Creates an 800 by 600 window and dereferences the result, so a failed build also fails the
  // test.
  fw::Window window(const std::string& label) {
    auto made = fw::build_window(t.app(), fw_test::window_spec(label, 800, 600));
    EXPECT_TRUE(made.ok());
    return *made;
  }
  // Adds a 100 by 100 view at the origin; the result is returned so tests can check refusals.
  fw::Result<fw::View> add(const fw::Window& w, const std::string& label) {
    return fw::add_child_view(w, page(label), {0, 0}, {100, 100});
  }

  fw_test::TestApp t;
};

// A second window with a taken label is refused, and the first stays the only one listed.
TEST_F(Registry, WindowLabelsAreUnique) {
  window("main");
  auto again = fw::build_window(t.app(), fw_test::window_spec("main", 10, 10));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(fw::list_windows(t.app()).size(), 1U);
}

// A repeated label is refused within window "a", and the error names the label, but the same label
// is accepted in window "b". The platform shows that the refused view was never created.
TEST_F(Registry, ViewLabelsAreUniquePerWindowOnly) {
  const auto a = window("a");
  const auto b = window("b");
  ASSERT_TRUE(add(a, "rail").ok());
  const auto taken = add(a, "rail");
  ASSERT_FALSE(taken.ok());
  EXPECT_NE(taken.error().message.find("rail"), std::string::npos);
  EXPECT_TRUE(add(b, "rail").ok());
  EXPECT_EQ(t.platform().window("a")->views.size(), 1U);
}

// Closing removes the view from both the app's lookup and the platform. The label can then be
// reused, and the new view gets a different id.
TEST_F(Registry, ClosingAViewFreesItsLabel) {
  const auto w = window("main");
  auto first = add(w, "bm-1");
  ASSERT_TRUE(first.ok());
  ASSERT_TRUE(fw::close_view(*first).ok());
  EXPECT_FALSE(fw::find_view(t.app(), "bm-1").has_value());
  EXPECT_FALSE(t.platform().view("bm-1").has_value());
  auto second = add(w, "bm-1");
  ASSERT_TRUE(second.ok());
  EXPECT_NE(second->id(), first->id());
}

// find_view looks across all windows and reports the owning window's label; list_child_views
// returns one window's views in the order they were added.
TEST_F(Registry, FindViewSearchesEveryWindowAndListsInCreationOrder) {
  const auto a = window("a");
  const auto b = window("b");
  ASSERT_TRUE(add(a, "one").ok());
  ASSERT_TRUE(add(b, "two").ok());
  ASSERT_TRUE(add(b, "three").ok());
  const auto found = fw::find_view(t.app(), "two");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->window_label(), "b");
  const auto listed = fw::list_child_views(b);
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 2U);
  EXPECT_EQ((*listed)[0].label(), "two");
  EXPECT_EQ((*listed)[1].label(), "three");
  EXPECT_FALSE(fw::find_view(t.app(), "four").has_value());
}

// Hiding changes only visibility; the view stays both on the platform, after the flush, and in the
// app's lookup.
TEST_F(Registry, HiddenWindowsKeepTheirViews) {
  const auto w = window("main");
  ASSERT_TRUE(add(w, "site").ok());
  ASSERT_TRUE(fw::hide_window(w).ok());
  t.platform().flush();
  const auto state = t.platform().window("main");
  EXPECT_FALSE(state->visible);
  ASSERT_EQ(state->views.size(), 1U);
  EXPECT_TRUE(fw::find_view(t.app(), "site").has_value());
}

// The second argument false turns the injected fault off again. A window whose creation failed is
// not left registered under its label.
TEST_F(Registry, FailedCreationsLeaveTheLabelFree) {
  const auto w = window("main");
  t.platform().fail(fw::headless::Fault::CreateView);
  EXPECT_FALSE(add(w, "site").ok());
  t.platform().fail(fw::headless::Fault::CreateView, false);
  EXPECT_TRUE(add(w, "site").ok());
  t.platform().fail(fw::headless::Fault::CreateWindow);
  EXPECT_FALSE(fw::build_window(t.app(), fw_test::window_spec("other", 1, 1)).ok());
  EXPECT_FALSE(fw::find_window(t.app(), "other").has_value());
}

// The tray handle goes out of scope at the end of this block, but the tray stays: its id is still
// taken, and find_tray returns a handle that can still change it.
TEST_F(Registry, TrayIdsAreUniqueAndTraysOutliveTheirHandles) {
  {
    auto tray = fw::build_tray(t.app(), fw::new_tray_builder("main"));
    ASSERT_TRUE(tray.ok());
  }
  EXPECT_FALSE(fw::build_tray(t.app(), fw::new_tray_builder("main")).ok());
  const auto found = fw::find_tray(t.app(), "main");
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(fw::set_tray_tooltip(*found, "Demo (3)").ok());
  t.platform().flush();
  EXPECT_EQ(t.platform().tray("main")->tooltip, "Demo (3)");
  EXPECT_FALSE(fw::find_tray(t.app(), "other").has_value());
}

// name labels the instance in test output; veto decides whether the listener refuses the close.
struct CloseCase {
  const char* name;
  bool veto;
};

class CloseRequest : public ::testing::TestWithParam<CloseCase> {};

// With a veto, request_close returns false, the window and its view remain, and only
// CloseRequested is seen. Without one, Destroyed follows, the window and view are gone everywhere,
// and the label "main" can be used again.
TEST_P(CloseRequest, VetoKeepsTheWindowOtherwiseItAndItsLabelsGo) {
  const bool veto = GetParam().veto;
  std::vector<fw::WindowEvent::Kind> seen;
  fw_test::TestApp t([&](fw::AppBuilder& b) {
    fw::add_window_event_listener(b, [&seen, veto](const fw::Window&, const fw::WindowEvent& e) {
      seen.push_back(e.kind);
      if (veto && e.kind == fw::WindowEvent::Kind::CloseRequested) fw::veto_close(e);
    });
  });
  auto w = fw::build_window(t.app(), fw_test::window_spec("main", 800, 600));
  ASSERT_TRUE(w.ok());
  ASSERT_TRUE(fw::add_child_view(*w, page("site"), {0, 0}, {1, 1}).ok());

  EXPECT_EQ(t.platform().request_close("main"), !veto);
  EXPECT_EQ(fw::find_window(t.app(), "main").has_value(), veto);
  EXPECT_EQ(fw::find_view(t.app(), "site").has_value(), veto);
  EXPECT_EQ(t.platform().window("main").has_value(), veto);
  if (veto) {
    EXPECT_EQ(seen, std::vector{fw::WindowEvent::Kind::CloseRequested});
  } else {
    EXPECT_EQ(seen, (std::vector{fw::WindowEvent::Kind::CloseRequested, fw::WindowEvent::Kind::Destroyed}));
    EXPECT_TRUE(fw::build_window(t.app(), fw_test::window_spec("main", 1, 1)).ok());
  }
}

// The name generator makes the two instances show up as "vetoed" and "closed".
INSTANTIATE_TEST_SUITE_P(Both, CloseRequest,
                         ::testing::Values(CloseCase{"vetoed", true}, CloseCase{"closed", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Plugin whose only addition is a page script, used to check where plugin scripts land.
class ScriptPlugin final : public fw::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "scripted"; }
  [[nodiscard]] std::string page_script() const override { return "plugin();"; }
};

// The plugin's script comes before the view's own script. Passing false to add_init_script leaves
// top_frame_only false. Only the hooks actually set are reported, and the position {1, 2} and size
// {3, 4} together become the bounds.
TEST(ViewSpec, PluginScriptsComeFirstAndBuiltInPagesUseTheAssetScheme) {
  fw_test::TestApp t([](fw::AppBuilder& b) { fw::register_plugin(b, std::make_unique<ScriptPlugin>()); });
  auto w = fw::build_window(t.app(), fw_test::window_spec("main", 800, 600));
  ASSERT_TRUE(w.ok());
  auto builder = page("rail");
  fw::add_init_script(builder, "mine();", false);
  fw::disable_drop_handler(builder);
  fw::set_navigation_hook(builder, [](const fw::Url&) { return true; });
  ASSERT_TRUE(fw::add_child_view(*w, builder, {1, 2}, {3, 4}).ok());
  const auto v = t.platform().view("rail");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->url, fw::asset_url("page.html"));
  ASSERT_EQ(v->init_scripts.size(), 2U);
  EXPECT_EQ(v->init_scripts[0].source, "plugin();");
  EXPECT_EQ(v->init_scripts[1].source, "mine();");
  EXPECT_FALSE(v->init_scripts[1].top_frame_only);
  EXPECT_FALSE(v->drop_handler);
  EXPECT_TRUE(v->has_navigation_hook);
  EXPECT_FALSE(v->has_download_hook);
  EXPECT_EQ(v->bounds, (fw::LogicalRect{1, 2, 3, 4}));
}

}  // namespace
