#include <gtest/gtest.h>

#include <string>

#include "opener_address.hpp"

namespace crawlwatch {
namespace {

struct Case {
  const char* given;
  const char* handed_on;  // nullptr: refused
};

class OpenerAddress : public testing::TestWithParam<Case> {};

TEST_P(OpenerAddress, HandsOnTheSerialisedFormOrRefuses) {
  const Case& c = GetParam();
  Result<std::string> r = opener_address(c.given);
  if (c.handed_on) {
    ASSERT_TRUE(r) << c.given << ": " << r.error();
    EXPECT_EQ(r.value(), c.handed_on);
  } else {
    EXPECT_FALSE(r) << c.given << " -> " << r.value();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenerAddress,
    testing::Values(
        Case{"https://example.com/rapport?x=1", "https://example.com/rapport?x=1"},
        Case{"HTTPS://Example.COM", "https://example.com/"},
        // Tabs and line breaks vanish; outer blanks and controls are trimmed.
        Case{"https://example.com/a\n--new-window", "https://example.com/a--new-window"},
        Case{" \x01https://exa\tmple.com/\r\n", "https://example.com/"},
        // Other controls and blanks inside are percent-encoded, never passed raw.
        Case{"https://example.com/a b\x7f\"<>", "https://example.com/a%20b%7F%22%3C%3E"},
        Case{"https://example.com/?q=a b'c#f g", "https://example.com/?q=a%20b%27c#f%20g"},
        Case{"https://example.com:443/x", "https://example.com/x"},
        Case{"http://example.com:8080", "http://example.com:8080/"},
        Case{"https:\\\\example.com\\a\\..\\b/./c", "https://example.com/b/c"},
        Case{"http://0x7f000001/", "http://127.0.0.1/"},
        Case{"http://127.1/", "http://127.0.0.1/"},
        Case{"http://\xe2\x84\x93ocalhost:8080/", "http://localhost:8080/"},                  // ℓocalhost
        Case{"http://\xef\xbc\x91\xef\xbc\x92\xef\xbc\x97.0.0.1/", "http://127.0.0.1/"},  // full-width digits
        Case{"https://b\xc3\xbc" "cher.example/", "https://xn--bcher-kva.example/"},
        Case{"https://user:pa ss@example.com/", "https://user:pa%20ss@example.com/"},
        Case{"https://[::1]:8443/", "https://[::1]:8443/"},
        Case{"mailto:a@b.fr?subject=Rapport&attach=/etc/passwd&body=x", "mailto:a@b.fr?subject=Rapport&body=x"},
        Case{"mailto:a@b.fr?Attachment=%2Fhome%2Fu%2F.ssh%2Fid_rsa", "mailto:a@b.fr"},
        Case{"mailto:a@b.fr?%61ttach=x&cc=c@d.fr", "mailto:a@b.fr?cc=c@d.fr"},
        // An opaque path keeps its inner blanks, as in browsers; the handler gets one argument.
        Case{"tel:+33 1 00 00", "tel:+33 1 00 00"},
        Case{"file:///etc/passwd", nullptr}, Case{"javascript:alert(1)", nullptr}, Case{"ftp://x", nullptr},
        Case{"crawlwatch://localhost/", nullptr}, Case{"", nullptr}, Case{"https://", nullptr},
        Case{"https://exa mple.com/", nullptr}, Case{"https://example.com:99999/", nullptr},
        Case{"https://example.com:8a/", nullptr}, Case{"http://1.2.3.256/", nullptr},
        Case{"https://a<b.com/", nullptr}, Case{"mailto:", nullptr}, Case{"\nfile:///etc/passwd", nullptr}));

}  // namespace
}  // namespace crawlwatch
