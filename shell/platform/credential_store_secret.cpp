// API keys in the desktop's Secret Service, one item per site id. Every call
// is asynchronous so the main loop never waits on D-Bus or an unlock prompt.

#include <libsecret/secret.h>

#include "manifest.hpp"
#include "platform/platform.hpp"

namespace crawlwatch::platform {
namespace {

// The schema is static so that its address stays valid while an asynchronous call is still
// running. Its name and the "site-id" attribute are what stored items are found by: changing
// either would leave keys already saved out of reach.
const SecretSchema* api_key_schema() {
  static const SecretSchema schema = {
      "io.crawlwatch.crawlwatch-dashboard.ApiKey",
      SECRET_SCHEMA_NONE,
      {{"site-id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The user reads the reason next to the site form, so it is plain French; the
// service's own text goes to the log for whoever investigates. Neither ever
// carries the secret, which libsecret does not put in its errors.
std::string describe(GError* error) {
  // Logged before any return, so the original text is kept even when several causes share one
  // French sentence.
  if (error) g_message("Secret Service: %s", error->message);
  // Reached when a store fails without setting an error. It also guards the read of error->domain
  // below.
  if (!error) return "réponse inattendue du trousseau";
  // Must come before the test on the whole G_IO_ERROR domain, which would otherwise report a
  // dismissed unlock prompt as a missing service.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return "déverrouillage annulé";
  // Besides the two D-Bus codes for an absent service, this takes every remaining error of the
  // G_IO_ERROR domain, such as a failed connection to the bus.
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
      error->domain == G_IO_ERROR)
    return "aucun service de trousseau n’est disponible";
  if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) return "trousseau verrouillé";
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED)) return "accès refusé par le trousseau";
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT))
    return "le trousseau ne répond pas";
  return "erreur du service de trousseau";
}

// Carries the caller's callback through libsecret's untyped data pointer. Each call allocates one,
// and the completion callback takes it into a unique_ptr, so it is freed once on every path. It
// holds no pointer to the store, which may therefore be destroyed while a call is still running.
template <typename T>
struct Pending {
  std::function<void(Result<T>)> done;
};

class SecretCredentialStore final : public CredentialStore {
 public:
  // Returns at once; `done` runs later from the main loop. A site without a key is a success with
  // an empty optional, not an error. The nullptr after the site id ends libsecret's variable
  // argument list and must stay.
  void get(const std::string& site_id, std::function<void(Result<std::optional<std::string>>)> done) override {
    auto* pending = new Pending<std::optional<std::string>>{std::move(done)};
    secret_password_lookup(api_key_schema(), nullptr,
                           [](GObject*, GAsyncResult* result, gpointer data) {
                             std::unique_ptr<Pending<std::optional<std::string>>> p(
                                 static_cast<Pending<std::optional<std::string>>*>(data));
                             GError* error = nullptr;
                             gchar* secret = secret_password_lookup_finish(result, &error);
                             if (error) {
                               // The message is built first because describe reads the error that
                               // the next line frees.
                               std::string message = describe(error);
                               g_error_free(error);
                               p->done(Error{message});
                               return;
                             }
                             // A null secret without an error means no item matched, so the
                             // optional stays empty. The text is copied before libsecret's own
                             // buffer is freed, and secret_password_free accepts null.
                             std::optional<std::string> value;
                             if (secret) value = secret;
                             secret_password_free(secret);
                             p->done(value);
                           },
                           pending, "site-id", site_id.c_str(), nullptr);
  }

  // Storing again under the same site id updates the existing item, so a site keeps one key.
  void set(const std::string& site_id, const std::string& secret, std::function<void(Result<Done>)> done) override {
    auto* pending = new Pending<Done>{std::move(done)};
    // Only for people browsing their keyring; lookups go by the "site-id" attribute, not by this
    // label. For site "7" it ends in "clé API du site 7".
    const std::string label = std::string(kManifest.identity.product_name) + " – clé API du site " + site_id;
    secret_password_store(api_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                          [](GObject*, GAsyncResult* result, gpointer data) {
                            std::unique_ptr<Pending<Done>> p(static_cast<Pending<Done>*>(data));
                            GError* error = nullptr;
                            // Success is judged by the return value here, so a failure may come
                            // without an error; describe and g_clear_error both cope with null.
                            if (secret_password_store_finish(result, &error)) return p->done(Done{});
                            std::string message = describe(error);
                            g_clear_error(&error);
                            p->done(Error{message});
                          },
                          pending, "site-id", site_id.c_str(), nullptr);
  }

  // Succeeds as well for a site that has no key, so it can be repeated. That is why the error, not
  // the return value, decides the outcome.
  void remove(const std::string& site_id, std::function<void(Result<Done>)> done) override {
    auto* pending = new Pending<Done>{std::move(done)};
    secret_password_clear(api_key_schema(), nullptr,
                          [](GObject*, GAsyncResult* result, gpointer data) {
                            std::unique_ptr<Pending<Done>> p(static_cast<Pending<Done>*>(data));
                            GError* error = nullptr;
                            // FALSE without an error only means there was nothing to delete.
                            secret_password_clear_finish(result, &error);
                            if (!error) return p->done(Done{});
                            std::string message = describe(error);
                            g_error_free(error);
                            p->done(Error{message});
                          },
                          pending, "site-id", site_id.c_str(), nullptr);
  }
};

}  // namespace

std::unique_ptr<CredentialStore> make_credential_store() { return std::make_unique<SecretCredentialStore>(); }

}  // namespace crawlwatch::platform
