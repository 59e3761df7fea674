/*
 * Turns a resource script into a list of resources in two stages. The tokenizer first reads the
 * script and its includes completely, replacing #define names, into one flat token list; the
 * parser then walks that list with a position that only moves forward. RCDATA statements reach the
 * result as they are met, while string table entries gather in blocks placed after the last
 * statement, because several tables may fill one block. Both stages report errors by throwing
 * ScriptError, which the entry function turns into the result's error text.
 */
#include "host/tools/resource_script.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

namespace orvandel::tools {
namespace {

namespace fs = std::filesystem;

// The kind decides whether text or number holds the value. The place travels with the token,
// because the parser reports errors when the source text is no longer at hand.
struct Token {
  enum Kind { kNumber, kString, kName, kPunctuation } kind;
  std::string text;      // name, punctuation, or the string's bytes
  uint32_t number = 0;   // value of a number
  bool is_long = false;  // a number with the L suffix
  std::string where;     // file:line
};

// A failure at a place in the script.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn, it lets value-returning functions such as Resolve end in a call to it without a
// return statement.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw ScriptError(where + ": " + what);
}

// Keeps the #define table across files, so a name defined in an included header is known to the
// rest of the including script.
class Tokenizer {
 public:
  Tokenizer(std::vector<std::string> folders, ScriptResult* result)
      : folders_(std::move(folders)), result_(result) {}

  // Appends the tokens of a file to tokens, expanding #include and #define.
  void ReadFile(const fs::path& path, std::vector<Token>* tokens) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
      throw ScriptError("cannot read " + path.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Listed before scanning, so a file comes ahead of its own includes and is still listed when
    // its text turns out to be faulty.
    result_->read_files.push_back(path.string());
    Scan(path, text, tokens);
  }

  // A file named in the script: beside the script, then in the include folders.
  fs::path Resolve(const fs::path& beside, const std::string& name, const std::string& where) {
    std::vector<fs::path> candidates = {fs::path(name).is_absolute() ? fs::path(name)
                                                                     : beside.parent_path() / name};
    for (const std::string& folder : folders_)
      candidates.push_back(fs::path(folder) / name);
    // The first existing regular file wins, so a file beside the script hides one of the same name
    // in an include folder.
    for (const fs::path& candidate : candidates) {
      if (fs::is_regular_file(candidate))
        return fs::absolute(candidate);
    }
    Fail(where, "cannot find " + name);
  }

 private:
  // Goes through the text once, counting lines for error places. Included files append to the same
  // token list, so their tokens land exactly where the #include stood.
  void Scan(const fs::path& path, const std::string& text, std::vector<Token>* tokens) {
    size_t i = 0;
    int line = 1;
    // True until the line's first token; blanks and comments leave it set, so an indented # still
    // starts a directive.
    bool line_start = true;
    auto where = [&] { return path.string() + ":" + std::to_string(line); };
    while (i < text.size()) {
      const char c = text[i];
      if (c == '\n') {
        ++line;
        ++i;
        line_start = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
        // Stops at the line end without consuming it, so that the newline branch counts the line
        // and sets line_start again.
        while (i < text.size() && text[i] != '\n')
          ++i;
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        const size_t end = text.find("*/", i + 2);
        if (end == std::string::npos)
          Fail(where(), "unterminated comment");
        // The jump past the comment bypasses the newline branch, so its line ends are counted
        // here.
        for (size_t k = i; k < end; ++k)
          line += text[k] == '\n';
        i = end + 2;
        continue;
      }
      if (c == '#' && line_start) {
        size_t end = text.find('\n', i);
        if (end == std::string::npos)
          end = text.size();
        Directive(path, text.substr(i + 1, end - i - 1), where(), tokens);
        // Leaves the newline for the main loop, as the line comment branch does.
        i = end;
        continue;
      }
      line_start = false;
      Token token = ReadToken(text, &i, where());
      // Replacement happens while scanning, so a #define affects only the text after it. The
      // stored tokens are inserted as they are, without another look into the table.
      if (token.kind == Token::kName && defines_.count(token.text) != 0) {
        for (Token value : defines_[token.text]) {
          // Errors should point to where the name is used, not to its #define line.
          value.where = token.where;
          tokens->push_back(value);
        }
      } else {
        tokens->push_back(std::move(token));
      }
    }
  }

