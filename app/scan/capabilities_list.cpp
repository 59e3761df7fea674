#include "app/scan/capabilities_list.h"

#include <algorithm>
#include <cctype>

namespace orvandel {

namespace {

// The words of a capability line: runs of characters other than space and tab.
std::vector<std::string> CapabilityWords(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
      ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t')
      ++end;
    if (end > at)
      words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool Holds(const std::vector<std::string>& words, std::string_view word) {
  for (size_t i = 1; i < words.size(); ++i) {
    if (Upper(words[i]) == word)
      return true;
  }
  return false;
}

std::vector<std::string> Arguments(const std::vector<std::string>& words) {
  return std::vector<std::string>(words.begin() + 1, words.end());
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 1; i < words.size(); ++i)
    text += (i > 1 ? " " : "") + words[i];
  return text;
}

void ReadLabel(const std::vector<std::string>& words, ServerCapabilities* offered) {
  const std::string label = Upper(words[0]);
  if (label == "VERSION") {
    offered->versions = Arguments(words);
  } else if (label == "IMPLEMENTATION") {
    offered->implementation = Joined(words);
  } else if (label == "READER") {
    offered->reader = true;
  } else if (label == "MODE-READER") {
    offered->mode_reader = true;
  } else if (label == "POST") {
    offered->post = true;
  } else if (label == "AUTHINFO") {
    offered->authinfo_user = offered->authinfo_user || Holds(words, "USER");
    offered->authinfo_sasl = offered->authinfo_sasl || Holds(words, "SASL");
  } else if (label == "SASL") {
    offered->sasl_mechanisms = Arguments(words);
  } else if (label == "STARTTLS") {
    offered->starttls = true;
  } else if (label == "COMPRESS") {
    offered->compress = Arguments(words);
  } else if (label == "HDR") {
    offered->hdr = true;
  } else if (label == "OVER") {
    offered->over = true;
  } else if (label == "NEWNEWS") {
    offered->newnews = true;
  } else if (label == "LIST") {
    offered->list_keywords = Arguments(words);
  }
}

}  // namespace

bool AnnouncesCapabilities(std::string_view status) {
  return status.size() >= 3 && status.substr(0, 3) == "101" &&
         (status.size() == 3 || status[3] == ' ');
}

ServerCapabilities ReadCapabilities(const std::vector<std::string>& lines) {
  ServerCapabilities offered;
  offered.listed = true;
  for (const std::string& line : lines) {
    const std::vector<std::string> words = CapabilityWords(line);
    if (!words.empty())
      ReadLabel(words, &offered);
  }
  return offered;
}

}  // namespace orvandel
