// The GTK/WebKitGTK back end: the main window with its web view, the private
// scheme that serves the bundle, the host bridge's message handler and the
// event loop.

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <ctime>
#include <optional>
#include <string>

#include "bundle/request_resolver.hpp"
#include "manifest.hpp"
#include "platform/menu_bar.hpp"
#include "platform/notifications_gio.hpp"
#include "platform/platform.hpp"
#include "services/host_bridge.hpp"
#include "services/instance_lock.hpp"

namespace crawlwatch::platform {
namespace {

// Hands links that leave the page (target "_blank", or Ctrl/Shift held) to
// the desktop instead of navigating the window.
constexpr const char* kLinkClickScript = R"JS(
(function () {
  document.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = event.target && event.target.closest ? event.target.closest('a[href]') : null;
    if (!link) return;
    if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.href, document.baseURI); } catch (e) { return; }
    if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) < 0) return;
    event.preventDefault();
    var host = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.host;
    if (host) host.postMessage(JSON.stringify({ command: 'opener_open_url', args: { url: url.href } }));
  });
})();
)JS";

struct Shell {
  const AppContext* context = nullptr;
  HostBridge* bridge = nullptr;
  const LaunchOptions* options = nullptr;
  std::string window_label;
  GtkApplication* app = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* web = nullptr;
  bool automation_view_handed_out = false;
  std::optional<Error> build_error;
  // Held while the window is gone and key writes are still at the keychain.
  bool held_for_keys = false;
  guint keys_timer = 0;
  // Held by the running instance for its whole life (see InstanceLock).
  std::optional<InstanceLock> lock;
};

// How long a closed window waits for the keychain to confirm the keys it was
// given before the user is told; D-Bus itself gives up after 25 s.
constexpr guint kKeyWriteWaitSeconds = 10;

void release_for_keys(Shell& shell) {
  if (!shell.held_for_keys) return;
  shell.held_for_keys = false;
  if (shell.keys_timer) g_source_remove(shell.keys_timer);
  shell.keys_timer = 0;
  g_application_release(G_APPLICATION(shell.app));
}

gboolean on_keys_wait_expired(gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->keys_timer = 0;
  const size_t pending = shell->bridge->credential_queue().pending_writes();
  if (pending == 0) {
    release_for_keys(*shell);
    return G_SOURCE_REMOVE;
  }
  GtkWidget* dialog = gtk_message_dialog_new(
      nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_CLOSE,
      "Le trousseau ne confirme pas l’enregistrement de %zu clé%s API.", pending, pending > 1 ? "s" : "");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "Le programme s’arrête sans attendre davantage. Une clé non enregistrée sera à saisir de nouveau "
      "dans Paramètres au prochain lancement.");
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(shell->context->manifest.identity.product_name).c_str());
  g_signal_connect_swapped(dialog, "response", G_CALLBACK(+[](Shell* s, GtkWidget* d) {
                             gtk_widget_destroy(d);
                             release_for_keys(*s);
                           }),
                           shell);
  gtk_widget_show_all(dialog);
  return G_SOURCE_REMOVE;
}

