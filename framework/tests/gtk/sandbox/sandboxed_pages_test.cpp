// What a page does with files still works with its web process in the sandbox: a file the user
// chooses is read by the page, and the page prints.
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../gtk_fixture.hpp"
#include "../http_server.hpp"
#include "glib/handles.hpp"
#include "gtk/signal.hpp"

namespace fw_gtk_test {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own under /tmp, which the sandbox replaces with an empty one.
class OutsideFolder {
 public:
  OutsideFolder()
      : m_path(fs::temp_directory_path() / ("fw-gtk-outside-" + std::to_string(::getpid()))) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
  }
  ~OutsideFolder() { fs::remove_all(m_path); }
  OutsideFolder(const OutsideFolder&) = delete;
  OutsideFolder& operator=(const OutsideFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

std::string file_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Opens the page in a sandboxed view; false when the sandbox is off.
bool open_sandboxed(const fw::AppRef& ref, const std::string& url) {
  make_window(ref, "main", 600, 400, {{blank_view("page"), {0, 0, 600, 400}}});
  auto* view = web_view(ref, "page");
  return webkit_web_context_get_sandbox_enabled(webkit_web_view_get_context(view)) == TRUE &&
         load_and_wait(ref, "page", url);
}

gboolean choose_file(WebKitWebView* /*view*/, WebKitFileChooserRequest* request, gpointer path) {
  const std::array<const char*, 2> files{static_cast<const char*>(path), nullptr};
  webkit_file_chooser_request_select_files(request, files.data());
  return TRUE;
}

TEST(GtkSandboxedPages, PageReadsTheFileTheUserChose) {
  const OutsideFolder outside;
  const auto chosen = outside.path() / "laporan.txt";
  std::ofstream(chosen) << "Laporan suku tahun: 42 pelanggan baharu";
  HttpServer server;
  server.page("/", "<!doctype html><input type=file id=pick>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    ASSERT_TRUE(open_sandboxed(ref, server.url("/")));
    // The user's answer to the file dialog, given without the dialog.
    const fw::gtk::Connection answer(web_view(ref, "page"), "run-file-chooser", &choose_file,
                                     const_cast<char*>(chosen.c_str()));
    const auto read = run_js(ref, "page", R"(
      const pick = document.getElementById('pick');
      const picked = new Promise(resolve => pick.addEventListener('change', resolve, {once: true}));
      pick.click();
      await picked;
      return await new Promise((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(pick.files[0].name + ': ' + reader.result);
        reader.onerror = () => reject(reader.error);
        reader.readAsText(pick.files[0]);
      });)");
    EXPECT_TRUE(read.ok) << read.text;
    EXPECT_EQ(read.text, "\"laporan.txt: Laporan suku tahun: 42 pelanggan baharu\"");
  });
}

GtkPrintUnixDialog* print_dialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkPrintUnixDialog* found = nullptr;
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
      found = GTK_PRINT_UNIX_DIALOG(w->data);
    }
  }
  g_list_free(windows);
  return found;
}

// The user at the print dialog: picks GTK's own printer that writes a PDF file, then presses
// Print. The dialog runs a loop of its own, so this answers it from a timer.
class PrintToFile {
 public:
  explicit PrintToFile(const fs::path& pdf)
      : m_uri("file://" + pdf.string()), m_timer(g_timeout_source_new(100)) {
    g_source_set_callback(m_timer, &PrintToFile::step, this, nullptr);
    g_source_attach(m_timer, nullptr);
  }
  ~PrintToFile() {
    g_source_destroy(m_timer);
    g_source_unref(m_timer);
  }
  PrintToFile(const PrintToFile&) = delete;
  PrintToFile& operator=(const PrintToFile&) = delete;
  [[nodiscard]] bool answered() const { return m_answered; }

 private:
  static gboolean step(gpointer data) {
    auto* self = static_cast<PrintToFile*>(data);
    auto* dialog = print_dialog();
    if (dialog == nullptr) return G_SOURCE_CONTINUE;
    if (!self->m_printer_asked) {
      auto settings = fw::GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
      gtk_print_settings_set_printer(settings.get(), "Print to File");
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
      gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, self->m_uri.c_str());
      gtk_print_unix_dialog_set_settings(dialog, settings.get());
      self->m_printer_asked = true;
      return G_SOURCE_CONTINUE;
    }
    // The printers come in one by one; the one asked for is selected when it comes.
    auto* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
    if (printer == nullptr || std::string(gtk_printer_get_name(printer)) != "Print to File") {
      return G_SOURCE_CONTINUE;
    }
    self->m_answered = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
  }

  std::string m_uri;
  GSource* m_timer;
  bool m_printer_asked = false;
  bool m_answered = false;
};

bool whole_pdf(const fs::path& path) {
  const auto text = file_text(path);
  const auto tail = text.size() > 16 ? text.size() - 16 : 0;
  return text.starts_with("%PDF-") && text.find("%%EOF", tail) != std::string::npos;
}

TEST(GtkSandboxedPages, PagePrintsThroughTheDialog) {
  const OutsideFolder outside;
  const auto pdf = outside.path() / "cetak.pdf";
  HttpServer server;
  server.page("/", "<!doctype html><h1>Jadual hari ini</h1><p>09:00 Mesyuarat pasukan</p>");
  GtkApp app;
  app.run([&](const fw::AppRef& ref) {
    ASSERT_TRUE(open_sandboxed(ref, server.url("/")));
    const PrintToFile user(pdf);
    ASSERT_TRUE(fw::print_view(*fw::find_view(ref, "page")).ok());
    ASSERT_TRUE(wait_until([&] { return user.answered(); })) << "no print dialog to answer";
    EXPECT_TRUE(wait_until([&] { return whole_pdf(pdf); })) << "no whole PDF at " << pdf;
  });
}

}  // namespace
}  // namespace fw_gtk_test
