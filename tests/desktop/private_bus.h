// A private session bus of the test's own (GTestDBus), up for each test, with two connections on it: the side the
// test puts under test, and its peer across the bus. Fixtures derive from it and may name the two after their roles.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "handles/glib_handle.h"

namespace tidewick {

class PrivateBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus.reset(g_test_dbus_new(G_TEST_DBUS_NONE));
    g_test_dbus_up(bus.get());
    subject.reset(connect());
    peer.reset(connect());
    ASSERT_TRUE(subject && peer);
  }
  void TearDown() override {
    subject.reset();
    peer.reset();
    g_test_dbus_down(bus.get());
  }

  // A new connection to the private bus, as a client of it; null where it cannot be had.
  GDBusConnection* connect() {
    return g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(bus.get()),
                                                  GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                  nullptr, nullptr, nullptr);
  }

  ObjectPtr<GTestDBus> bus;
  ObjectPtr<GDBusConnection> subject;  // the side under test
  ObjectPtr<GDBusConnection> peer;     // who speaks to it across the bus
};

}  // namespace tidewick
