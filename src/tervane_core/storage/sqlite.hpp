// A thin RAII wrapper over SQLite that returns errors as values.
//
// Values reach SQL only through bound parameters; statement texts are constants of the code.
// Every connection waits up to `busy_timeout` for another connection's lock (several services
// open their own connections to the same file), and has no per-connection mutex: one
// connection is used by one thread at a time, under its owner's lock.
//
//   auto db = Database::open(path);                   // std::expected<Database, SqliteError>
//   auto st = db->prepare("SELECT name FROM collections WHERE position > ?1");
//   st->bind(1, std::int64_t{3});
//   while (auto row = st->step(); row && *row) use(st->column_text(0));
//
//   auto tx = db->begin();                             // rolls back unless committed
//   ... tx->commit();
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tervane_core::storage {

class SqliteError {
 public:
  SqliteError(int code, std::string text) : code_(code), text_(std::move(text)) {}

  // SQLite's extended result code.
  int code() const noexcept { return code_; }
  int primary_code() const noexcept { return code_ & 0xFF; }
  const std::string& message() const noexcept { return text_; }

  // True when SQLite says the file is not a database or is damaged; only then may a caller
  // give up on the file's contents. Busy, I/O, full-disk and read-only failures are not.
  bool is_damaged() const noexcept;
  bool is_busy() const noexcept;
  bool is_constraint() const noexcept;

 private:
  int code_;
  std::string text_;
};

template <class T>
using SqlResult = std::expected<T, SqliteError>;

struct Null {};

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1.
  [[nodiscard]] SqlResult<void> bind(int index, std::int64_t value);
  [[nodiscard]] SqlResult<void> bind(int index, int value) { return bind(index, std::int64_t{value}); }
  [[nodiscard]] SqlResult<void> bind(int index, std::uint32_t value) { return bind(index, std::int64_t{value}); }
  [[nodiscard]] SqlResult<void> bind(int index, double value);
  [[nodiscard]] SqlResult<void> bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
  [[nodiscard]] SqlResult<void> bind(int index, std::string_view text);
  [[nodiscard]] SqlResult<void> bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  [[nodiscard]] SqlResult<void> bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  [[nodiscard]] SqlResult<void> bind(int index, std::span<const std::byte> blob);
  [[nodiscard]] SqlResult<void> bind(int index, Null);
  template <class T>
  [[nodiscard]] SqlResult<void> bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, Null{});
    return bind(index, *value);
  }

  // Binds every argument in order, from parameter 1.
  template <class... Args>
  [[nodiscard]] SqlResult<void> bind_all(const Args&... args) {
    int index = 0;
    SqlResult<void> result;
    ((result = result ? bind(++index, args) : result), ...);
    return result;
  }

  // One step: true when a row is ready, false when the statement is done.
  [[nodiscard]] SqlResult<bool> step();
  // Steps until done; for statements that return no rows.
  [[nodiscard]] SqlResult<void> run();
  // Back to the first step, keeping the bindings.
  void reset() noexcept;

  int column_count() const noexcept;
  bool column_is_null(int column) const noexcept;
  std::int64_t column_int64(int column) const noexcept;
  double column_double(int column) const noexcept;
  std::string column_text(int column) const;
  std::optional<std::string> column_optional_text(int column) const;
  std::optional<std::int64_t> column_optional_int64(int column) const noexcept;
  std::string column_blob(int column) const;

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* statement) noexcept : db_(db), statement_(statement) {}
  SqliteError error(int rc) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

class Transaction;

class Database {
 public:
  struct Options {
    bool create = true;
    bool read_only = false;
    std::chrono::milliseconds busy_timeout{5000};
  };

  [[nodiscard]] static SqlResult<Database> open(const std::filesystem::path& file, Options options);
  [[nodiscard]] static SqlResult<Database> open(const std::filesystem::path& file) { return open(file, Options{}); }

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Runs a script of one or more statements without parameters.
  [[nodiscard]] SqlResult<void> execute(std::string_view script);
  [[nodiscard]] SqlResult<Statement> prepare(std::string_view sql);

  // Prepares, binds and runs a statement that returns no rows.
  template <class... Args>
  [[nodiscard]] SqlResult<void> run(std::string_view sql, const Args&... args) {
    auto statement = prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = statement->bind_all(args...); !bound) return bound;
    return statement->run();
  }

  // "BEGIN IMMEDIATE": the write lock is taken at once, so a busy database fails here and
  // not half-way through the work.
  [[nodiscard]] SqlResult<Transaction> begin();

  [[nodiscard]] SqlResult<std::uint32_t> user_version();
  [[nodiscard]] SqlResult<void> set_user_version(std::uint32_t version);
  [[nodiscard]] SqlResult<bool> has_column(std::string_view table, std::string_view column);

  std::int64_t last_insert_rowid() const noexcept;
  std::int64_t changes() const noexcept;
  bool in_transaction() const noexcept;

  const std::filesystem::path& file() const noexcept { return file_; }

 private:
  Database(sqlite3* db, std::filesystem::path file) noexcept : db_(db), file_(std::move(file)) {}
  SqliteError last_error(int rc) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
};

// Rolls back on destruction unless committed. It points at its Database, which must stay in
// place (not be moved or destroyed) until the transaction ends.
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  [[nodiscard]] SqlResult<void> commit();

 private:
  friend class Database;
  explicit Transaction(Database& db) noexcept : db_(&db) {}
  Database* db_;
};

}  // namespace tervane_core::storage