// The window is gone, but a key handed to the keychain is only safe once the
// keychain confirmed it: the program stays (without a window) until then.
void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->window = nullptr;
  if (shell->held_for_keys || shell->bridge->credential_queue().pending_writes() == 0) return;
  g_message("waiting for %zu key write(s) at the keychain before ending",
            shell->bridge->credential_queue().pending_writes());
  shell->held_for_keys = true;
  g_application_hold(G_APPLICATION(shell->app));
  shell->keys_timer = g_timeout_add_seconds(kKeyWriteWaitSeconds, on_keys_wait_expired, shell);
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  ServedResponse served = serve_request(*shell->context->bundle, webkit_uri_scheme_request_get_path(request));
  // The answer's bytes are handed over, not copied.
  auto* body = new ByteBuffer(std::move(served.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer data) { delete static_cast<ByteBuffer*>(data); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(served.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, served.media_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(kPageOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership of headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Reads {"command": "...", "args": {"name": "text", ...}} sent as JSON text.
bool read_request(JSCValue* message, HostRequest& out) {
  if (!jsc_value_is_string(message)) return false;
  gchar* text = jsc_value_to_string(message);
  JSCContext* js = jsc_value_get_context(message);
  JSCValue* parsed = jsc_value_new_from_json(js, text);
  g_free(text);
  bool ok = false;
  if (parsed && jsc_value_is_object(parsed)) {
    JSCValue* command = jsc_value_object_get_property(parsed, "command");
    JSCValue* args = jsc_value_object_get_property(parsed, "args");
    if (jsc_value_is_string(command)) {
      gchar* c = jsc_value_to_string(command);
      out.command = c;
      g_free(c);
      ok = true;
      if (jsc_value_is_object(args)) {
        gchar** names = jsc_value_object_enumerate_properties(args);
        for (gchar** n = names; n && *n; ++n) {
          JSCValue* v = jsc_value_object_get_property(args, *n);
          if (jsc_value_is_string(v)) {
            // As bytes, with their length: a C string would end at an
            // embedded NUL and hand on a shorter text than the page sent.
            GBytes* bytes = jsc_value_to_string_as_bytes(v);
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
            out.args[*n] = std::string(data ? data : "", size);
            g_bytes_unref(bytes);
          }
          g_object_unref(v);
        }
        g_strfreev(names);
      }
    }
    g_object_unref(command);
    g_object_unref(args);
  }
  if (parsed) g_object_unref(parsed);
  // Clear any exception the JSON parse left on the context.
  jsc_context_clear_exception(js);
  return ok;
}

gboolean on_host_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // The length is read from the string value itself, before any copy is made.
  if (jsc_value_is_string(message)) {
    JSCValue* length = jsc_value_object_get_property(message, "length");
    const double characters = jsc_value_to_double(length);
    g_object_unref(length);
    if (characters > static_cast<double>(kMaxHostMessageLength)) {
      webkit_script_message_reply_return_error_message(reply, kHostMessageTooLong);
      return TRUE;
    }
  }
  HostRequest request;
  request.window_label = shell->window_label;
  const gchar* uri = webkit_web_view_get_uri(shell->view);
  request.page_origin = origin_of(uri ? uri : "");
  JSCContext* js = jsc_value_get_context(message);
  if (!read_request(message, request)) {
    webkit_script_message_reply_return_error_message(reply, "malformed host message");
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  shell->bridge->handle(request, [reply, js](std::string json) {
    JSCValue* value = jsc_value_new_string(js, json.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

// The window shows our page only: navigations elsewhere and new windows are
// refused (links meant for the browser go through the URL opener).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string target = uri ? uri : "";
    if (target.rfind(std::string(kPageScheme) + ":", 0) != 0 && target != "about:blank") {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Everything the page keeps is already in its storage, so when its process
// dies the page is simply loaded again instead of leaving a blank window.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  g_message("the page's process ended (%s); loading the page again",
            reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crash");
  webkit_web_view_reload(view);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && shell->bridge) shell->bridge->page_replaced();
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->automation_view_handed_out) return nullptr;
  shell->automation_view_handed_out = true;
  return shell->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  const std::string name(shell->context->manifest.identity.product_name);
  webkit_application_info_set_name(info, name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(shell->context->version.major),
                                      static_cast<guint64>(shell->context->version.minor),
                                      static_cast<guint64>(shell->context->version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), shell);
}

WebKitWebContext* create_web_context(Shell& shell, const LaunchOptions& options) {
  const std::string id(shell.context->manifest.identity.identifier);
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* web = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // One page, loaded once: nothing to gain from a browser-sized cache. (For
  // this page the difference is within the benchmark's noise; it can only
  // keep less.)
  webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(web, scheme.c_str(), serve_scheme_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  if (options.automation) {
    webkit_web_context_set_automation_allowed(web, TRUE);
    g_signal_connect(web, "automation-started", G_CALLBACK(on_automation_started), &shell);
  }
  return web;
}

WebKitWebView* create_web_view(Shell& shell, WebKitWebContext* web, const WindowDefinition& def, bool automation) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(kLinkClickScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  g_signal_connect(content, "script-message-with-reply-received::host", G_CALLBACK(on_host_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "host", nullptr);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", def.developer_tools, "enable-javascript", def.scripts,
      "enable-page-cache", FALSE, "enable-back-forward-navigation-gestures", FALSE,
      // Composited rendering draws through GL, and without a GPU that is a
      // software rasteriser: the dashboard then took 3.4 s instead of 1.3 s to
      // show its figures and held 396 instead of 283 MiB (bench/README.md).
      // The page's few animations paint cheaply without it.
      "hardware-acceleration-policy", WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER, nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, "settings", settings,
                                            "user-content-manager", content, "is-controlled-by-automation",
                                            automation, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  // window.close() from the page, or a WebDriver client ending its session.
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), shell.window);
  return view;
}

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  if (icon.rgba.empty()) return nullptr;
  return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                  icon.width * 4, nullptr, nullptr);
}

// The window's height beyond the web view: the menu bar sits inside the
// window, and the page is meant to get the whole defined size.
int menu_bar_height(GtkWidget* menu_bar) {
  int minimum = 0, natural = 0;
  gtk_widget_get_preferred_height(menu_bar, &minimum, &natural);
  return natural;
}

std::optional<Error> build_window(Shell& shell) {
  const AppContext& context = *shell.context;
  const WindowDefinition& def = context.manifest.windows[0];

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!shell.window) return Error{"cannot create the main window"};
  GtkWindow* window = GTK_WINDOW(shell.window);
  gtk_window_set_title(window, std::string(def.title).c_str());
  gtk_window_set_resizable(window, def.resizable);
  gtk_window_set_decorated(window, def.decorations);
  gtk_window_set_position(window, def.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  if (GdkPixbuf* icon = icon_pixbuf(context.default_icon)) {
    gtk_window_set_default_icon(icon);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  // The application ends when its window is gone (and its key writes are done).
  gtk_application_add_window(shell.app, window);
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroyed), &shell);

  shell.web = create_web_context(shell, *shell.options);
  shell.view = create_web_view(shell, shell.web, def, shell.options->automation);
  if (!shell.view) return Error{"cannot create the web view"};

  GtkWidget* menu_bar = build_menu_bar(window, shell.view, context);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(shell.view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(shell.window), box);
  gtk_widget_show_all(box);

  const int extra = menu_bar_height(menu_bar);
  gtk_window_set_default_size(window, def.width, def.height + extra);
  GdkGeometry hints{};
  hints.min_width = def.min_width;
  hints.min_height = def.min_height + extra;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);

  const std::string root = std::string(kPageOrigin) + "/";
  webkit_web_view_load_uri(shell.view, root.c_str());
  gtk_widget_show_all(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
  return std::nullopt;
}

// Said by a launch that found another instance holding the data folder (no
// session bus brought it to the front). The message closes by itself, so a
// launch from a script still ends.
void tell_already_running() {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                             kAlreadyRunning);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Utilisez la fenêtre déjà ouverte : deux fenêtres garderaient chacune "
                                           "leur propre liste de sites.");
  struct Closing {
    GtkWidget* dialog;
    guint timer;
  } closing{dialog, 0};
  closing.timer = g_timeout_add_seconds(8, [](gpointer data) -> gboolean {
    auto* c = static_cast<Closing*>(data);
    c->timer = 0;
    gtk_dialog_response(GTK_DIALOG(c->dialog), GTK_RESPONSE_CLOSE);
    return G_SOURCE_REMOVE;
  }, &closing);
  gtk_dialog_run(GTK_DIALOG(dialog));
  if (closing.timer) g_source_remove(closing.timer);
  gtk_widget_destroy(dialog);
}

// The first launch builds the window; a later launch of the program reaches
// this same process through the session bus and only brings the window to
// the front, so two processes never share (and overwrite) one storage.
void on_activate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->window) {
    gtk_window_present(GTK_WINDOW(shell->window));
    return;
  }
  // Closing, only waiting for the keychain: a launch now starts nothing here.
  if (shell->held_for_keys || shell->view) return;
  // Only the one running instance looks at the storage, and before its web
  // view opens it: the engine would silently replace a damaged file with an
  // empty one.
  const std::string id(shell->context->manifest.identity.identifier);
  // The session bus keeps a second launch out only where there is one; the
  // lock on a file of the data folder does it everywhere.
  Result<InstanceLock> lock = InstanceLock::take(data_folder(id));
  if (!lock && InstanceLock::held_elsewhere(lock.error())) {
    g_printerr("%s\n", lock.error().c_str());
    tell_already_running();
    g_application_quit(G_APPLICATION(app));
    return;
  }
  // A data folder that cannot hold the lock cannot hold the record either:
  // the page says so at start, and the program still runs.
  if (lock) shell->lock.emplace(std::move(lock.value()));
  else g_warning("%s", lock.error().c_str());
  // The folder may come from an older build that left it readable by all.
  g_chmod(data_folder(id).c_str(), 0700);
  shell->bridge->note_storage_set_aside(RecordFolder(data_folder(id)).set_aside_damaged_storage(std::time(nullptr)));
  if (std::optional<Error> error = build_window(*shell)) {
    shell->build_error = std::move(error);
    g_application_quit(G_APPLICATION(app));
  }
}

