#pragma once
// What the URL opener hands to the desktop. An address from the page is
// parsed the way a browser parses it (the WHATWG URL Standard's basic parser,
// for the four schemes the opener serves) and handed on only in its
// re-serialised form: tabs and line breaks are gone, other control
// characters and blanks are percent-encoded, a host is in its ASCII form. A
// desktop handler therefore never sees text that differs from what the page
// meant, such as a second command-line argument smuggled after a newline.

#include <string>
#include <string_view>

#include "result.hpp"

namespace crawlwatch {

// The serialised address when it parses and its scheme is http, https,
// mailto or tel; otherwise an error naming why. In mailto: addresses the
// parameters that ask a mail program to attach a file are dropped.
Result<std::string> opener_address(std::string_view address);

}  // namespace crawlwatch
