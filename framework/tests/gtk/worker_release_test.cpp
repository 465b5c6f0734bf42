// The last reference to an app, or to a page command, let go on a worker thread: the page still
// hears back, and the windows and views are still freed on the main thread, never touching the
// app that went before them.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "asset_fixture.hpp"
#include "core/app_core.hpp"
#include "fw/command.hpp"
#include "fw/context.hpp"
#include "gtk_fixture.hpp"

namespace fw_gtk_test {
namespace {

using ThreadPromise = std::shared_ptr<std::promise<std::thread::id>>;

// Managed state that reports the thread the app was freed on.
struct FreedOn {
  // The promise is shared so the test keeps its future after the app destroys this state; the
  // destructor fulfils it with the id of the thread that ran it, which is how the test learns
  // where the app was freed. Copies and moves are deleted so only one FreedOn ever sets the value.
  explicit FreedOn(ThreadPromise p) : promise(std::move(p)) {}
  ~FreedOn() { promise->set_value(std::this_thread::get_id()); }
  FreedOn(const FreedOn&) = delete;
  FreedOn& operator=(const FreedOn&) = delete;
  FreedOn(FreedOn&&) = delete;
  FreedOn& operator=(FreedOn&&) = delete;
  ThreadPromise promise;
};

// Notes the thread each watched object is finalized on.
class Finalizations {
 public:
  Finalizations() = default;
  // Entries whose object was never finalized still carry a live weak reference whose data points
  // at the Entry; removing it stops GLib from calling gone on freed memory after this object dies.
  // Finalized entries are skipped because their weak reference is already spent.
  ~Finalizations() {
    for (const auto& entry : m_entries) {
      if (!entry->thread) g_object_weak_unref(entry->object, &Finalizations::gone, entry.get());
    }
  }
  Finalizations(const Finalizations&) = delete;
  Finalizations& operator=(const Finalizations&) = delete;
  Finalizations(Finalizations&&) = delete;
  Finalizations& operator=(Finalizations&&) = delete;

  // Each Entry is heap-allocated and owned by m_entries, so its address stays fixed as the vector
  // grows; that address is the data gone receives. The vector is touched without the mutex, which
  // holds because gone only writes its own Entry.
  void watch(gpointer object) {
    m_entries.push_back(std::make_unique<Entry>(Entry{this, G_OBJECT(object), std::nullopt}));
    g_object_weak_ref(G_OBJECT(object), &Finalizations::gone, m_entries.back().get());
  }
  // True only once every watched object has been finalized; with nothing watched it is true at
  // once.
  [[nodiscard]] bool all_gone() {
    const std::lock_guard lock(m_mutex);
    for (const auto& entry : m_entries) {
      if (!entry->thread) return false;
    }
    return true;
  }
  // An entry not yet finalized holds an empty optional, which never equals a thread id, so this
  // stays false until every object is gone and all went on the given thread.
  [[nodiscard]] bool all_on(std::thread::id thread) {
    const std::lock_guard lock(m_mutex);
    for (const auto& entry : m_entries) {
      if (entry->thread != thread) return false;
    }
    return true;
  }

 private:
  // owner lets the static callback reach the shared mutex; thread stays empty until the object is
  // finalized.
  struct Entry {
    Finalizations* owner;
    GObject* object;
    std::optional<std::thread::id> thread;
  };
  // Weak-reference notify, run on whichever thread drops the object's last reference; it records
  // that thread under the owner's mutex because the test reads it from the main thread.
  static void gone(gpointer data, GObject* /*object*/) {
    auto* entry = static_cast<Entry*>(data);
    const std::lock_guard lock(entry->owner->m_mutex);
    entry->thread = std::this_thread::get_id();
  }
  std::mutex m_mutex;
  std::vector<std::unique_ptr<Entry>> m_entries;
};

// A single page served as index.html, kept in a function-local static so the table handed to each
// app lives as long as the program.
const Assets& pages() {
  static const Assets assets{{"/index.html", "<!doctype html><title>local</title>"}};
  return assets;
}

// Grants the command hold with one entry naming the label page, the view both tests load.
fw::acl::CommandGrants hold_grant() {
  fw::acl::CommandGrants grants;
  grants.allowed["hold"].push_back(fw::acl::Grant{std::nullopt, {"page"}, {}});
  return grants;
}

fw::ViewBuilder page_view() {
  return fw::new_view_builder("page", fw::ViewContent::built_in("index.html"));
}

// What the worker holds when it lets go.
enum class Held { AppRef, AnsweredCall, UnansweredCall };

// Pairs a case's trace label with what the worker holds.
struct WorkerCase {
  const char* name;
  Held held;
};

// Builds an app, lets it show a window and a page, then ends its loop and frees the App on the
// main thread while a worker still holds a reference. The user closes the window just then.
void release_on_worker(Held held) {
  // Ready only after FreedOn's destructor runs, that is after the app's managed state is freed.
  auto freed = std::make_shared<std::promise<std::thread::id>>();
  auto freed_on = freed->get_future();
  std::optional<fw::CommandCall> call;

  auto builder = fw::new_app_builder();
  fw::register_state<FreedOn>(builder, freed);
  // The handler stores the call and leaves it unanswered, so the test decides whether the worker
  // answers it or drops it.
  fw::set_command_handler(builder, [&call](fw::CommandCall c) {
    call.emplace(std::move(c));
    return true;
  });
  fw::AppContext context;
  context.app_config.product_name = "GtkTest";
  context.app_config.identifier = "test.example.gtk";
  context.embedded_assets = pages().table();
  context.command_grants = hold_grant();
  auto built = fw::build_app(std::move(builder), std::move(context));
  ASSERT_TRUE(built.ok()) << built.error().message;
  // Kept in an optional so app.reset() can free the App at a chosen point, after the loop ends but
  // while kept or call still refers to it.
  std::optional<fw::App> app(std::move(*built));

  Finalizations finalized;
  GtkWindow* window = nullptr;
  fw::AppRef kept;
  // Runs inside the Ready event, so every ASSERT here returns from this lambda only. For AppRef it
  // just copies the reference; otherwise the page starts hold and the lambda waits until the
  // handler has stored the call, leaving the page's promise pending.
  auto body = [&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url("index.html")));
    window = native_window(ref, "main");
    finalized.watch(window);
    finalized.watch(web_view(ref, "page"));
    if (held == Held::AppRef) {
      kept = ref;
      return;
    }
    ASSERT_TRUE(run_js(ref, "page", "window.pending = invokeCommand('hold'); return 0").ok);
    ASSERT_TRUE(wait_until([&] { return call.has_value(); }));
  };
  fw::detail::run_loop(
      *app,
      [&](const fw::AppRef& ref, const fw::RunEvent& event) {
        if (event.kind != fw::RunEvent::Kind::Ready) return;
        body(ref);
        fw::exit_app(ref, 0);
      },
      [](const fw::Status& status) { ASSERT_TRUE(status.ok()); });
  // After this, the only live reference to the app is kept or call, both about to move into the
  // worker.
  app.reset();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(held == Held::AppRef ? kept.valid() : call.has_value());
  // The user closes the window; GTK handles that on the main thread after the app has gone.
  gtk_window_close(window);

