#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "context.hpp"

namespace crawlwatch::platform {

// The standard menu: the application menu (about, quit), then File, Edit
// (acting on the web view), View, Window and Help (the page's list of
// keyboard shortcuts, about).
GtkWidget* build_menu_bar(GtkWindow* window, WebKitWebView* view, const AppContext& context);

}  // namespace crawlwatch::platform
