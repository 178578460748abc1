/*
 * Answers from constant data whether a page may call a host command, and whether an address may go
 * to the URL opener or the HTTP request service. A command passes on two conditions, the page's
 * origin and an exact row in the table. The address checks know nothing of the table or of each
 * other, so a listed command says nothing about its argument, and a caller that needs both answers
 * has to ask both functions. There is no mutable state, so the functions can be called in any
 * order.
 */
#include "permissions.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "manifest.hpp"

namespace crawlwatch {
namespace {

// Each row of the table carries this one label, so a window with another label is refused every
// command until rows naming it are added.
constexpr std::string_view kMain = "main";

// Fills in the window label so that a row names just its group and command. It is undefined right
// after the table to keep the macro out of the rest of the file.
#define CW_ALLOW(group, command) PermissionEntry{group, command, kMain}

// The array's length is deduced, so adding a row needs no count to be updated. Keep a new row
// beside its group, because the header promises group order. The group itself plays no part in the
// decision, and a command listed twice would change nothing, since the search stops at the first
// match.
constexpr std::array kTable{
    // application information
    CW_ALLOW("app", "app_package_type"), CW_ALLOW("app", "app_identifier"),
    CW_ALLOW("app", "app_name"), CW_ALLOW("app", "app_version"),
    CW_ALLOW("app", "app_framework_version"), CW_ALLOW("app", "app_register_listener"),
    CW_ALLOW("app", "app_remove_listener"),
    // events
    CW_ALLOW("event", "event_emit"), CW_ALLOW("event", "event_emit_to"),
    CW_ALLOW("event", "event_listen"), CW_ALLOW("event", "event_unlisten"),
    // images
    CW_ALLOW("image", "image_from_bytes"), CW_ALLOW("image", "image_from_path"),
    CW_ALLOW("image", "image_rgba"), CW_ALLOW("image", "image_size"),
    // menus
    CW_ALLOW("menu", "menu_new"), CW_ALLOW("menu", "menu_append"),
    CW_ALLOW("menu", "menu_prepend"), CW_ALLOW("menu", "menu_insert"),
    CW_ALLOW("menu", "menu_remove"), CW_ALLOW("menu", "menu_remove_at"),
    CW_ALLOW("menu", "menu_items"), CW_ALLOW("menu", "menu_get"),
    CW_ALLOW("menu", "menu_popup"), CW_ALLOW("menu", "menu_create_default"),
    CW_ALLOW("menu", "menu_set_as_app_menu"), CW_ALLOW("menu", "menu_set_as_window_menu"),
    CW_ALLOW("menu", "menu_set_as_help_menu"), CW_ALLOW("menu", "menu_item_text"),
    CW_ALLOW("menu", "menu_item_set_text"), CW_ALLOW("menu", "menu_item_is_enabled"),
    CW_ALLOW("menu", "menu_item_set_enabled"), CW_ALLOW("menu", "menu_item_set_accelerator"),
    CW_ALLOW("menu", "menu_item_is_checked"), CW_ALLOW("menu", "menu_item_set_checked"),
    CW_ALLOW("menu", "menu_item_set_icon"),
    // paths
    CW_ALLOW("path", "path_basename"), CW_ALLOW("path", "path_dirname"),
    CW_ALLOW("path", "path_extname"), CW_ALLOW("path", "path_is_absolute"),
    CW_ALLOW("path", "path_normalize"), CW_ALLOW("path", "path_resolve"),
    CW_ALLOW("path", "path_resolve_directory"),
    // resources
    CW_ALLOW("resources", "resource_close"),
    // tray icons
    CW_ALLOW("tray", "tray_new"), CW_ALLOW("tray", "tray_get_by_id"),
    CW_ALLOW("tray", "tray_remove_by_id"), CW_ALLOW("tray", "tray_set_icon"),
    CW_ALLOW("tray", "tray_set_menu"), CW_ALLOW("tray", "tray_set_tooltip"),
    CW_ALLOW("tray", "tray_set_title"), CW_ALLOW("tray", "tray_set_visible"),
    CW_ALLOW("tray", "tray_set_temp_dir_path"), CW_ALLOW("tray", "tray_set_icon_as_template"),
    CW_ALLOW("tray", "tray_set_show_menu_on_left_click"),
    // web views
    CW_ALLOW("webview", "webview_list"), CW_ALLOW("webview", "webview_position"),
    CW_ALLOW("webview", "webview_size"), CW_ALLOW("webview", "webview_toggle_devtools"),
    // windows: read-only queries and toggling maximize
    CW_ALLOW("window", "window_list"), CW_ALLOW("window", "window_available_monitors"),
    CW_ALLOW("window", "window_current_monitor"), CW_ALLOW("window", "window_primary_monitor"),
    CW_ALLOW("window", "window_monitor_from_point"), CW_ALLOW("window", "window_cursor_position"),
    CW_ALLOW("window", "window_inner_position"), CW_ALLOW("window", "window_outer_position"),
    CW_ALLOW("window", "window_inner_size"), CW_ALLOW("window", "window_outer_size"),
    CW_ALLOW("window", "window_is_fullscreen"), CW_ALLOW("window", "window_is_minimized"),
    CW_ALLOW("window", "window_is_maximized"), CW_ALLOW("window", "window_is_focused"),
    CW_ALLOW("window", "window_is_decorated"), CW_ALLOW("window", "window_is_resizable"),
    CW_ALLOW("window", "window_is_maximizable"), CW_ALLOW("window", "window_is_minimizable"),
    CW_ALLOW("window", "window_is_closable"), CW_ALLOW("window", "window_is_visible"),
    CW_ALLOW("window", "window_is_enabled"), CW_ALLOW("window", "window_is_always_on_top"),
    CW_ALLOW("window", "window_scale_factor"), CW_ALLOW("window", "window_theme"),
    CW_ALLOW("window", "window_title"), CW_ALLOW("window", "window_toggle_maximize"),
    // URL opener
    CW_ALLOW("opener", "opener_open_url"), CW_ALLOW("opener", "opener_reveal_item_in_dir"),
    // HTTP request service
    CW_ALLOW("http", "http_fetch"), CW_ALLOW("http", "http_fetch_send"),
    CW_ALLOW("http", "http_fetch_read_body"), CW_ALLOW("http", "http_fetch_cancel"),
    CW_ALLOW("http", "http_fetch_cancel_body"),
    // credential store: our own addition, so that API keys never sit in the
    // page's storage
    CW_ALLOW("credentials", "credentials_get"), CW_ALLOW("credentials", "credentials_set"),
    CW_ALLOW("credentials", "credentials_delete"),
    // our copy of the page's persisted record, kept outside the web view's
    // storage so a damaged storage does not lose the site list
    CW_ALLOW("record", "record_copy_read"), CW_ALLOW("record", "record_copy_write"),
    CW_ALLOW("record", "record_keep_damaged"),
    // saving an export where the user chooses through the desktop's own save
    // dialog; the page names no path. A file too big for one message is
    // streamed: one dialog, then its pieces, then commit or abort.
    CW_ALLOW("dialog", "dialog_save_file"), CW_ALLOW("dialog", "dialog_save_stream_open"),
    CW_ALLOW("dialog", "dialog_save_stream_append"), CW_ALLOW("dialog", "dialog_save_stream_commit"),
    CW_ALLOW("dialog", "dialog_save_stream_abort"),
    // desktop notifications of the page's alerts: our own addition; a click
    // brings the window forward on the alert's view
    CW_ALLOW("notification", "notification_send"),
};

#undef CW_ALLOW

// Compares only the first prefix.size() characters of the text, ignoring case; an empty prefix
// matches any text.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  // This form of std::equal takes no end for the second range, so without the length check a text
  // such as "tel" tested against "mailto:" would be read past its end.
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    // std::tolower is undefined for negative values other than EOF, and a plain char holding a
    // byte above 127 may be negative, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

// The span points into a constant with static storage, so callers may keep it for the life of the
// program.
std::span<const PermissionEntry> permission_table() { return kTable; }

// Both names are compared exactly, case included. "app_name" from window "main" finds its row;
// "App_Name", or "app_name" from a window labelled "other", runs through the whole table and is
// refused.
bool command_allowed(std::string_view command, std::string_view window_label,
                     std::string_view page_origin) {
  // Tested before the table, so a page from another origin is refused whatever command or label it
  // gives.
  if (page_origin != kPageOrigin) return false;
  return std::any_of(kTable.begin(), kTable.end(), [&](const PermissionEntry& e) {
    return e.command == command && e.window == window_label;
  });
}

bool opener_scope_allows(std::string_view address) {
  constexpr std::array<std::string_view, 4> kPatterns{"mailto:", "tel:", "http://", "https://"};
  return std::any_of(kPatterns.begin(), kPatterns.end(),
                     [&](std::string_view p) { return starts_with_ci(address, p); });
}

// Refuses without looking at the address, even though the http_fetch commands are in the table:
// being allowed to call the command does not open any address to it.
bool http_scope_allows(std::string_view) { return false; }

// Repeats the address unchanged after the fixed text. The explicit std::string is needed because a
// string_view cannot be added to a string literal.
std::string http_scope_refusal(std::string_view address) {
  return "url not allowed on the configured scope: " + std::string(address);
}

}  // namespace crawlwatch