  // The captures move both holders, so the main thread keeps no copy; in the AppRef case call is
  // empty and in the call cases kept is a default AppRef, so each case lets go of exactly one live
  // reference.
  std::thread worker([held, kept = std::move(kept), call = std::move(call)]() mutable {
    if (held == Held::AnsweredCall) call->answer(fw::Answer(fw::Json{{"late", true}}));
    call.reset();
    kept = fw::AppRef();
  });
  // Read before join, since a joined thread's id is the default id.
  const auto worker_id = worker.get_id();
  worker.join();

  // A zero wait only checks; the promise must already be fulfilled, because the worker's release
  // ran the destructor before join returned.
  ASSERT_EQ(freed_on.wait_for(std::chrono::seconds(0)), std::future_status::ready)
      << "the app outlived every reference to it";
  EXPECT_EQ(freed_on.get(), worker_id) << "the worker did not hold the last reference";
  // Polls because the window and view may be finalized later than the app.
  EXPECT_TRUE(wait_until([&] { return finalized.all_gone(); }))
      << "the window or the view outlived the app";
  EXPECT_TRUE(finalized.all_on(std::this_thread::get_id()))
      << "the window or the view was freed off the main thread";
}

// One helper runs all three holdings; SCOPED_TRACE names the case in any failure.
TEST(GtkWorkerRelease, AppFreedOnAWorkerFreesItsWidgetsOnTheMainThread) {
  const std::vector<WorkerCase> cases{
      {"a plain reference", Held::AppRef},
      {"a page command it then answers", Held::AnsweredCall},
      {"a page command it drops unanswered", Held::UnansweredCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    release_on_worker(c.held);
  }
}

// One app runs both cases in turn, each starting a fresh hold and letting a worker answer or drop
// it.
TEST(GtkWorkerRelease, PageHearsACallLetGoOnAWorker) {
  struct Case {
    const char* name;
    bool answer;
    std::string outcome;
  };
  // Each outcome is the text the page's promise settles to; answering with {"worker":true}
  // resolves to 'resolved ' plus the stringified value, and a drop rejects with the framework's
  // message.
  const std::vector<Case> cases{
      {"answered", true, R"(resolved {"worker":true})"},
      {"dropped", false, "rejected Command hold was dropped without an answer"},
  };
  std::optional<fw::CommandCall> call;
  AppOptions options;
  options.assets = pages().table();
  options.grants = hold_grant();
  options.command_handler = [&call](fw::CommandCall c) {
    call.emplace(std::move(c));
    return true;
  };
  GtkApp app(std::move(options));
  app.run([&](const fw::AppRef& ref) {
    make_window(ref, "main", 400, 300, {{page_view(), {0, 0, 400, 300}}});
    ASSERT_TRUE(load_and_wait(ref, "page", fw::asset_url("index.html")));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Cleared so the wait below sees only this case's call.
      call.reset();
      ASSERT_TRUE(
          run_js(ref, "page",
                 "window.pending = invokeCommand('hold').then("
                 "(v) => 'resolved ' + JSON.stringify(v), (e) => 'rejected ' + e); return 0")
              .ok);
      // Once the handler has returned, the worker's copy is the call's last.
      ASSERT_TRUE(wait_until([&] { return call.has_value(); }));
      // Joined before the page is awaited, so the answer or the drop has already happened when the
      // page settles.
      std::thread([answer = c.answer, held = std::move(call)]() mutable {
        if (answer) held->answer(fw::Answer(fw::Json{{"worker", true}}));
        held.reset();
      }).join();
      const auto settled = run_js(ref, "page", "return await window.pending");
      EXPECT_EQ(fw::Json::parse(settled.text, nullptr, false), fw::Json(c.outcome)) << settled.text;
    }
  });
}

}  // namespace
}  // namespace fw_gtk_test
