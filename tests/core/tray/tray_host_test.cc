#include "tray/tray_host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tidewick {
namespace {

using E = TrayHostEvent;
constexpr std::optional<MenuPlace> kUndecided = std::nullopt;
constexpr std::optional<MenuPlace> kTray = MenuPlace::Tray;
constexpr std::optional<MenuPlace> kWindow = MenuPlace::Window;

// The tray holds the menu only while the watcher is there, says a host is registered, and has the item; any of
// the three known to be missing puts it in the window; until each has been told, nothing is decided.
TEST(TrayHostTest, PlacesTheMenuWhereAUserCanReachIt) {
  struct Row {
    const char* name;
    std::vector<std::pair<E, std::optional<MenuPlace>>> steps;  // each report, and the place right after it
  };
  const Row rows[] = {
      {"no watcher at start", {{E::WatcherVanished, kWindow}, {E::ItemDisconnected, kWindow}}},
      {"the item gives up before the bus answers", {{E::ItemDisconnected, kWindow}, {E::WatcherVanished, kWindow}}},
      {"a panel at start",
       {{E::WatcherAppeared, kUndecided}, {E::HostRegistered, kUndecided}, {E::ItemConnected, kTray}}},
      {"the item registers before the watcher answers about hosts",
       {{E::WatcherAppeared, kUndecided}, {E::ItemConnected, kUndecided}, {E::HostRegistered, kTray}}},
      {"a watcher without a host (a tray daemon with no panel)",
       {{E::WatcherAppeared, kUndecided}, {E::ItemConnected, kUndecided}, {E::HostUnregistered, kWindow}}},
      {"a panel enabled later",
       {{E::WatcherVanished, kWindow},
        {E::ItemDisconnected, kWindow},
        {E::WatcherAppeared, kWindow},  // the item is known to be unregistered until it says otherwise
        {E::HostRegistered, kWindow},
        {E::ItemConnected, kTray}}},
      {"the panel goes away",
       {{E::WatcherAppeared, kUndecided},
        {E::HostRegistered, kUndecided},
        {E::ItemConnected, kTray},
        {E::WatcherVanished, kWindow},
        {E::ItemDisconnected, kWindow}}},
      {"the host leaves, the watcher stays, then a host comes back",
       {{E::WatcherAppeared, kUndecided},
        {E::HostRegistered, kUndecided},
        {E::ItemConnected, kTray},
        {E::HostUnregistered, kWindow},
        {E::HostRegistered, kTray}}},
      {"a host answer from a watcher that has left counts for nothing",
       {{E::WatcherAppeared, kUndecided},
        {E::ItemConnected, kUndecided},
        {E::WatcherVanished, kWindow},
        {E::HostRegistered, kWindow},
        {E::WatcherAppeared, kUndecided},  // the new watcher has not answered yet
        {E::HostRegistered, kTray}}},
      {"a new watcher is asked afresh",
       {{E::WatcherAppeared, kUndecided},
        {E::HostRegistered, kUndecided},
        {E::ItemConnected, kTray},
        {E::WatcherVanished, kWindow},
        {E::WatcherAppeared, kUndecided},
        {E::HostUnregistered, kWindow}}},
      {"the item drops out while the panel stays",
       {{E::WatcherAppeared, kUndecided},
        {E::HostRegistered, kUndecided},
        {E::ItemConnected, kTray},
        {E::ItemDisconnected, kWindow},
        {E::ItemConnected, kTray}}},
  };
  for (const auto& [name, steps] : rows) {
    TrayHost host;
    EXPECT_EQ(host.place(), kUndecided) << name << ": before any report";
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const auto& [event, expected] = steps[k];
      EXPECT_EQ(host.after(event), expected) << name << ", step " << k + 1;
      EXPECT_EQ(host.place(), expected) << name << ", step " << k + 1;
    }
  }
}

}  // namespace
}  // namespace tidewick
