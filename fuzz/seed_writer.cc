// Adds the demo service's sample content to the seed corpora: its task document as served on a few days, the
// ids "Mark done" is sent for, and the titles typed into the chat.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "demo_content.h"

namespace {

// Creates the target's folder when the literal seeds made none; a seed that cannot be written stops the build.
void writeSeed(const std::string& folder, std::string_view name, std::string_view content) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) {
    std::cerr << "tidewick_fuzz_seed_writer: cannot write " << path << "\n";
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tidewick_fuzz_seed_writer <seed folder>\n";
    return 2;
  }
  const std::string seeds = argv[1];
  for (const std::string_view today : {"2026-12-16", "2026-01-01", "2026-12-31"}) {
    writeSeed(seeds + "/task_document", "demo-" + std::string(today), tidewick::sampleTaskDocument(today, {}));
  }
  writeSeed(seeds + "/task_document", "demo-some-done",
            tidewick::sampleTaskDocument("2026-12-16", {"demo-1", std::string(tidewick::kTrickyTaskId)}));
  writeSeed(seeds + "/mark_done", "demo-tricky-id", tidewick::kTrickyTaskId);
  writeSeed(seeds + "/js_string", "demo-tricky-title", tidewick::kTrickyTaskTitle);
  return 0;
}
