#include "app/io/news_address.h"

namespace orvandel {

namespace {

// The host as a URL writes it: an IPv6 literal (the only host holding a colon) in brackets.
std::string UrlHost(const std::string& host) {
  if (host.find(':') == std::string::npos)
    return host;
  std::string bracketed = "[";
  for (const char c : host) {
    bracketed += c;
    if (c == '%')
      bracketed += "25";
  }
  bracketed += ']';
  return bracketed;
}

}  // namespace

std::string NewsServerAddress(const ServerEntry& server) {
  std::string address = server.tls ? "snews://" : "news://";
  address += UrlHost(server.host);
  // An snews address always carries its port: no newsreader has to know the default.
  if (server.tls || server.port != kNntpPort) {
    address += ':';
    address += std::to_string(server.port);
  }
  return address;
}

std::string NewsGroupAddress(const ServerEntry& server, std::string_view group) {
  std::string address = NewsServerAddress(server);
  address += '/';
  address += group;
  return address;
}

}  // namespace orvandel
