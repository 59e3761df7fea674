// The few pieces of SQLite's C interface the history uses, each owning what it makes: a
// statement run once, a prepared statement finalized with its owner, and a transaction rolled
// back unless committed.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/history/history_store.h"

namespace orvandel::history_sql {

inline std::string ErrorOf(sqlite3* db, const std::string& what) {
  return what + ": " + sqlite3_errmsg(db);
}

// Runs `sql` (one or more statements); false, with SQLite's words in `error`, when one fails.
inline bool Run(sqlite3* db, const char* sql, HistoryError& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
    return true;
  error.message = message != nullptr ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

// A prepared statement, finalized with its owner.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return s_; }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void Bind(int i, const std::optional<std::string>& v) {
    v ? Bind(i, *v) : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  void Bind(int i, const std::optional<int64_t>& v) {
    v ? Bind(i, *v) : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  void Bind(int i, const std::optional<bool>& v) {
    v ? Bind(i, int64_t{*v}) : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  void Bind(int i, const std::optional<double>& v) {
    v ? static_cast<void>(sqlite3_bind_double(s_, i, *v))
      : static_cast<void>(sqlite3_bind_null(s_, i));
  }
  // Steps once and resets for the next binding; true when done.
  bool StepOnce() {
    const int rc = sqlite3_step(s_);
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }
  std::optional<std::string> Text(int i) const {
    if (sqlite3_column_type(s_, i) == SQLITE_NULL)
      return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s_, i)),
                       static_cast<size_t>(sqlite3_column_bytes(s_, i)));
  }
  std::optional<int64_t> Int(int i) const {
    if (sqlite3_column_type(s_, i) == SQLITE_NULL)
      return std::nullopt;
    return sqlite3_column_int64(s_, i);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// A transaction rolled back unless committed.
class Transaction {
 public:
  Transaction(sqlite3* db, HistoryError& error) : db_(db) {
    begun_ = Run(db, "BEGIN IMMEDIATE", error);
  }
  ~Transaction() {
    if (begun_) {
      HistoryError ignored;
      Run(db_, "ROLLBACK", ignored);
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  bool begun() const { return begun_; }
  bool Commit(HistoryError& error) {
    if (!Run(db_, "COMMIT", error))
      return false;
    begun_ = false;
    return true;
  }

 private:
  sqlite3* db_;         // the connection it runs on
  bool begun_ = false;  // BEGIN succeeded and neither COMMIT nor ROLLBACK ran yet
};

}  // namespace orvandel::history_sql
