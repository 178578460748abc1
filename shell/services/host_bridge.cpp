/*
 * Turns each page request into one JSON reply. handle() asks the permission table first, then
 * picks a service by the command's name or prefix; the helper behind it checks the string
 * arguments, calls the service and, except for notifications, answers from a callback that may run
 * later. A whole-file save is refused while another is open or stream_ is active, and a stream is
 * not opened while save_open_ is set. Callbacks that capture `this` need the bridge to outlive the
 * pending call; the others hold the reply alone.
 */
#include "host_bridge.hpp"

#include <cstdio>

#include "opener_address.hpp"
#include "permissions.hpp"

namespace crawlwatch {
namespace {

constexpr size_t kMaxSiteId = 128;
constexpr size_t kMaxSecret = 4096;
// The message cap counts UTF-16 units; the same text in UTF-8 takes up to
// three bytes for each.
constexpr size_t kMaxRecordText = 3 * kMaxHostMessageLength;

// Null means the page left the argument out, which callers must tell apart from an empty string.
// The pointer reaches into the request, so it must not be kept for a callback that may run after
// the request is gone.
const std::string* arg(const HostRequest& request, const char* name) {
  auto it = request.args.find(name);
  return it == request.args.end() ? nullptr : &it->second;
}

// Whole UTF-8 sequences and no control character but a line break (in a
// body): what the notification server is given is plain, printable text.
bool printable_utf8(const std::string& text, bool line_breaks) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray
    // continuation byte such as 0x80 matches no pattern, gets 0 and is refused, as is a sequence
    // cut off by the end of the text.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    if (length == 1 && (c == 0x7f || (c < 0x20 && !(line_breaks && c == '\n')))) return false;
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For C3 A9 that is 3, and the loop then makes (3 << 6) | 0x29 = 0xE9.
    unsigned code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is indexed by length. C0 AF decodes to 0x2F, below the 0x80 a two-byte form must
    // reach, so it is refused.
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

// Takes the result of arg() as it is, so a missing id and an empty one are refused alike. The
// limit counts bytes, and bytes from 0x80 up pass, which lets accented names through.
bool valid_site_id(const std::string* id) {
  if (!id || id->empty() || id->size() > kMaxSiteId) return false;
  for (unsigned char c : *id)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

// Bytes from 0x80 up are copied unchanged, so UTF-8 text stays UTF-8. The loop variable must stay
// unsigned: as a signed char those bytes would be negative and fall into the control character
// branch.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The value is pasted in as it stands, so callers must pass finished JSON: "null", an object, or
// the result of json_string(). The error reply below takes plain text and escapes it itself.
std::string reply_value_json(const std::string& value_json) { return "{\"ok\":true,\"value\":" + value_json + "}"; }
std::string reply_error_json(const std::string& message) { return "{\"ok\":false,\"error\":" + json_string(message) + "}"; }

void HostBridge::handle(const HostRequest& request, std::function<void(std::string)> reply) {
  // Comes before any argument is looked at, so a refused command has no effect beyond its reply.
  if (!command_allowed(request.command, request.window_label, request.page_origin)) {
    reply(reply_error_json("command " + request.command + " not allowed"));
    return;
  }
  const std::string& command = request.command;

  if (command == "opener_open_url") {
    const std::string* url = arg(request, "url");
    // The desktop gets the parsed and re-serialised address, never the raw text.
    Result<std::string> address = url ? opener_address(*url) : Result<std::string>(Error{"adresse absente"});
    // The scope is tested on the very string handed to the opener below, so what was checked and
    // what is opened cannot differ. The first test also keeps value() from being called on an
    // error.
    if (!address || !opener_scope_allows(address.value())) {
      reply(reply_error_json("url not allowed on the configured scope: " + (address ? address.value() : address.error())));
      return;
    }
    opener_.open(address.value(), [reply](Result<Done> r) {
      reply(r ? reply_value_json("null") : reply_error_json(r.error()));
    });
    return;
  }

  // Each http_ command ends here with an error reply; the address serves only to word the refusal.
  if (command.rfind("http_", 0) == 0) {
    const std::string* url = arg(request, "url");
    reply(reply_error_json(http_scope_refusal(url ? *url : std::string())));
    return;
  }

  // The prefix picks the helper and the helper sorts out the exact name. Moving the reply is fine
  // because each of these lines returns.
  if (command.rfind("credentials_", 0) == 0) return handle_credentials(request, std::move(reply));
  if (command.rfind("record_", 0) == 0) return handle_record(request, std::move(reply));
  if (command == "dialog_save_file") return handle_save(request, std::move(reply));
  if (command.rfind("dialog_save_stream_", 0) == 0) return handle_save_stream(request, std::move(reply));
  if (command == "notification_send") return reply(handle_notification(request));

  // The page uses none of the platform's other commands; they are allowed by
  // the table but this shell does not carry them out.
  reply(reply_error_json("command " + command + " is not available in this application"));
}

void HostBridge::handle_credentials(const HostRequest& request, std::function<void(std::string)> reply) {
  const std::string& command = request.command;
  const std::string* id = arg(request, "id");
  if (!valid_site_id(id)) {
    reply(reply_error_json("identifiant de site invalide"));
    return;
  }
  if (command == "credentials_get") {
    credentials_.get(*id, [reply](Result<std::optional<std::string>> r) {
      if (!r) return reply(reply_error_json(r.error()));
      // Three outcomes reach the page: an error, null when no key is stored, or the key as a JSON
      // string.
      reply(reply_value_json(r.value() ? json_string(*r.value()) : "null"));
    });
  } else if (command == "credentials_set") {
    const std::string* key = arg(request, "key");
    if (!key || key->size() > kMaxSecret) {
      reply(reply_error_json("clé API absente ou trop longue"));
      return;
    }
    credentials_.set(*id, *key, [reply](Result<Done> r) {
      reply(r ? reply_value_json("null") : reply_error_json(r.error()));
    });
  } else {
    // Takes each credentials_ name that is neither get nor set, so a new command needs its own
    // branch above this one.
    credentials_.remove(*id, [reply](Result<Done> r) {
      reply(r ? reply_value_json("null") : reply_error_json(r.error()));
    });
  }
}

void HostBridge::handle_record(const HostRequest& request, std::function<void(std::string)> reply) {
  const std::string& command = request.command;
  // Handled ahead of the text check below, because a read carries no text.
  if (command == "record_copy_read") {
    // Whether the folder can take our writes is told with the copy, so the
    // page learns both at start in one call.
    records_.check_writable([this, reply](Result<Done> writable) {
      // A folder that cannot be written does not stop the read: the problem is kept as JSON and
      // travels with the copy.
      std::string problem = writable ? "null" : json_string(writable.error());
      records_.read_copy([this, reply, problem](Result<CopyRead> copy) {
        std::string text = "null", read_problem = "null";
        // The names noted at start come first, then the one this read may have set aside.
        std::vector<std::string> names = set_aside_;
        // The text stays null both when there is no copy and when reading failed; read_problem
        // tells the two apart.
        if (copy && copy.value().text) text = json_string(*copy.value().text);
        if (copy && copy.value().set_aside) names.push_back(*copy.value().set_aside);
        if (!copy) read_problem = json_string(copy.error());
        std::string set_aside = "[";
        // The bracket alone has size 1, so the first name gets no comma: a and b give ["a","b"].
        for (const std::string& name : names) set_aside += (set_aside.size() > 1 ? "," : "") + json_string(name);
        set_aside += "]";
        reply(reply_value_json("{\"text\":" + text + ",\"folder_problem\":" + problem +
                               ",\"read_problem\":" + read_problem + ",\"set_aside\":" + set_aside + "}"));
      });
    });
    return;
  }
  const std::string* text = arg(request, "text");
  if (!text || text->size() > kMaxRecordText) {
    reply(reply_error_json("enregistrement absent ou trop long"));
    return;
  }
  if (command == "record_copy_write") {
    records_.write_copy(*text, [reply](Result<Done> r) {
      reply(r ? reply_value_json("null") : reply_error_json(r.error()));
    });
  } else if (command == "record_keep_damaged") {
    records_.keep_damaged(*text, [reply](Result<std::string> r) {
      // The page gets back the name under which the damaged text was kept.
      reply(r ? reply_value_json(json_string(r.value())) : reply_error_json(r.error()));
    });
  } else {
    reply(reply_error_json("command " + command + " is not available in this application"));
  }
}

std::string HostBridge::handle_notification(const HostRequest& request) {
  const std::string* title = arg(request, "title");
  const std::string* body = arg(request, "body");
  const std::string* target = arg(request, "target");
  // The title must hold something, while body and target may be empty but not missing. Line breaks
  // are accepted in the body alone.
  if (!title || title->empty() || title->size() > kMaxNotificationTitle || !printable_utf8(*title, false))
    return reply_error_json("titre de notification absent, trop long ou illisible");
  if (!body || body->size() > kMaxNotificationBody || !printable_utf8(*body, true))
    return reply_error_json("texte de notification absent, trop long ou illisible");
  if (!target || target->size() > kMaxNotificationTarget || !printable_utf8(*target, false))
    return reply_error_json("cible de notification absente, trop longue ou illisible");
  if (!notifier_) return reply_error_json("notifications indisponibles");
  Result<Done> shown = notifier_->notify(*title, *body, *target);
  return shown ? reply_value_json("null") : reply_error_json(shown.error());
}

void HostBridge::handle_save(const HostRequest& request, std::function<void(std::string)> reply) {
  // Refused before the content is decoded: up to a few megabytes, for nothing.
  if (save_open_ || stream_.active()) return reply(reply_error_json("une fenêtre d’enregistrement est déjà ouverte"));
  const std::string* name = arg(request, "name");
  // Base64 spends four characters on every three bytes begun, so a limit of 10 bytes would allow
  // (10 + 2) / 3 * 4 = 16 characters.
  const std::string* data = arg(request, "data");
  Result<std::string> file_name = name ? suggested_file_name(*name) : Result<std::string>(Error{"nom de fichier absent"});
  if (!file_name) return reply(reply_error_json(file_name.error()));
  // Measured on the encoded text, before anything is decoded.
  if (!data || data->size() > (kMaxSaveBytes + 2) / 3 * 4) return reply(reply_error_json("contenu absent ou trop volumineux"));
  Result<std::vector<unsigned char>> bytes = decode_base64(*data);
  if (!bytes) return reply(reply_error_json(bytes.error()));
  // Set before the call, since the saver might answer before save() returns; set afterwards, the
  // flag would then stay true and block later saves.
  save_open_ = true;
  saver_.save(file_name.value(), std::move(bytes.value()), [this, reply](Result<SaveOutcome> outcome) {
    // Cleared on success and failure alike, and before the reply, so a new save requested in
    // answer to it is not refused.
    save_open_ = false;
    if (!outcome) return reply(reply_error_json(outcome.error()));
    // An outcome without a path goes back as null, which the page can tell from an error.
    reply(reply_value_json(outcome.value() ? "{\"path\":" + json_string(*outcome.value()) + "}" : "null"));
  });
}

void HostBridge::handle_save_stream(const HostRequest& request, std::function<void(std::string)> reply) {
  const std::string& command = request.command;
  if (command == "dialog_save_stream_open") {
    // Looks only at the whole-file dialog; whether another stream may open is left to stream_.
    if (save_open_) return reply(reply_error_json("une fenêtre d’enregistrement est déjà ouverte"));
    const std::string* name = arg(request, "name");
    Result<std::string> file_name = name ? suggested_file_name(*name) : Result<std::string>(Error{"nom de fichier absent"});
    if (!file_name) return reply(reply_error_json(file_name.error()));
    return stream_.open(file_name.value(), [reply](Result<std::optional<std::string>> opened) {
      if (!opened) return reply(reply_error_json(opened.error()));
      reply(reply_value_json(opened.value() ? "{\"handle\":" + json_string(*opened.value()) + "}" : "null"));
    });
  }
  const std::string* handle = arg(request, "handle");
  // Append, commit and abort all need the handle that open returned. Only its presence is checked
  // here; matching it to an export is up to stream_.
  if (!handle) return reply(reply_error_json("export inconnu ou déjà terminé"));
  if (command == "dialog_save_stream_append") {
    const std::string* data = arg(request, "data");
    // Measured on the encoded text, before anything is decoded.
    if (!data || data->size() > (kMaxSaveChunkBytes + 2) / 3 * 4)
      return reply(reply_error_json("morceau d’export absent ou trop volumineux"));
    Result<std::vector<unsigned char>> bytes = decode_base64(*data);
    if (!bytes) return reply(reply_error_json(bytes.error()));
    return stream_.append(*handle, std::move(bytes.value()), [reply](Result<Done> appended) {
      reply(appended ? reply_value_json("null") : reply_error_json(appended.error()));
    });
  }
  if (command == "dialog_save_stream_commit") {
    return stream_.commit(*handle, [reply](Result<std::string> path) {
      reply(path ? reply_value_json("{\"path\":" + json_string(path.value()) + "}") : reply_error_json(path.error()));
    });
  }
  if (command == "dialog_save_stream_abort") {
    // Abort gives no result, so the page gets null whatever handle it named.
    stream_.abort(*handle);
    return reply(reply_value_json("null"));
  }
  reply(reply_error_json("command " + command + " is not available in this application"));
}

}  // namespace crawlwatch