// A notification clicked: the window comes forward and the page is handed
// the alert's target, as a JSON string literal, by an event on its window.
void open_notification(Shell& shell, const std::string& target) {
  if (!shell.window || !shell.view) return;
  gtk_window_present(GTK_WINDOW(shell.window));
  const std::string script =
      "window.dispatchEvent(new CustomEvent('crawlwatch-notification-opened', { detail: " + json_string(target) + " }));";
  webkit_web_view_evaluate_javascript(shell.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

Result<int> run_application(const AppContext& context, HostBridge& bridge, const LaunchOptions& options) {
  // The web process inherits our environment, so this turns its JavaScript
  // JIT off. For this one small page the interpreter starts and draws as fast
  // and the process keeps less memory (no JIT code and its compiler threads).
  // Set here, before any thread or web process exists; a value already in the
  // environment wins, which is how the benchmark measures JIT on against off
  // (bench/run.mjs, "same, JIT on"). Before turning it back on, or when the
  // page grows much more script, compare the large answer → painted and the
  // daily chart's hover times with both settings.
  g_setenv("JSC_useJIT", "0", FALSE);

  // The identifier names the window's class, so desktops match the window to
  // the installed desktop entry (StartupWMClass, and the app id on Wayland).
  const std::string id(context.manifest.identity.identifier);
  g_set_prgname(id.c_str());
  gdk_set_program_class(id.c_str());
  g_set_application_name(std::string(context.manifest.identity.product_name).c_str());
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};

  Shell shell;
  shell.context = &context;
  shell.bridge = &bridge;
  shell.options = &options;
  shell.window_label = std::string(context.manifest.windows[0].label);
  // Unique on the session bus under the identifier. Without a session bus
  // GLib runs this process as a lone instance, which is all it can be then.
  shell.app = gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(shell.app, "activate", G_CALLBACK(on_activate), &shell);
  // Gone before the application it adds its action to.
  std::optional<GioNotifier> notifier;
  notifier.emplace(G_APPLICATION(shell.app), [&shell](const std::string& target) { open_notification(shell, target); });
  bridge.set_notifier(&*notifier);
  bridge.credential_queue().on_writes_done([&shell] {
    if (shell.held_for_keys) g_message("every key write was answered by the keychain");
    release_for_keys(shell);
  });
  // Our own flag is read by run(); GLib is given no argument to refuse.
  char* program = g_get_prgname() ? const_cast<char*>(g_get_prgname()) : nullptr;
  char* args[] = {program, nullptr};
  const int status = g_application_run(G_APPLICATION(shell.app), 1, args);
  bridge.set_notifier(nullptr);
  notifier.reset();
  g_object_unref(shell.app);
  if (shell.web) g_object_unref(shell.web);
  if (shell.build_error) return *shell.build_error;
  return status;
}

}  // namespace crawlwatch::platform
