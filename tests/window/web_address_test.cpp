// SPDX-License-Identifier: MIT
// Which addresses the platform hands to the desktop: https URLs with a host
// only, written in printable ASCII; nothing else is ever opened.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Address {
    const char* name;
    std::string text;
    bool opened;
    std::string handedOver; // what the opener is given when opened
};

void PrintTo(const Address& row, std::ostream* out) {
    *out << row.name;
}

class WebAddress : public testing::TestWithParam<Address> {};

TEST_P(WebAddress, OnlyHttpsAddressesAreOpened) {
    const Address& row = GetParam();
    std::vector<std::string> asked;
    const platform::UrlOpener previous = platform::SetUrlOpener([&asked](const std::string& url) {
        asked.push_back(url);
        return true;
    });
    const bool result = platform::OpenWebAddress(row.text);
    platform::SetUrlOpener(previous);
    EXPECT_EQ(result, row.opened);
    EXPECT_EQ(asked,
              row.opened ? std::vector<std::string>{row.handedOver} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, WebAddress,
    testing::Values(
        Address{"Https", "https://example.org/skarvel", true, "https://example.org/skarvel"},
        Address{"PortAndQuery", "https://example.org:8443/a?b=c", true,
                "https://example.org:8443/a?b=c"},
        Address{"UpperCaseScheme", "HTTPS://example.org/", true, "https://example.org/"},
        Address{"Escapes", "https://example.org/a%20b", true, "https://example.org/a%20b"},
        Address{"Ipv6Host", "https://[2001:db8::1]:443/", true, "https://[2001:db8::1]:443/"},
        Address{"Http", "http://example.org/", false, ""},
        Address{"File", "file:///etc/passwd", false, ""},
        Address{"Script", "javascript:alert(1)", false, ""},
        Address{"NoHost", "https://", false, ""}, Address{"OnlyAPort", "https://:443/", false, ""},
        Address{"UserInfo", "https://user:secret@example.org/", false, ""},
        Address{"SpaceInHost", "https://exa mple.org/", false, ""},
        Address{"TrailingNewline", "https://example.org/\n", false, ""},
        Address{"ControlCharacter", std::string("https://example.org/\x01", 21), false, ""},
        Address{"NulInPath", std::string("https://example.org/\0x", 22), false, ""},
        Address{"NonAscii", "https://例子.org/", false, ""},
        Address{"LetterPort", "https://example.org:http/", false, ""},
        Address{"BrokenEscape", "https://example.org/%zz", false, ""},
        Address{"Quote", "https://example.org/\"x\"", false, ""},
        Address{"Backslash", "https://example.org\\@evil.example/", false, ""},
        Address{"Relative", "example.org/skarvel", false, ""}, Address{"Empty", "", false, ""}),
    [](const testing::TestParamInfo<Address>& info) { return std::string(info.param.name); });

} // namespace
