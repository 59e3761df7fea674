// Which addresses the page reader accepts as absolute URLs it can fetch.
#include "app/servers/page_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandel {
namespace {

// Checks IsFetchableAddress against a table that pairs each address with the expected answer.
// Accepted rows have an http, https or file scheme, also in capitals for http, and may hold a
// space or a byte beyond ASCII in the path. Refused rows lack a scheme or host, use another
// scheme, or hold a space in the host, a tab, a zero byte or a port above 65535.
struct AddressCase {
  std::string address;
  bool fetchable;
};

class PageAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PageAddress, IsFetchableOnlyWhenAbsoluteWithAReaderScheme) {
  EXPECT_EQ(IsFetchableAddress(GetParam().address), GetParam().fetchable)
      << "\"" << GetParam().address << "\"";
}

using namespace std::string_literals;

// The s suffix on the last row keeps the zero byte and the text behind it; a plain literal would
// end at the zero and leave an ordinary http address.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageAddress,
    ::testing::Values(
        AddressCase{"http://127.0.0.1:8080/servers.html", true},
        AddressCase{"https://www.example.org/list", true},
        AddressCase{"HTTP://www.example.org/", true}, AddressCase{"file:///tmp/servers.html", true},
        AddressCase{"http://www.example.org/open servers.html", true},
        AddressCase{"http://www.example.org/caf\xe9.html", true}, AddressCase{"", false},
        AddressCase{"http://www example.org/", false},
        AddressCase{"http://www.example.org/a\tb", false},
        AddressCase{"http://www.example.org:99999/", false}, AddressCase{"http://", false},
        AddressCase{"www.example.org/servers.html", false},
        AddressCase{"127.0.0.1:8080/servers.html", false}, AddressCase{"/tmp/servers.html", false},
        AddressCase{"ftp://ftp.example.org/list", false},
        AddressCase{"news://news.example.org/", false}, AddressCase{"gopher://example.org/", false},
        AddressCase{"not a url at all", false},
        AddressCase{"http://www.example.org/\0/hidden"s, false}));

}  // namespace
}  // namespace orvandel