  // Tokenizes the whole line with ReadToken directly, so names in it are not replaced: a #define
  // can therefore name an already defined word and give it a new value.
  void Directive(const fs::path& path, const std::string& line, const std::string& where,
                 std::vector<Token>* tokens) {
    size_t i = 0;
    std::vector<Token> words;
    while (true) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        ++i;
      if (i >= line.size() || line.compare(i, 2, "//") == 0)
        break;
      words.push_back(ReadToken(line, &i, where));
    }
    if (words.empty() || words[0].kind != Token::kName)
      Fail(where, "unknown directive");
    const std::string& directive = words[0].text;
    if (directive == "pragma")
      return;
    if (directive == "include") {
      if (words.size() != 2 || words[1].kind != Token::kString)
        Fail(where, "#include \"file\"");
      ReadFile(Resolve(path, words[1].text, where), tokens);
      return;
    }
    if (directive == "define") {
      if (words.size() < 2 || words[1].kind != Token::kName)
        Fail(where, "#define NAME value");
      // Everything after the name is the value. With nothing after it the list is empty, and later
      // uses of the name vanish from the token stream.
      defines_[words[1].text] = std::vector<Token>(words.begin() + 2, words.end());
      return;
    }
    Fail(where, "unsupported directive #" + directive);
  }

  // Reads one token starting at *i and leaves *i just behind it. The caller must have skipped
  // blanks and made sure that *i is inside the text.
  static Token ReadToken(const std::string& text, size_t* i, const std::string& where) {
    Token token{Token::kPunctuation, "", 0, false, where};
    const char c = text[*i];
    if (c == '"') {
      token.kind = Token::kString;
      token.text = ReadString(text, i, where);
    } else if (c >= '0' && c <= '9') {
      token.kind = Token::kNumber;
      size_t end = *i;
      // Takes in all letters and digits, so 12ab is rejected as one bad number instead of being
      // split into 12 and ab.
      while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
        ++end;
      std::string digits = text.substr(*i, end - *i);
      *i = end;
      // The suffix has to go before conversion, which must consume every remaining character.
      // 0x1F4L becomes 0x1F4, so number is 500 and is_long is true.
      if (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l')) {
        token.is_long = true;
        digits.pop_back();
      }
      size_t used = 0;
      unsigned long value = 0;
      try {
        value = std::stoul(digits, &used, 0);
      } catch (const std::exception&) {
        // Conversion failures, overflow included, join the check below: digits still holds at
        // least one character, so a used count of 0 cannot match its size.
        used = 0;
      }
      if (used != digits.size() || value > UINT32_MAX)
        Fail(where, "not a number: " + digits);
      token.number = static_cast<uint32_t>(value);
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      token.kind = Token::kName;
      size_t end = *i;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
        ++end;
      }
      token.text = text.substr(*i, end - *i);
      *i = end;
    } else if (c == ',' || c == '{' || c == '}') {
      token.text = std::string(1, c);
      ++*i;
    } else {
      Fail(where, std::string("unexpected character '") + c + "'");
    }
    return token;
  }

  // Returns -1 for anything but a hexadecimal digit, which ReadString relies on to reject bad \x
  // escapes.
  static int HexValue(char c) {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }

  // Expects *i on the opening quote and moves it behind the closing one. Works on a local position
  // until the text is complete; a raw line end inside the quotes is an error.
  static std::string ReadString(const std::string& text, size_t* i, const std::string& where) {
    std::string bytes;
    size_t p = *i + 1;
    for (;;) {
      if (p >= text.size() || text[p] == '\n')
        Fail(where, "unterminated text");
      const char c = text[p++];
      if (c == '"') {
        // A doubled quote stands for one quote character; a single one ends the text.
        if (p < text.size() && text[p] == '"') {
          bytes.push_back('"');
          ++p;
          continue;
        }
        break;
      }
      if (c != '\\') {
        bytes.push_back(c);
        continue;
      }
      if (p >= text.size())
        Fail(where, "unterminated text");
      const char e = text[p++];
      switch (e) {
        case 'n':
          bytes.push_back('\n');
          break;
        case 'r':
          bytes.push_back('\r');
          break;
        case 't':
          bytes.push_back('\t');
          break;
        // Takes just the one digit, so \012 is a zero byte followed by the characters 1 and 2.
        case '0':
          bytes.push_back('\0');
          break;
        case '\\':
          bytes.push_back('\\');
          break;
        case '"':
          bytes.push_back('"');
          break;
        case 'x': {
          // Exactly two digits are used: \x41B gives the byte 0x41, then an ordinary B.
          if (p + 1 >= text.size() || HexValue(text[p]) < 0 || HexValue(text[p + 1]) < 0) {
            Fail(where, "\\x needs two hexadecimal digits");
          }
          bytes.push_back(static_cast<char>(HexValue(text[p]) * 16 + HexValue(text[p + 1])));
          p += 2;
          break;
        }
        default:
          Fail(where, std::string("unknown escape \\") + e);
      }
    }
    *i = p;
    return bytes;
  }

  std::vector<std::string> folders_;                   // include folders, in order
  ScriptResult* result_;                               // where read files are listed
  std::map<std::string, std::vector<Token>> defines_;  // #define names
};

