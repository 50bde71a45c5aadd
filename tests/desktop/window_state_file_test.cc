// The zoom kept in the window's state file, beside the frame's size, and read back as a number or not at all.
#include "desktop/window_state_file.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "handles/glib_handle.h"

namespace tidewick {
namespace {

// Gives each test its own temporary directory. `path` lies in a `tidewick` subfolder that SetUp
// does not create, so a test starts with neither the file nor its folder.
class WindowStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GError* error = nullptr;
    folder = takeString(g_dir_make_tmp("tidewick-state-XXXXXX", &error));
    const ErrorPtr failed{error};
    ASSERT_FALSE(failed) << failed->message;
    path = folder + "/tidewick/window.ini";
  }
  void TearDown() override {
    // The file goes first, then its folder, then the temporary one, because g_rmdir removes only
    // empty directories.
    g_remove(path.c_str());
    g_rmdir((folder + "/tidewick").c_str());
    g_rmdir(folder.c_str());
  }
  void write(const std::string& text) {
    // g_file_set_contents creates no missing parent folders, so the subfolder has to exist first;
    // making it again on a later call does no harm.
    g_mkdir_with_parents((folder + "/tidewick").c_str(), 0700);
    ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr));
  }
  // An unreadable or absent file reads as "", the same as an empty one.
  std::string read() const {
    char* text = nullptr;
    if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr)) return "";
    return takeString(text);
  }

  std::string folder;
  std::string path;
};

TEST_F(WindowStateFileTest, KeepsTheZoomBesideTheFramesSize) {
  desktop::KeyFileZoomStore store(path, "TidewickMain");
  EXPECT_EQ(store.kept(), std::nullopt) << "no file yet";
  write("[TidewickMain]\nwidth=1200\nheight=800\n");
  EXPECT_EQ(store.kept(), std::nullopt) << "a frame without a zoom";
  store.keep(1.3);
  EXPECT_EQ(store.kept(), 1.3);
  EXPECT_EQ(read(), "[TidewickMain]\nwidth=1200\nheight=800\nzoom=1.3\n") << "the frame's size stays";
  // Edits the same group the store writes to, so a writer that dropped keys it did not set itself
  // would lose the zoom here.
  desktop::updateKeyFile(path, [](GKeyFile* file) { g_key_file_set_integer(file, "TidewickMain", "width", 900); });
  EXPECT_EQ(store.kept(), 1.3) << "the frame's own update keeps the zoom";
}

TEST_F(WindowStateFileTest, AZoomThatIsNoNumberIsNotKept) {
  desktop::KeyFileZoomStore store(path, "TidewickMain");
  // In turn: a word, an empty value, a number under another group, and text that is no key file at
  // all.
  for (const char* text : {"[TidewickMain]\nzoom=large\n", "[TidewickMain]\nzoom=\n", "[Other]\nzoom=1.5\n", "x"}) {
    write(text);
    EXPECT_EQ(store.kept(), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tidewick
