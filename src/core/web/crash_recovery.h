// Bringing the page back after the web content process died.
#pragma once

namespace tidewick {

/// Why the web content process ended.
enum class WebProcessEnd { Crashed, ExceededMemoryLimit, EndedByUs };

/// One reload per crash. A process that dies again before the reloaded page has finished loading is left alone
/// (the view stays empty until the user reloads), so a page that takes the engine down as it loads cannot loop.
class CrashRecovery {
 public:
  /// The process ended; true when the view should reload its page.
  bool shouldReload(WebProcessEnd end);
  /// A page finished loading: the next crash is a new one.
  void pageFinishedLoading() { reloading = false; }

 private:
  bool reloading = false;
};

}  // namespace tidewick
