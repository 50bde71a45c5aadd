// The tray item's activation tokens, taken from its bus connection on a private session bus.
#include "desktop/tray_activation_tokens.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "handles/glib_handle.h"
#include "startup/startup_id.h"

namespace tidewick {
namespace {

constexpr char kItemPath[] = "/org/ayatana/NotificationItem/app_tidewick_Tidewick";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";

class TrayActivationTokensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.reset(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(bus.get());
    item.reset(connect());
    host.reset(connect());
    ASSERT_TRUE(item && host);
  }
  void TearDown() override {
    item.reset();
    host.reset();
    g_test_dbus_down(bus.get());
  }

  GDBusConnection* connect() {
    return g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(bus.get()),
                                                  GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                  nullptr, nullptr, nullptr);
  }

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

  Handle<GTestDBus, g_object_unref> bus;
  ObjectPtr<GDBusConnection> item;
  ObjectPtr<GDBusConnection> host;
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
