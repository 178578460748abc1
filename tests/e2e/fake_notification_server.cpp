// A desktop notification server for the end-to-end tests: it owns
// org.freedesktop.Notifications on the session bus, prints each notification
// it is given as one line of JSON, and on a line "invoke <id> <action>" read
// from its standard input emits ActionInvoked, as a click on it would.
// Prints "ready" once it owns the name.

#include <gio/gio.h>

#include <cstdio>
#include <string>

namespace {

// GDBus dispatches calls according to this description, so the argument types of Notify must stay
// in step with the format string that on_call unpacks them with.
constexpr const char* kInterface = R"XML(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)XML";

constexpr const char* kPath = "/org/freedesktop/Notifications";
// Serves both as the bus name requested in main and as the interface name of the emitted signal.
constexpr const char* kName = "org.freedesktop.Notifications";

// Set once in main before the loop runs; on_input needs it to emit its signal, as no user data is
// passed to the callbacks.
GDBusConnection* bus = nullptr;
// Incremented before use, so the first notification gets 1. Zero has to stay free: in a Notify
// call it means that nothing is being replaced.
guint32 last_id = 0;

std::string json(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // An escape takes six characters and the closing null, seven of the eight bytes.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Answers each method by name, with exactly one reply per branch, since a caller waits until its
// invocation is completed. Returning a value or an error also gives up the invocation, so nothing
// may use it afterwards.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
  const std::string name = method;
  if (name == "GetCapabilities") {
    const gchar* capabilities[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "crawlwatch-e2e", "1", "1.2"));
  } else if (name == "CloseNotification") {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (name == "Notify") {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    GVariant* hints;
    gint32 timeout;
    // The "&s" strings are borrowed from parameters and must not be freed, while the "as" iterator
    // and the "@a{sv}" hints belong to this function and are released below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
    // A replacement keeps the id it names: after ids 1 and 2, a call replacing 1 prints and
    // returns 1, and the next new one gets 3.
    const guint32 id = replaces != 0 ? replaces : ++last_id;
    std::string line = "{\"id\":" + std::to_string(id) + ",\"app\":" + json(app) + ",\"summary\":" + json(summary) +
                       ",\"body\":" + json(body) + ",\"actions\":[";
    const gchar* action;
    bool first = true;
    // Identifiers and labels arrive alternating in one flat list, and are printed in that order
    // without being paired.
    while (g_variant_iter_next(actions, "&s", &action)) {
      line += (first ? "" : ",") + json(action);
      first = false;
    }
    const gchar* entry = nullptr;
    line += "],\"desktop_entry\":";
    // The entry found is borrowed from hints, so it is copied into the line before hints is
    // released.
    line += g_variant_lookup(hints, "desktop-entry", "&s", &entry) ? json(entry) : "null";
    line += "}";
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    std::printf("%s\n", line.c_str());
    // Standard output is fully buffered on a pipe; without the flush a reader would wait. The line
    // is also out before the sender gets its id.
    std::fflush(stdout);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
  }
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  // At end of input or on an error only this watch is removed; the loop goes on serving
  // notifications.
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) return G_SOURCE_REMOVE;
  unsigned id = 0;
  char action[64] = {0};
  // "invoke 3 default" gives id 3 and action "default"; %s stops before the line break, and 63
  // leaves room for the closing null. A line that does not yield both values is ignored.
  if (std::sscanf(line, "invoke %u %63s", &id, action) == 2) {
    g_dbus_connection_emit_signal(bus, nullptr, kPath, kName, "ActionInvoked", g_variant_new("(us)", id, action), nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  GError* error = nullptr;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, &error);
  const GDBusInterfaceVTable vtable{on_call, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a client that sees the name finds
  // the interface already there. Either failure has set error by the time it is printed.
  if (!node || !g_dbus_connection_register_object(bus, kPath, node->interfaces[0], &vtable, nullptr, nullptr, &error)) {
    std::fprintf(stderr, "cannot serve the interface: %s\n", error->message);
    return 1;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "RequestName", g_variant_new("(su)", kName, 4u /* do not queue */),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  guint32 result = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  // A reply of 1 means that this connection now owns the name. A failed call leaves result at 0
  // and ends here too.
  if (result != 1) {
    std::fprintf(stderr, "cannot own the name\n");
    return 1;
  }
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN, on_input, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  // Nothing quits this loop, so the process runs until it is ended from outside or the session bus
  // connection closes.
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
