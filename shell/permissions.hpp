#pragma once
// The resolved permission table: which host commands a window may call from
// the page, and the scopes of the URL opener and the HTTP request service.

#include <span>
#include <string>
#include <string_view>

namespace crawlwatch {

struct PermissionEntry {
  std::string_view group;
  std::string_view command;
  std::string_view window;  // label of the windows the command is allowed for
};

// Every allowed command, in group order. Nothing is denied explicitly: a
// command that is absent is refused.
std::span<const PermissionEntry> permission_table();

// A command runs only when the table allows it for the calling window's label
// and the page asking is the application's own origin.
bool command_allowed(std::string_view command, std::string_view window_label,
                     std::string_view page_origin);

// The URL opener's scope: mailto:, tel:, http:// and https:// addresses.
bool opener_scope_allows(std::string_view address);

// The HTTP request service has no allowed address at all.
bool http_scope_allows(std::string_view address);
std::string http_scope_refusal(std::string_view address);

}  // namespace crawlwatch
