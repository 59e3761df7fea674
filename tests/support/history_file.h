// The scan history's file as tests use it: the store opened or the test failed, a scan of one
// failed server to record, and what SQL reads back on a connection of the test's own (another
// program's view of the file, beside the store's).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/history/history_store.h"
#include "app/history/server_key.h"

namespace orvandel::test_support {

// The history at `path`, made if new; null, and the test failed with the store's message,
// where it cannot be opened.
inline std::unique_ptr<HistoryStore> OpenHistoryOrFail(const std::string& path) {
  HistoryError error;
  std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, error);
  EXPECT_NE(store, nullptr) << error.message;
  return store;
}

// Bans each of `entries` (under its history key, since 1) in the history at `path`, made if
// new; the test fails, and the bans stop, where one cannot be set.
inline void BanInHistory(const std::string& path, const std::vector<std::string>& entries) {
  std::unique_ptr<HistoryStore> store = OpenHistoryOrFail(path);
  ASSERT_NE(store, nullptr);
  HistoryError error;
  for (const std::string& entry : entries)
    ASSERT_TRUE(store->Ban(HistoryKeyOf(entry), entry, 1, error)) << entry << ": " << error.message;
}

// A scan from `source` started at `started` of one server, `key` (its entry alike), that failed.
inline ScanRecord OneFailedServerScan(const std::string& key, int64_t started = 1,
                                      const std::string& source = "cli") {
  ServerRecord server;
  server.entry = server.key = key;
  server.outcome = "failed";
  return ScanRecord{started, 1, 1, source, {server}};
}

// The first row of `sql` over the history at `path`, read-only, its columns as texts ("NULL"
// for none); empty where there is no row or the file or the SQL is wrong.
inline std::vector<std::string> SqlFirstRow(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  std::vector<std::string> row;
  if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return row;
}

// The first column of the first row of `sql` over the history at `path`, read-only; -1 where
// there is no row or the file or the SQL is wrong.
inline int64_t SqlNumber(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  const int64_t value = statement != nullptr && sqlite3_step(statement) == SQLITE_ROW
                            ? sqlite3_column_int64(statement, 0)
                            : -1;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return value;
}

// A read-write connection of the test's own to the history at `path`, as another program
// holds one: a transaction it begins is held until it runs COMMIT or is closed.
class SqlConnection {
 public:
  explicit SqlConnection(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK) << path;
  }
  ~SqlConnection() { Close(); }
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Runs `sql` (statements separated by ';'); false, and the test failed, where SQLite refused.
  bool Run(const char* sql) {
    const int result = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    EXPECT_EQ(result, SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
    return result == SQLITE_OK;
  }

  // Lets the file go (a transaction still open is rolled back); later calls of Run fail.
  void Close() {
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;  // the connection; null once closed
};

}  // namespace orvandel::test_support
