#include "app/scan/probe_conversation.h"

#include <chrono>
#include <string>

#include <vector>

#include "app/scan/article_date.h"
#include "app/scan/capabilities_list.h"
#include "app/scan/reply_tokens.h"
#include "app/scan/speed_text.h"

namespace orvandel {

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The most lines read of a CAPABILITIES list or an article's headers; a reply longer than this
// ends the questions about facts, as the conversation cannot be followed past it.
constexpr int kFactLines = 200;

bool HasCode(std::string_view status, std::string_view code) {
  return status.size() >= 3 && status.substr(0, 3) == code &&
         (status.size() == 3 || status[3] == ' ');
}

// Reads the lines of a multi-line reply after its status line, up to its end line ".", undoing
// the doubled leading dot. False when a read failed or the reply held more than kFactLines.
asio::awaitable<bool> ReadBlock(AsyncLineConnection& connection, std::vector<std::string>* lines) {
  std::string line;
  for (int index = 0; index <= kFactLines; ++index) {
    if (co_await connection.ReadLine(&line) != LineRead::kLine)
      co_return false;
    if (line == ".")
      co_return true;
    if (index < kFactLines)
      lines->push_back(line.starts_with("..") ? line.substr(1) : line);
  }
  co_return false;
}

// Sends `command` and reads its status line; false when either failed.
asio::awaitable<bool> Ask(AsyncLineConnection& connection, const std::string& command,
                          std::string* status) {
  if (!co_await connection.SendLine(command))
    co_return false;
  const LineRead read = co_await connection.ReadStatusLine(status);
  co_return read == LineRead::kLine;
}

// Asks CAPABILITIES; a server that does not list them (500 and the like) leaves them unlisted.
// False when the conversation cannot go on in step (a read failed or the list was too long).
asio::awaitable<bool> AskCapabilities(AsyncLineConnection& connection, ServerFacts* facts) {
  std::string status;
  if (!co_await Ask(connection, "capabilities", &status))
    co_return false;
  if (!AnnouncesCapabilities(status))
    co_return true;
  std::vector<std::string> lines;
  if (!co_await ReadBlock(connection, &lines))
    co_return false;
  facts->capabilities = ReadCapabilities(lines);
  co_return true;
}

// A server in transit mode (MODE-READER listed, READER not) is switched to reading and asked
// again what it offers; 480 there means it wants a login first. False as AskCapabilities.
asio::awaitable<bool> LearnCapabilities(AsyncLineConnection& connection, ServerFacts* facts) {
  if (!co_await AskCapabilities(connection, facts))
    co_return false;
  const ServerCapabilities& offered = facts->capabilities;
  if (!offered.listed || !offered.mode_reader || offered.reader)
    co_return true;
  std::string status;
  if (!co_await Ask(connection, "mode reader", &status))
    co_return false;
  if (HasCode(status, "480")) {
    facts->access = ServerAccess::kLoginRequired;
    co_return true;
  }
  if (HasCode(status, "200") || HasCode(status, "201"))
    facts->posting = HasCode(status, "200");
  const bool asked = co_await AskCapabilities(connection, facts);
  co_return asked;
}

// Gives the request's login (AUTHINFO USER, then PASS where 381 asks for it), unless the
// password could be read on the way; a login taken may change what the server offers, so it is
// asked again. False when the conversation cannot go on in step.
asio::awaitable<bool> LogIn(AsyncLineConnection& connection, const ProbeRequest& request,
                            ServerFacts* facts) {
  const std::optional<TlsVerdict>& verdict = connection.tls_verdict();
  const bool private_way = request.tls && verdict && verdict->verified;
  if (!private_way && !request.password_in_clear) {
    facts->login = LoginAttempt::kWithheld;
    co_return true;
  }
  std::string status;
  const bool asked = co_await Ask(connection, "authinfo user " + request.login->user, &status);
  if (!asked)
    co_return false;
  if (HasCode(status, "381")) {
    const bool answered =
        co_await Ask(connection, "authinfo pass " + request.login->password, &status);
    if (!answered)
      co_return false;
  }
  facts->login = HasCode(status, "281") ? LoginAttempt::kAccepted : LoginAttempt::kRejected;
  if (facts->login != LoginAttempt::kAccepted)
    co_return true;
  if (!facts->capabilities.listed)
    co_return true;
  const bool asked_again = co_await AskCapabilities(connection, facts);
  facts->posting = facts->capabilities.post;
  co_return asked_again;
}

// Whether the request's login is due now: one is known, none was tried, and the server wants or
// offers one.
bool LoginDue(const ProbeRequest& request, const ServerFacts& facts) {
  return request.learn_facts && request.login && facts.login == LoginAttempt::kNone &&
         (facts.access == ServerAccess::kLoginRequired || facts.capabilities.authinfo_user);
}

// The question for the Date of the article that GROUP makes current (the newsgroup's first),
// sent together with GROUP: HDR where listed, XHDR where no capabilities were listed; nothing
// where neither may be asked (HEAD of its number is asked after GROUP's reply instead).
// RFC 3977 lets a client pipeline them: GROUP and HDR change nothing the other relies on, and
// the server answers in order.
const char* DateQuestion(const ServerCapabilities& offered) {
  return offered.hdr ? "hdr Date" : offered.listed ? nullptr : "xhdr Date";
}

// The date the HDR/XHDR reply `lines` give the current article: numbered 0 (RFC 3977's form for
// the current article) or `number`, as servers write it.
std::optional<int64_t> DateOfCurrentArticle(const std::vector<std::string>& lines, int64_t number) {
  for (const std::string& line : lines) {
    std::optional<std::string> value = HeaderValueOf(line, 0);
    if (!value)
      value = HeaderValueOf(line, number);
    const std::optional<int64_t> date = value ? ParseArticleDate(*value) : std::nullopt;
    if (date)
      return date;
  }
  return std::nullopt;
}

// Reads the reply to a date question: its status line and, where it lists headers, its lines
// into `lines`. False when the conversation cannot go on in step.
asio::awaitable<bool> ReadDateReply(AsyncLineConnection& connection,
                                    std::vector<std::string>* lines) {
  std::string status;
  if (co_await connection.ReadStatusLine(&status) != LineRead::kLine)
    co_return false;
  if (!HasCode(status, "225") && !HasCode(status, "221"))
    co_return true;
  const bool read = co_await ReadBlock(connection, lines);
  co_return read;
}

// The Date of article `number` of the newsgroup selected, from its headers (HEAD). Nothing
// more is asked when the conversation cannot go on in step: `in_step` turns false.
asio::awaitable<std::optional<int64_t>> HeadDate(AsyncLineConnection& connection, int64_t number,
                                                 bool* in_step) {
  std::string status;
  std::vector<std::string> lines;
  const bool asked = co_await Ask(connection, "head " + std::to_string(number), &status);
  *in_step = asked;
  if (asked && HasCode(status, "221")) {
    const bool read = co_await ReadBlock(connection, &lines);
    *in_step = read;
  }
  const std::optional<std::string> value = *in_step ? DateHeaderValue(lines) : std::nullopt;
  co_return value ? ParseArticleDate(*value) : std::nullopt;
}

// Sends GROUP for `group`, with the date question where one is given, and reads GROUP's reply
// into `reply` and the question's header lines into `date_lines`. False when GROUP's reply could
// not be had; `in_step` turns false when the question's reply could not be read.
asio::awaitable<bool> SelectGroup(AsyncLineConnection& connection, const std::string& group,
                                  const char* date_question, std::string* reply,
                                  std::vector<std::string>* date_lines, bool* in_step) {
  date_lines->clear();
  if (!co_await connection.SendLine("group " + group))
    co_return false;
  if (date_question != nullptr && !co_await connection.SendLine(date_question))
    *in_step = false;
  if (co_await connection.ReadStatusLine(reply) != LineRead::kLine) {
    *in_step = *in_step && date_question == nullptr;
    co_return false;
  }
  if (date_question != nullptr && *in_step) {
    const bool read = co_await ReadDateReply(connection, date_lines);
    *in_step = read;
  }
  co_return true;
}

// Asks about every wanted newsgroup; a failure ends the question about that newsgroup only.
// Learning facts, the date of each newsgroup's oldest article is asked with its GROUP, and
// where that gave none, by HEAD at once, while it is selected.
asio::awaitable<void> AskGroups(AsyncLineConnection& connection, const ProbeRequest& request,
                                ProbeResult* result) {
  std::string reply;
  std::vector<std::string> date_lines;
  bool in_step = request.learn_facts;
  for (size_t y = 0; y < request.groups.size(); ++y) {
    const char* question = in_step ? DateQuestion(result->facts.capabilities) : nullptr;
    if (!co_await SelectGroup(connection, request.groups[y], question, &reply, &date_lines,
                              &in_step))
      continue;
    if (HasCode(reply, "480"))
      result->facts.access = ServerAccess::kLoginRequired;
    if (in_step && LoginDue(request, result->facts)) {
      // Logged in, the newsgroup is asked again.
      const bool logged_in = co_await LogIn(connection, request, &result->facts);
      in_step = logged_in;
      if (logged_in && result->facts.login == LoginAttempt::kAccepted) {
        question = DateQuestion(result->facts.capabilities);
        if (!co_await SelectGroup(connection, request.groups[y], question, &reply, &date_lines,
                                  &in_step))
          continue;
      }
    }
    const GroupEstimate estimate = ReadGroupReply(reply);
    if (estimate.counted)
      ++result->found;
    if (estimate.cell)
      result->row[kFirstGroupCell + y] = estimate.cell;
    GroupFacts& facts = result->facts.groups[y];
    facts.answered = estimate.cell.has_value();
    facts.count = estimate.count;
    facts.low = estimate.first;
    facts.high = estimate.last;
    if (in_step && facts.answered && facts.count > 0 && facts.low <= facts.high) {
      facts.oldest_date = DateOfCurrentArticle(date_lines, facts.low);
      if (!facts.oldest_date) {
        const std::optional<int64_t> date = co_await HeadDate(connection, facts.low, &in_step);
        facts.oldest_date = date;
      }
    }
  }
}

// Reads up to kListingLines lines of the listing and stores the speed text. False when a read
// failed.
asio::awaitable<bool> MeasureSpeed(AsyncLineConnection& connection, ProbeResult* result) {
  co_await connection.SendLine("list");
  const int64_t start = NowMs();
  int64_t characters = 0;
  std::string status;
  for (int index = 0; index < kListingLines; ++index) {
    LineRead read;
    size_t length = 0;
    bool ends = false;
    if (index == 0) {
      // The reply's status line, kept: it says whether a listing follows.
      read = co_await connection.ReadStatusLine(&status);
      length = status.size();
      ends = read == LineRead::kLine && EndsListing(status, index);
    } else {
      LineBuffer::Counted counted;
      read = co_await connection.CountLine(&counted);
      length = counted.length;
      ends = counted.dot;  // EndsListing of a later line: the end line "."
    }
    if (read == LineRead::kError)
      co_return false;
    if (read == LineRead::kEnd)
      break;
    characters += static_cast<int64_t>(length);
    if (ends)
      break;
  }
  const int64_t interval = NowMs() - start;
  result->speed = SpeedFigure(characters, interval);
  result->row[kSpeedCell] = SpeedText(*result->speed);
  co_return true;
}

asio::awaitable<ProbeResult> Converse(AsyncLineConnection& connection, const ProbeRequest& request,
                                      const std::function<bool()>& halted) {
  ProbeResult result;
  result.row = EmptyResultRow(request.groups.size());
  result.facts.groups.resize(request.groups.size());
  const int64_t connect_start = NowMs();
  if (!co_await connection.Connect(request.host, request.port, request.read_timeout_ms))
    co_return result;  // failed
  const int64_t connected = NowMs();
  result.facts.connect_ms = connected - connect_start;
  if (halted()) {
    result.outcome = ProbeOutcome::kHalted;
    co_return result;
  }
  connection.SetReadTimeout(request.read_timeout_ms);
  if (request.tls) {
    bool started = false;
    if (request.tls_context)
      started = co_await connection.StartTls(request.host, request.tls_context);
    else
      started = co_await connection.StartTls(request.host);
    if (!started)
      co_return result;  // failed
    result.row.tls = connection.tls_verdict();
  }

  std::string greeting;
  const LineRead read = co_await connection.ReadStatusLine(&greeting);
  if (read == LineRead::kError)
    co_return result;  // failed
  const std::optional<int32_t> code =
      read == LineRead::kLine ? GreetingCode(greeting) : std::nullopt;
  if (!code) {
    result.outcome = ProbeOutcome::kUnreadableGreeting;
    co_return result;
  }
  result.facts.greeting_ms = NowMs() - connected;
  if (*code == 502)
    result.facts.access = ServerAccess::kLoginRequired;
  if (*code != 200 && *code != 201) {
    result.outcome = ProbeOutcome::kRefused;
    result.greeting_text = greeting.substr(4);
    co_return result;
  }
  result.facts.access = ServerAccess::kOpen;
  result.facts.posting = *code == 200;
  result.row[kHostCell] = request.entry.empty() ? request.host : request.entry;
  result.row[kBannerCell] = greeting.substr(4);
  if (request.learn_facts) {
    // A reply out of step would be read as the next command's: no facts are asked after it.
    ProbeRequest in_step = request;
    bool learned = co_await LearnCapabilities(connection, &result.facts);
    if (learned && LoginDue(request, result.facts)) {
      learned = co_await LogIn(connection, request, &result.facts);
      if (learned && result.facts.login == LoginAttempt::kAccepted &&
          result.facts.capabilities.mode_reader && !result.facts.capabilities.reader)
        learned = co_await LearnCapabilities(connection, &result.facts);
    }
    in_step.learn_facts = learned;
    if (result.facts.capabilities.listed)
      result.facts.posting = result.facts.capabilities.post;
    co_await AskGroups(connection, in_step, &result);
  } else {
    co_await AskGroups(connection, request, &result);
  }
  result.row[kPostingCell] = *code == 200 ? "Yes" : "No";
  if (!co_await MeasureSpeed(connection, &result))
    co_return result;  // failed, with the cells so far
  result.outcome = ProbeOutcome::kAnswered;
  co_return result;
}

}  // namespace

asio::awaitable<ProbeResult> ProbeOn(AsyncLineConnection& connection, const ProbeRequest& request,
                                     std::function<bool()> halted) {
  ProbeResult result = co_await Converse(connection, request, halted);
  connection.Close();
  co_return result;
}

}  // namespace orvandel
