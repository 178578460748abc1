/*
 * Builds the window's GTK menu bar and turns each chosen entry into an action on the window, the
 * web view or the about dialog. build_menu_bar creates one MenuTargets and gives the same pointer
 * to each entry. add_item stores the entry's function on the menu item, and a common handler
 * fetches it and calls it with that pointer. Shortcuts sit in one accelerator group attached to
 * the window, so a key press and a click end in the same "activate" signal.
 */
#include "platform/menu_bar.hpp"

#include <string>

namespace crawlwatch::platform {
namespace {

// Handed to the window as object data, so it lives as long as the window does. The context is only
// borrowed and must outlive it. fullscreen changes only when the menu entry toggles it.
struct MenuTargets {
  GtkWindow* window;
  WebKitWebView* view;
  const AppContext* context;
  bool fullscreen = false;
};

// Returns the inner menu rather than the bar's item, because entries are appended to that menu.
GtkWidget* add_submenu(GtkWidget* bar, const char* label) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
  gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  return menu;
}

template <typename F>
GtkWidget* add_item(GtkWidget* menu, GtkAccelGroup* accels, const char* label, const char* accel, MenuTargets* t, F) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  if (accel) {
    guint key;
    GdkModifierType mods;
    gtk_accelerator_parse(accel, &key, &mods);
    gtk_widget_add_accelerator(item, "activate", accels, key, mods, GTK_ACCEL_VISIBLE);
  }
  // F is a captureless lambda, so its conversion gives a plain function.
  void (*fn)(MenuTargets*) = F{};
  // The item carries its own function under this key, which leaves the signal's user data free for
  // the targets. The handler below must read the same key.
  g_object_set_data(G_OBJECT(item), "crawlwatch-action", reinterpret_cast<gpointer>(fn));
  g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                     auto action = reinterpret_cast<void (*)(MenuTargets*)>(g_object_get_data(G_OBJECT(self), "crawlwatch-action"));
                     action(static_cast<MenuTargets*>(data));
                   }),
                   t);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}

void separator(GtkWidget* menu) { gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new()); }

void show_about(MenuTargets* t) {
  const Manifest& m = t->context->manifest;
  const std::string name(m.identity.product_name), version(m.identity.version);
  GtkWidget* dialog = gtk_about_dialog_new();
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), name.c_str());
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), version.c_str());
  gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(dialog), gtk_window_get_icon(t->window));
  gtk_window_set_transient_for(GTK_WINDOW(dialog), t->window);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // Runs a nested main loop until the dialog is answered or closed. It does not destroy the
  // dialog, hence the next call.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void edit(MenuTargets* t, const char* command) { webkit_web_view_execute_editing_command(t->view, command); }

// The list of shortcuts is the page's own dialog, in the page's language and
// look; the menu only asks the page to show it.
void show_shortcuts(MenuTargets* t) {
  static constexpr char kScript[] = "window.dispatchEvent(new Event('crawlwatch:shortcuts'))";
  // The length -1 means the script is null-terminated; with no callback, its result is dropped.
  webkit_web_view_evaluate_javascript(t->view, kScript, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

GtkWidget* build_menu_bar(GtkWindow* window, WebKitWebView* view, const AppContext& context) {
  auto* t = new MenuTargets{window, view, &context};
  // The window deletes the targets when it is finalized. Build the bar once per window: setting
  // this key again would delete the targets that the first bar's entries still point to.
  g_object_set_data_full(G_OBJECT(window), "crawlwatch-menu-targets", t,
                         [](gpointer p) { delete static_cast<MenuTargets*>(p); });
  GtkAccelGroup* accels = gtk_accel_group_new();
  gtk_window_add_accel_group(window, accels);
  GtkWidget* bar = gtk_menu_bar_new();

  const std::string app_label(context.manifest.identity.product_name);
  GtkWidget* app = add_submenu(bar, app_label.c_str());
  const std::string about = "À propos de " + app_label;
  add_item(app, accels, about.c_str(), nullptr, t, [](MenuTargets* t) { show_about(t); });
  separator(app);
  add_item(app, accels, "_Quitter", "<Control>q", t, [](MenuTargets* t) { gtk_window_close(t->window); });

  GtkWidget* file = add_submenu(bar, "_Fichier");
  add_item(file, accels, "_Fermer la fenêtre", "<Control>w", t, [](MenuTargets* t) { gtk_window_close(t->window); });

  GtkWidget* edit_menu = add_submenu(bar, "É_dition");
  add_item(edit_menu, accels, "_Annuler", "<Control>z", t, [](MenuTargets* t) { edit(t, WEBKIT_EDITING_COMMAND_UNDO); });
  add_item(edit_menu, accels, "_Rétablir", "<Control><Shift>z", t, [](MenuTargets* t) { edit(t, WEBKIT_EDITING_COMMAND_REDO); });
  separator(edit_menu);
  add_item(edit_menu, accels, "Co_uper", "<Control>x", t, [](MenuTargets* t) { edit(t, WEBKIT_EDITING_COMMAND_CUT); });
  add_item(edit_menu, accels, "_Copier", "<Control>c", t, [](MenuTargets* t) { edit(t, WEBKIT_EDITING_COMMAND_COPY); });
  add_item(edit_menu, accels, "C_oller", "<Control>v", t, [](MenuTargets* t) { edit(t, WEBKIT_EDITING_COMMAND_PASTE); });
  add_item(edit_menu, accels, "_Tout sélectionner", "<Control>a", t, [](MenuTargets* t) { edit(t, WEBKIT_EDITING_COMMAND_SELECT_ALL); });

  GtkWidget* view_menu = add_submenu(bar, "_Affichage");
  add_item(view_menu, accels, "_Plein écran", "F11", t, [](MenuTargets* t) {
    // Flipped before the test: the first use sets true and enters full screen, the second sets
    // false and leaves it.
    t->fullscreen = !t->fullscreen;
    t->fullscreen ? gtk_window_fullscreen(t->window) : gtk_window_unfullscreen(t->window);
  });

  GtkWidget* window_menu = add_submenu(bar, "Fe_nêtre");
  add_item(window_menu, accels, "_Réduire", "<Control>m", t, [](MenuTargets* t) { gtk_window_iconify(t->window); });
  add_item(window_menu, accels, "_Agrandir", nullptr, t, [](MenuTargets* t) {
    // Asks the window for its current state, so the entry also works after the user maximized it
    // by other means.
    gtk_window_is_maximized(t->window) ? gtk_window_unmaximize(t->window) : gtk_window_maximize(t->window);
  });
  separator(window_menu);
  add_item(window_menu, accels, "_Fermer", nullptr, t, [](MenuTargets* t) { gtk_window_close(t->window); });

  GtkWidget* help = add_submenu(bar, "Ai_de");
  add_item(help, accels, "_Raccourcis clavier", "F1", t, [](MenuTargets* t) { show_shortcuts(t); });
  separator(help);
  add_item(help, accels, about.c_str(), nullptr, t, [](MenuTargets* t) { show_about(t); });

  // The window took its own reference in gtk_window_add_accel_group, so only the creation
  // reference is dropped here.
  g_object_unref(accels);
  return bar;
}

}  // namespace crawlwatch::platform
