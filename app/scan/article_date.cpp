#include "app/scan/article_date.h"

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>

#include "app/io/ascii_case.h"

namespace orvandel {

namespace {

// Reads the tokens of a date one at a time: words, numbers and single punctuation marks, with
// comments "( ... )" and blanks passed over.
class DateTokens {
 public:
  explicit DateTokens(std::string_view text) : text_(text) {}

  // The next run of letters, digits, or a sign with its digits; or one other character.
  std::string_view Next() {
    Skip();
    if (at_ >= text_.size())
      return {};
    const size_t start = at_;
    const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    if (text_[at_] == '+' || text_[at_] == '-')
      ++at_;
    while (at_ < text_.size() && alnum(text_[at_]))
      ++at_;
    if (at_ == start)
      ++at_;
    return text_.substr(start, at_ - start);
  }

  std::string_view Peek() {
    const size_t saved = at_;
    const std::string_view token = Next();
    at_ = saved;
    return token;
  }

 private:
  void Skip() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else if (c == '(') {
        int depth = 0;
        do {
          if (text_[at_] == '(')
            ++depth;
          else if (text_[at_] == ')')
            --depth;
          ++at_;
        } while (at_ < text_.size() && depth > 0);
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

std::optional<int> Number(std::string_view token, size_t shortest, size_t longest) {
  if (token.size() < shortest || token.size() > longest)
    return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size())
    return std::nullopt;
  return value;
}

std::optional<unsigned> Month(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (EqualsIgnoringAsciiCase(token, kMonths[i]))
      return static_cast<unsigned>(i + 1);
  }
  return std::nullopt;
}

// The zone's offset east of UTC in seconds.
std::optional<int64_t> ZoneOffset(std::string_view token) {
  if (token.size() == 5 && (token[0] == '+' || token[0] == '-')) {
    const std::optional<int> hhmm = Number(token.substr(1), 4, 4);
    if (!hhmm || *hhmm % 100 > 59)
      return std::nullopt;
    const int64_t seconds = (*hhmm / 100) * 3600 + (*hhmm % 100) * 60;
    return token[0] == '-' ? -seconds : seconds;
  }
  struct Named {
    std::string_view name;
    int hours;
  };
  static constexpr std::array<Named, 10> kZones = {{{"UT", 0},
                                                    {"GMT", 0},
                                                    {"EST", -5},
                                                    {"EDT", -4},
                                                    {"CST", -6},
                                                    {"CDT", -5},
                                                    {"MST", -7},
                                                    {"MDT", -6},
                                                    {"PST", -8},
                                                    {"PDT", -7}}};
  for (const Named& zone : kZones) {
    if (EqualsIgnoringAsciiCase(token, zone.name))
      return int64_t{zone.hours} * 3600;
  }
  for (const char c : token) {
    if (!std::isalpha(static_cast<unsigned char>(c)))
      return std::nullopt;
  }
  return token.empty() ? std::nullopt : std::optional<int64_t>(0);
}

int FullYear(std::string_view token, int year) {
  if (token.size() == 2)
    return year < 50 ? 2000 + year : 1900 + year;
  if (token.size() == 3)
    return 1900 + year;
  return year;
}

}  // namespace

std::optional<int64_t> ParseArticleDate(std::string_view value) {
  DateTokens tokens(value);
  std::string_view token = tokens.Next();
  if (!token.empty() && std::isalpha(static_cast<unsigned char>(token[0]))) {
    if (tokens.Next() != ",")  // the day of the week and its comma
      return std::nullopt;
    token = tokens.Next();
  }
  const std::optional<int> day = Number(token, 1, 2);
  const std::optional<unsigned> month = Month(tokens.Next());
  const std::string_view year_token = tokens.Next();
  const std::optional<int> year = Number(year_token, 2, 4);
  const std::optional<int> hour = Number(tokens.Next(), 1, 2);
  if (!day || !month || !year || !hour || tokens.Next() != ":")
    return std::nullopt;
  const std::optional<int> minute = Number(tokens.Next(), 1, 2);
  std::optional<int> second = 0;
  if (tokens.Peek() == ":") {
    tokens.Next();
    second = Number(tokens.Next(), 1, 2);
  }
  const std::optional<int64_t> offset = ZoneOffset(tokens.Next());
  if (!minute || !second || !offset || *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(FullYear(year_token, *year)),
                                         std::chrono::month(*month),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  if (!date.ok())
    return std::nullopt;
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - *offset;
}

std::optional<std::string> DateHeaderValue(const std::vector<std::string>& header_lines) {
  std::optional<std::string> value;
  for (const std::string& line : header_lines) {
    const bool continues = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (value && continues) {
      *value += " " + line.substr(1);
      continue;
    }
    if (value)
      return value;
    if (line.size() >= 5 && EqualsIgnoringAsciiCase(std::string_view(line).substr(0, 5), "date:"))
      value = line.substr(5);
  }
  return value;
}

std::optional<std::string> HeaderValueOf(std::string_view line, int64_t number) {
  const size_t blank = line.find(' ');
  int64_t read = 0;
  const std::string_view digits = line.substr(0, blank);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
  if (blank == std::string_view::npos || error != std::errc() ||
      end != digits.data() + digits.size() || read != number)
    return std::nullopt;
  return std::string(line.substr(blank + 1));
}

}  // namespace orvandel