// Statements over the token stream.
class Parser {
 public:
  Parser(std::vector<Token> tokens, Tokenizer* tokenizer, const fs::path& script)
      : tokens_(std::move(tokens)), tokenizer_(tokenizer), script_(script) {}

  // Reads all statements first and builds the string blocks afterwards. A LANGUAGE statement here
  // changes the default for the statements after it, not for earlier ones.
  void Parse(ScriptResult* result) {
    while (!AtEnd()) {
      const Token& token = Peek();
      if (IsName(token, "LANGUAGE")) {
        language_ = ReadLanguage();
      } else if (IsName(token, "STRINGTABLE")) {
        ReadStringTable();
      } else {
        ReadResource(result);
      }
    }
    // The map is ordered by block number, then language, which fixes the order of the blocks
    // whatever their order in the script.
    for (auto& [key, block] : string_blocks_) {
      CompiledResource resource;
      resource.type = 6;
      resource.id = key.first;
      resource.language = key.second;
      // All 16 slots are written, since a reader finds a string by counting texts from the block's
      // start. An unused slot is a zero count of two bytes, so a block holding only "Hi" takes 32
      // + 4 = 36 bytes.
      for (const std::string& text : block) {
        AppendUnit(static_cast<uint16_t>(text.size()), &resource.bytes);
        // One byte can become one UTF-16 unit because ReadStringTable has admitted only ASCII.
        for (char c : text)
          AppendUnit(static_cast<unsigned char>(c), &resource.bytes);
      }
      // The running count puts each block behind those already placed and ahead of the RCDATA
      // resources.
      result->resources.insert(result->resources.begin() + string_block_count_++, resource);
    }
  }

 private:
  static bool IsName(const Token& token, const char* name) {
    return token.kind == Token::kName && token.text == name;
  }
  bool AtEnd() const { return position_ >= tokens_.size(); }
  const Token& Peek() const { return tokens_[position_]; }
  // At the end of the tokens there is no current one, so the last token's place is used, or the
  // script's path when there are no tokens.
  std::string Where() const {
    return AtEnd() ? (tokens_.empty() ? script_.string() : tokens_.back().where) : Peek().where;
  }
  // The token list does not change during parsing, so the returned reference stays valid after the
  // position moves on.
  const Token& Next() {
    if (AtEnd())
      Fail(Where(), "unexpected end of script");
    return tokens_[position_++];
  }

  // Accepts a number or one of the known language names. Names from #define have already been
  // replaced by the tokenizer, so any other name here is an error.
  uint32_t ReadNumber() {
    const Token& token = Next();
    if (token.kind == Token::kName) {
      static const std::map<std::string, uint32_t> known = {{"LANG_NEUTRAL", 0},
                                                            {"SUBLANG_NEUTRAL", 0},
                                                            {"LANG_ENGLISH", 9},
                                                            {"SUBLANG_ENGLISH_US", 1}};
      const auto found = known.find(token.text);
      if (found != known.end())
        return found->second;
    }
    if (token.kind != Token::kNumber)
      Fail(token.where, "a number was expected");
    return token.number;
  }

  // Commas are optional wherever this is called; a missing one is not reported.
  void SkipComma() {
    if (!AtEnd() && Peek().kind == Token::kPunctuation && Peek().text == ",")
      ++position_;
  }

  uint32_t ReadLanguage() {
    Next();  // LANGUAGE
    const uint32_t primary = ReadNumber();
    SkipComma();
    const uint32_t sub = ReadNumber();
    // The sublanguage sits above the ten bits of the primary language: English (9) with US (1)
    // gives 1024 + 9 = 1033.
    return (sub << 10) | primary;
  }

  // Starts from the script's current language and leaves it unchanged, so the option applies to
  // one statement. If LANGUAGE is repeated, the last one counts.
  uint32_t ReadOptions() {
    uint32_t language = language_;
    while (!AtEnd() && IsName(Peek(), "LANGUAGE"))
      language = ReadLanguage();
    return language;
  }

  bool AtBegin() const {
    return !AtEnd() &&
           (IsName(Peek(), "BEGIN") || (Peek().kind == Token::kPunctuation && Peek().text == "{"));
  }
  // False at the end of the tokens, so a loop waiting for END goes on to Next, which reports the
  // missing END.
  bool AtBlockEnd() const {
    return !AtEnd() &&
           (IsName(Peek(), "END") || (Peek().kind == Token::kPunctuation && Peek().text == "}"));
  }
  void ExpectBegin() {
    if (!AtBegin())
      Fail(Where(), "BEGIN was expected");
    ++position_;
  }

