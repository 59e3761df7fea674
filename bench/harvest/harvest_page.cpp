// Writes the harvest benchmark's fixture into a folder: page.html, 10 MiB with 50,000 "news://"
// links (a fixed mix of hosts already listed, new hosts and repeats of new ones), and
// servers.txt with the 2,000 servers the list already holds. The same bytes on every run.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr size_t kPageBytes = 10u << 20;
constexpr int kLinks = 50000;
constexpr int kListed = 2000;
constexpr uint32_t kHostRange = 40000;  // ids 0..1999 are listed; the rest are new

// A small fixed-seed generator, so the page is the same everywhere.
struct Lcg {
  uint32_t state = 12345;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

std::string Host(uint32_t id) {
  return "news" + std::to_string(id) + ".srv.example";
}

// Table text of `length` bytes that holds no marker.
std::string Filler(Lcg& random, size_t length) {
  static const std::string kWords[] = {"<td>",   "open ",   "server ", "posting ", "</td>", "ok ",
                                       "speed ", "groups ", "since ",  "2009 ",    "&nbsp;"};
  std::string text;
  while (text.size() < length)
    text += kWords[random.Next() % 11];
  text.resize(length);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  std::string servers;
  for (int i = 0; i < kListed; ++i)
    servers += Host(static_cast<uint32_t>(i)) + "\r\n";

  Lcg random;
  std::string page = "<html><head><title>Open news servers</title></head><body><table>\r\n";
  const size_t per_link = (kPageBytes - page.size()) / kLinks;
  for (int link = 0; link < kLinks; ++link) {
    // One link in four names a listed server; the rest fall in a range where repeats happen.
    const uint32_t id = random.Next() % 4 == 0 ? random.Next() % kListed
                                               : kListed + random.Next() % (kHostRange - kListed);
    const std::string host = Host(id);
    std::string line = "<tr><td><a href=\"news://" + host + "\">" + host + "</a></td>";
    // The line, its two fillers, "</tr>\r\n<tr>" and the closing LF make `per_link` bytes.
    const size_t filler = per_link > line.size() + 12 ? per_link - line.size() - 12 : 0;
    line += Filler(random, filler / 2) + "</tr>\r\n<tr>" + Filler(random, filler - filler / 2);
    page += line + "\n";
  }
  while (page.size() < kPageBytes)
    page += Filler(random, 100) + "\r\n";
  page.resize(kPageBytes - 2);
  page += "\r\n";

  std::ofstream(folder + "/page.html", std::ios::binary) << page;
  std::ofstream(folder + "/servers.txt", std::ios::binary) << servers;
  return 0;
}
