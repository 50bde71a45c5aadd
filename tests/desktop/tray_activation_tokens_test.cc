// The tray item's activation tokens, taken from its bus connection on a private session bus.
#include "desktop/tray_activation_tokens.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "handles/glib_handle.h"
#include "private_bus.h"
#include "startup/startup_id.h"

namespace tidewick {
namespace {

constexpr char kItemPath[] = "/org/ayatana/NotificationItem/app_tidewick_Tidewick";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";

// The tray item's connection is the side under test; the host (the panel) its peer.
class TrayActivationTokensTest : public PrivateBusTest {
 protected:
  // The host's call on the item; the error's D-Bus name, nothing when it was answered.
  std::optional<std::string> call(const char* interface, const char* method, GVariant* arguments) {
    GError* error = nullptr;
    const VariantPtr reply{g_dbus_connection_call_sync(host.get(), g_dbus_connection_get_unique_name(item.get()),
                                                       kItemPath, interface, method, arguments, nullptr,
                                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error)};
    if (!error) return std::nullopt;
    const ErrorPtr owned{error};
    const GCharPtr name{g_dbus_error_get_remote_error(error)};
    return name ? name.get() : error->message;
  }

  std::optional<std::string> provide(const std::string& token) {
    return call(kItemInterface, "ProvideXdgActivationToken", g_variant_new("(s)", token.c_str()));
  }

  ObjectPtr<GDBusConnection>& item = subject;
  ObjectPtr<GDBusConnection>& host = peer;
};

TEST_F(TrayActivationTokensTest, AnswersTheHostAndGivesTheLastTokenOutOnce) {
  desktop::TrayActivationTokens tokens(item.get());
  EXPECT_EQ(tokens.take(), "") << "none handed over yet";
  EXPECT_EQ(provide("kwin-1"), std::nullopt);
  EXPECT_EQ(provide("kwin-2"), std::nullopt);
  EXPECT_EQ(tokens.take(), "kwin-2") << "the menu's token, handed over last";
  EXPECT_EQ(tokens.take(), "") << "given out once";
}

TEST_F(TrayActivationTokensTest, WhatNoCompositorCouldTakeIsNotKept) {
  desktop::TrayActivationTokens tokens(item.get());
  EXPECT_EQ(provide("kwin-1"), std::nullopt);
  EXPECT_EQ(provide(std::string(kMaxActivationTokenBytes + 1, 't')), std::nullopt);
  EXPECT_EQ(tokens.take(), "") << "a later, unusable token replaces the earlier one";
  EXPECT_EQ(provide("kwin-3"), std::nullopt);
  EXPECT_EQ(provide(""), std::nullopt);
  EXPECT_EQ(tokens.take(), "");
}

TEST_F(TrayActivationTokensTest, OtherCallsGoOnToTheirObjects) {
  desktop::TrayActivationTokens tokens(item.get());
  EXPECT_EQ(call(kItemInterface, "ProvideXdgActivationToken", g_variant_new("(i)", 7)),
            "org.freedesktop.DBus.Error.InvalidArgs");
  // Nothing is exported on the private bus: the connection itself answers what the filter lets through.
  EXPECT_EQ(call(kItemInterface, "Activate", g_variant_new("(ii)", 1, 2)), "org.freedesktop.DBus.Error.UnknownMethod");
  EXPECT_EQ(call("org.example.Other", "ProvideXdgActivationToken", g_variant_new("(s)", "kwin-4")),
            "org.freedesktop.DBus.Error.UnknownMethod");
  EXPECT_EQ(tokens.take(), "");
}

TEST_F(TrayActivationTokensTest, GoneWithTheItemTheCallsAreRefusedAgain) {
  {
    desktop::TrayActivationTokens tokens(item.get());
    EXPECT_EQ(provide("kwin-1"), std::nullopt);
  }
  EXPECT_EQ(provide("kwin-2"), "org.freedesktop.DBus.Error.UnknownMethod");
}

}  // namespace
}  // namespace tidewick
