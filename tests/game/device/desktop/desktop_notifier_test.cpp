// The desktop path of the local notifications: libnotify talking to a notification service
// over a private D-Bus session bus (a dbus-daemon of the test's own with a small freedesktop
// notification server on it), and the refusal when there is no session bus. Skipped only when
// dbus-daemon is missing.
#include <gtest/gtest.h>

#include <gio/gio.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/device/desktop_notifier.h"

namespace kx {
namespace {

// GDBus checks incoming calls against this XML before they reach Call: the argument types must
// match the "in" list, so Notify arrives as string, uint32, three strings, a string array, a
// dictionary and an int32. Replies are checked against the "out" list, so a change to a signature
// here needs the matching g_variant_new format in Call.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

/// A freedesktop notification service on its own thread, recording each Notify.
class NotificationServer {
 public:
  explicit NotificationServer(const std::string& address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // GDBus dispatches calls on a registered object in the context that was the thread default at
    // registration. Without this push, Notify would be queued on the global default context, which
    // nothing in this test runs.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    // This opens a connection of its own rather than the process-wide shared one, so the service
    // and the notifier under test are separate clients of the bus. The message-bus flag makes
    // GDBus do the Hello handshake that a bus daemon requires first.
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus_) {
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
      static const GDBusInterfaceVTable vtable = {&NotificationServer::Call, nullptr, nullptr, {}};
      // The object is registered before the name is requested, so a client that sees the name on
      // the bus finds the object behind it. `this` comes back to Call as `self`.
      g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      // The registration holds its own reference to the interface description, so the parsed tree
      // can go now.
      g_dbus_node_info_unref(info);
      GVariant* reply = g_dbus_connection_call_sync(
          bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (reply) g_variant_unref(reply);
      // Stays false when the connection failed or RequestName came back with an error; the test
      // asserts on it before sending.
      ready_ = reply != nullptr;
    }
    // One pointer serves both calls, because the second is made only when the first left it null.
    if (error) g_error_free(error);
    g_main_context_pop_thread_default(context_);
    // The loop needs its own thread because Show is called on the test thread, which may block
    // waiting for the very reply that this loop has to produce. It starts last, when context,
    // connection and registration are in place.
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }
  ~NotificationServer() {
    g_main_loop_quit(loop_);
    g_main_context_wakeup(context_);
    // The thread uses the loop and the context until it returns, so the join has to come before
    // the unrefs below.
    thread_.join();
    if (bus_) g_object_unref(bus_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  bool ready() const { return ready_; }
  // Returns a copy taken under the lock, since Call appends from the server's thread while the
  // test thread reads.
  std::vector<std::string> Shown() {
    std::lock_guard<std::mutex> hold(lock_);
    return shown_;
  }

 private:
  static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
                   GDBusMethodInvocation* invocation, gpointer self) {
    auto* server = static_cast<NotificationServer*>(self);
    const std::string name = method;
    if (name == "Notify") {
      const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
      guint32 replaces = 0;
      // "&s" borrows a pointer into `params` instead of copying, so these strings hold only while
      // `params` lives; the std::string built below makes the lasting copy.
      g_variant_get_child(params, 0, "&s", &app);
      g_variant_get_child(params, 1, "u", &replaces);
      g_variant_get_child(params, 2, "&s", &icon);
      g_variant_get_child(params, 3, "&s", &summary);
      g_variant_get_child(params, 4, "&s", &body);
      {
        std::lock_guard<std::mutex> hold(server->lock_);
        // The entry is stored before the reply is sent, so a client that waited for its reply will
        // find the notification in Shown().
        server->shown_.push_back(std::string(app) + "|" + summary + "|" + body);
      }
      // Each Notify gets the same identifier, 7, so this service can't tell notifications apart by
      // it.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 7u));
    } else if (name == "GetCapabilities") {
      // "^as" reads a null-terminated array of C strings, hence the closing nullptr.
      const gchar* caps[] = {"body", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (name == "GetServerInformation") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "test", "kx", "1", "1.2"));
    } else {
      // Of the declared methods only CloseNotification gets here. It has no "out" arguments, and a
      // null value is sent as the empty tuple.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool ready_ = false;
  std::thread thread_;
  // Guards shown_, the one member that both threads touch after construction.
  std::mutex lock_;
  std::vector<std::string> shown_;
};

/// A session bus of the test's own: `dbus-daemon --session`, stopped with the object.
class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The daemon prints its address on descriptor 1, which now leads into the pipe that the
      // parent reads.
      dup2(out[1], 1);
      close(out[0]);
      // --nofork keeps the daemon in this very process, so pid_ stays the right one to signal and
      // wait for in the destructor.
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", static_cast<char*>(nullptr));
      // Reached only when exec fails. _exit ends the child without running the test program's exit
      // handlers or flushing its copied output buffers a second time.
      _exit(127);
    }
    // With the parent's write end still open, a child that failed to start would never cause end
    // of file, and fgets would block for good. Closed, that case gives an empty address().
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[1024] = {0};
    if (f && fgets(line, sizeof line, f)) address_ = line;
    if (f) fclose(f);
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  }
  ~PrivateBus() {
    // The guard matters: pid_ is -1 when pipe or fork failed, and kill(-1) signals every process
    // the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

bool HaveDbusDaemon() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
    if (std::filesystem::exists(std::filesystem::path(dir) / "dbus-daemon")) return true;
  return false;
}

TEST(DesktopNotifier, WithoutASessionBusItDoesNotTry) {
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The text is copied because the pointer from getenv may not survive the unsetenv below;
  // afterwards `old` serves only to tell "was set" from "was not set".
  const std::string saved = old ? old : "";
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  LibnotifyNotifier notifier;
  std::string error;
  EXPECT_FALSE(notifier.Show("Free Gift!", "Your daily free gift is available now!", &error));
  EXPECT_EQ(error, "no D-Bus session bus");
  if (old) setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

TEST(DesktopNotifier, ShowsThroughTheDesktopsNotificationServiceOverDBus) {
  if (!HaveDbusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  {
    // No service on the bus yet: refused with the bus's reason.
    LibnotifyNotifier notifier("kxgame");
    std::string error;
    EXPECT_FALSE(notifier.Show("Training Complete!", "Your QB has finished training, now level 2!", &error));
    EXPECT_FALSE(error.empty());
  }
  // Created only after the refusal above was checked. Locals go in reverse order, so the notifier
  // is destroyed first, then the server, and the daemon last.
  NotificationServer server(bus.address());
  ASSERT_TRUE(server.ready());
  LibnotifyNotifier notifier("kxgame");
  std::string error;
  ASSERT_TRUE(notifier.Show("Training Complete!", "Your QB has finished training, now level 2!", &error)) << error;
  ASSERT_EQ(server.Shown().size(), 1u);
  // The first field is the name given to the notifier's constructor, so this checks that it
  // travels as Notify's application name.
  EXPECT_EQ(server.Shown()[0], "kxgame|Training Complete!|Your QB has finished training, now level 2!");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace kx
