// A deterministic master list of newsgroup names for the benchmarks: realistic hierarchies
// (alt., comp., rec., sci., de., ...) and name lengths, sorted by character order and without
// repeats, as groups.txt is kept. The same seed gives the same names on every machine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvandel::bench {

// xorshift64*: fixed arithmetic, unlike the standard distributions.
class NameRandom {
 public:
  explicit NameRandom(uint64_t seed) : state_(seed * 2654435761u + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;  // never 0
};

// Names drawn from the generator with `seed`, `count` of them, distinct, in character order.
inline std::vector<std::string> GenerateGroupNames(size_t count, uint64_t seed) {
  // Hierarchies weighted roughly as on a full feed: alt. is the largest by far.
  static const std::vector<std::pair<const char*, int>> kHierarchies = {
      {"alt", 30},
      {"comp", 10},
      {"rec", 6},
      {"sci", 4},
      {"soc", 3},
      {"talk", 1},
      {"news", 1},
      {"misc", 2},
      {"humanities", 1},
      {"de", 5},
      {"fr", 3},
      {"it", 3},
      {"uk", 2},
      {"nl", 2},
      {"fj", 2},
      {"japan", 2},
      {"microsoft.public", 5},
      {"free", 2},
      {"aus", 1},
      {"can", 1},
      {"pl", 2},
      {"es", 1},
      {"fido7", 2},
      {"relcom", 1},
      {"han", 1},
      {"tw.bbs", 2},
      {"us", 1},
      {"bit.listserv", 2},
      {"gnu", 1},
      {"linux", 1},
  };
  static const std::vector<const char*> kWords = {
      "lang",      "os",         "linux",      "binaries",   "pictures",  "music",
      "sport",     "games",      "test",       "announce",   "misc",      "discuss",
      "sources",   "unix",       "windows",    "mac",        "c",         "c++",
      "java",      "perl",       "python",     "lisp",       "ada",       "fortran",
      "databases", "oracle",     "sql",        "network",    "protocols", "tcp-ip",
      "security",  "crypt",      "graphics",   "arch",       "sys",       "hardware",
      "software",  "dos",        "programmer", "help",       "answers",   "music",
      "rock",      "jazz",       "classical",  "movies",     "tv",        "star-trek",
      "simpsons",  "fan",        "food",       "cooking",    "wine",      "beer",
      "cars",      "autos",      "bikes",      "boats",      "aviation",  "travel",
      "europe",    "asia",       "africa",     "physics",    "chem",      "math",
      "bio",       "med",        "astro",      "space",      "energy",    "environment",
      "politics",  "religion",   "philosophy", "history",    "books",     "sf",
      "comics",    "anime",      "humor",      "jokes",      "personals", "forsale",
      "jobs",      "offered",    "wanted",     "erotica",    "fashion",   "photo",
      "video",     "audio",      "radio",      "ham",        "amateur",   "electronics",
      "design",    "moderated",  "d",          "config",     "admin",     "groups",
      "lists",     "newusers",   "questions",  "support",    "tech",      "club",
      "society",   "culture",    "people",     "family",     "kids",      "education",
      "college",   "university", "school",     "sports",     "football",  "soccer",
      "baseball",  "hockey",     "tennis",     "golf",       "cricket",   "rugby",
      "chess",     "go",         "bridge",     "poker",      "puzzles",   "rpg",
      "computer",  "ibm",        "pc",         "amiga",      "atari",     "apple2",
      "sun",       "hp",         "sgi",        "dec",        "vms",       "emacs",
      "vi",        "tex",        "x",          "motif",      "gnome",     "kde",
      "debian",    "redhat",     "suse",       "bsd",        "freebsd",   "netbsd",
      "openbsd",   "minix",      "hurd",       "kernel",     "drivers",   "printers",
      "ms",        "excel",      "word",       "access",     "outlook",   "exchange",
      "iis",       "sqlserver",  "vb",         "dotnet",     "framework", "csharp",
      "vstudio",   "office",     "frontpage",  "beta",       "general",   "tools",
      "deutsch",   "francais",   "italiano",   "nederlands", "polska",    "espanol",
      "svenska",   "norge",      "suomi",      "dansk",      "magyar",    "cesky",
      "slovensko", "romania",    "russian",    "turkish",    "arabic",    "hebrew",
      "hindi",     "chinese",    "korean",     "japanese",   "thai",      "viet",
      "malay",
  };
  int total_weight = 0;
  for (const auto& [name, weight] : kHierarchies)
    total_weight += weight;
  NameRandom random(seed);
  auto draw = [&] {
    int pick = static_cast<int>(random.Below(static_cast<size_t>(total_weight)));
    size_t h = 0;
    while (pick >= kHierarchies[h].second)
      pick -= kHierarchies[h++].second;
    std::string name = kHierarchies[h].first;
    // Two to five components below the hierarchy; a few end in a number, as binaries groups do.
    const size_t components = 1 + random.Below(3) + random.Below(2);
    for (size_t c = 0; c < components; ++c) {
      name += '.';
      name += kWords[random.Below(kWords.size())];
    }
    if (random.Below(10) == 0)
      name += std::to_string(random.Below(100));
    return name;
  };
  // The first `count` distinct names in the order they are drawn, then sorted once: a hash set
  // of views into `names` (reserved, so the views stay put) instead of a tree of strings makes
  // millions of names a matter of seconds.
  std::vector<std::string> names;
  names.reserve(count);
  std::unordered_set<std::string_view> seen;
  seen.reserve(count + count / 4);
  while (names.size() < count) {
    std::string name = draw();
    if (seen.count(name) != 0)
      continue;
    names.push_back(std::move(name));
    seen.insert(names.back());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes of a groups.txt of `count` names, sorted, each followed by CR LF.
inline std::string GenerateMasterList(size_t count, uint64_t seed = 1) {
  std::vector<std::string> names = GenerateGroupNames(count, seed);
  std::sort(names.begin(), names.end());
  std::string bytes;
  for (const auto& name : names) {
    bytes += name;
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace orvandel::bench