  void ReadStringTable() {
    Next();  // STRINGTABLE
    const uint32_t language = ReadOptions();
    ExpectBegin();
    while (!AtBlockEnd()) {
      const std::string where = Where();
      const uint32_t id = ReadNumber();
      if (id > 0xFFFF)
        Fail(where, "a string identifier is 16 bits");
      SkipComma();
      std::string text;
      // Adjacent texts are joined into one. With no text at all the identifier is still defined,
      // with an empty string.
      while (!AtEnd() && Peek().kind == Token::kString)
        text += Next().text;
      for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
          Fail(where, "string table texts are ASCII");
      }
      // Identifier 260 goes to block 260 / 16 + 1 = 17, slot 260 % 16 = 4. Tables with the same
      // language share the block.
      auto& block = string_blocks_[{id / 16 + 1, language}];
      if (block.empty())
        block.resize(16);
      // The slot alone cannot reveal an earlier definition with an empty text; the set of seen
      // identifiers does.
      if (!block[id % 16].empty() || !defined_strings_.insert({id, language}).second) {
        Fail(where, "string " + std::to_string(id) + " is defined twice");
      }
      block[id % 16] = text;
    }
    Next();  // END
  }

  // Handles both RCDATA forms: inline items are collected into bytes, while a file is only located
  // and named, its content not being read here.
  void ReadResource(ScriptResult* result) {
    const std::string where = Where();
    CompiledResource resource;
    resource.id = ReadNumber();
    if (resource.id > 0xFFFF)
      Fail(where, "a resource identifier is 16 bits");
    const Token& type = Next();
    if (!IsName(type, "RCDATA"))
      Fail(type.where, "only STRINGTABLE and RCDATA are supported");
    resource.type = 10;
    resource.language = ReadOptions();
    if (AtBegin()) {
      ++position_;
      while (!AtBlockEnd()) {
        const Token& item = Next();
        if (item.kind == Token::kString) {
          resource.bytes += item.text;
        } else if (item.kind == Token::kNumber) {
          // The low word comes first and L adds the high one: 0x12345678L is stored as 78 56 34
          // 12.
          AppendUnit(static_cast<uint16_t>(item.number), &resource.bytes);
          if (item.is_long)
            AppendUnit(static_cast<uint16_t>(item.number >> 16), &resource.bytes);
        } else {
          Fail(item.where, "a text or a number was expected");
        }
        SkipComma();
      }
      Next();  // END
    } else {
      const Token& file = Next();
      if (file.kind != Token::kString)
        Fail(file.where, "a file name or BEGIN was expected");
      // Searched from the main script's folder, even if the statement came from an included file.
      resource.file = tokenizer_->Resolve(script_, file.text, file.where).string();
      result->read_files.push_back(resource.file);
    }
    // The same identifier may appear again in another language; only a match of type, identifier
    // and language is a duplicate. String blocks are not in the list yet.
    for (const CompiledResource& other : result->resources) {
      if (other.type == resource.type && other.id == resource.id &&
          other.language == resource.language) {
        Fail(where, "resource " + std::to_string(resource.id) + " is defined twice");
      }
    }
    result->resources.push_back(std::move(resource));
  }

  // Appends the low byte first, as compiled resources expect on any building machine.
  static void AppendUnit(uint16_t unit, std::string* out) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
  }

  std::vector<Token> tokens_;  // the whole script, includes expanded
  size_t position_ = 0;        // next token
  Tokenizer* tokenizer_;       // resolves file names
  fs::path script_;            // the script's own path
  uint32_t language_ = 0;      // of resources without their own LANGUAGE
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::string>> string_blocks_;
  std::set<std::pair<uint32_t, uint32_t>> defined_strings_;  // (id, language) seen
  size_t string_block_count_ = 0;                            // string blocks placed so far
};

}  // namespace

// The tokenizer writes to result and the parser points to the tokenizer, so all three live in this
// call, declared in that order.
ScriptResult CompileResourceScript(const std::string& path,
                                   const std::vector<std::string>& include_folders) {
  ScriptResult result;
  try {
    Tokenizer tokenizer(include_folders, &result);
    std::vector<Token> tokens;
    tokenizer.ReadFile(path, &tokens);
    Parser parser(std::move(tokens), &tokenizer, path);
    parser.Parse(&result);
  } catch (const ScriptError& error) {
    // A failed script yields no resources, not even those parsed before the error; read_files
    // keeps what was listed until then.
    result.resources.clear();
    result.error = error.what();
  }
  return result;
}

}  // namespace orvandel::tools
