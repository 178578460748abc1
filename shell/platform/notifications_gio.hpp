// Desktop notifications through GApplication (GNotification): sent under the
// application's id, so the desktop groups them with the program, and a click
// activates the application action "app.open-alert".
#pragma once

#include <gio/gio.h>

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "services/host_bridge.hpp"

namespace crawlwatch::platform {

class GioNotifier final : public Notifier {
 public:
  // `opened` gets the target of a notification clicked, on the main thread.
  GioNotifier(GApplication* app, std::function<void(const std::string& target)> opened)
      : app_(app), opened_(std::move(opened)) {
    action_ = g_simple_action_new("open-alert", G_VARIANT_TYPE_STRING);
    g_signal_connect(action_, "activate", G_CALLBACK(on_activate), this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action_));
  }
  ~GioNotifier() override {
    g_action_map_remove_action(G_ACTION_MAP(app_), "open-alert");
    g_signal_handlers_disconnect_by_data(action_, this);
    g_object_unref(action_);
  }
  GioNotifier(const GioNotifier&) = delete;
  GioNotifier& operator=(const GioNotifier&) = delete;

  Result<Done> notify(const std::string& title, const std::string& body, const std::string& target) override {
    const std::string id = "alert-" + std::to_string(++sent_);
    GNotification* notification = g_notification_new(title.c_str());
    if (!body.empty()) g_notification_set_body(notification, body.c_str());
    // The action carries only the notification's id: the application's
    // actions answer anyone on the session bus, so what it opens must be one
    // of ours, looked up here, never a text the caller chose.
    g_notification_set_default_action_and_target_value(notification, "app.open-alert", g_variant_new_string(id.c_str()));
    g_application_send_notification(app_, id.c_str(), notification);
    g_object_unref(notification);
    targets_[id] = target;
    order_.push_back(id);
    if (order_.size() > kKept) {
      targets_.erase(order_.front());
      order_.pop_front();
    }
    return Done{};
  }

 private:
  // The targets of the latest notifications; an older one clicked opens nothing.
  static constexpr size_t kKept = 200;

  static void on_activate(GSimpleAction*, GVariant* parameter, gpointer data) {
    auto* self = static_cast<GioNotifier*>(data);
    if (!parameter || !g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING)) return;
    auto found = self->targets_.find(g_variant_get_string(parameter, nullptr));
    if (found == self->targets_.end()) return;
    self->opened_(found->second);
  }

  GApplication* app_;
  GSimpleAction* action_ = nullptr;
  std::function<void(const std::string&)> opened_;
  std::map<std::string, std::string> targets_;
  std::deque<std::string> order_;
  unsigned long sent_ = 0;
};

}  // namespace crawlwatch::platform
