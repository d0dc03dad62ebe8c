/*
 * Wraps SQLite's C calls in move-only owners of their handles and turns failing result codes into
 * SqliteError values. Database::open sets up a connection, prepare makes a Statement on it, and
 * bind, step and the column readers carry values in and out. begin hands out a Transaction that
 * runs its COMMIT or ROLLBACK through the same Database. A statement keeps the raw connection
 * handle for its error texts, whereas a transaction points at the Database object itself and so
 * depends on that object staying where it is.
 */
#include "tervane_core/storage/sqlite.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

namespace tervane_core::storage {

// Both codes are compared by their low byte, so extended ones count too: SQLITE_CORRUPT_VTAB is
// 267, and 267 & 0xFF is 11, SQLITE_CORRUPT.
bool SqliteError::is_damaged() const noexcept {
  return primary_code() == SQLITE_NOTADB || primary_code() == SQLITE_CORRUPT;
}
bool SqliteError::is_busy() const noexcept { return primary_code() == SQLITE_BUSY || primary_code() == SQLITE_LOCKED; }
bool SqliteError::is_constraint() const noexcept { return primary_code() == SQLITE_CONSTRAINT; }

// ---- Statement ------------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept : db_(other.db_), statement_(other.statement_) {
  other.statement_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    db_ = other.db_;
    statement_ = other.statement_;
    other.statement_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

SqliteError Statement::error(int rc) const {
  // Extended result codes are on, so `rc` is already the precise code.
  return SqliteError(rc, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

SqlResult<void> Statement::bind(int index, std::int64_t value) {
  if (const int rc = sqlite3_bind_int64(statement_, index, value); rc != SQLITE_OK) {
    return std::unexpected(error(rc));
  }
  return {};
}

SqlResult<void> Statement::bind(int index, double value) {
  if (const int rc = sqlite3_bind_double(statement_, index, value); rc != SQLITE_OK) {
    return std::unexpected(error(rc));
  }
  return {};
}

SqlResult<void> Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text before the call returns, so the caller's buffer
  // may go away before step. A view whose data pointer is null binds NULL, not empty text.
  const int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

SqlResult<void> Statement::bind(int index, std::span<const std::byte> blob) {
  const int rc = sqlite3_bind_blob64(statement_, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return std::unexpected(error(rc));
  return {};
}

SqlResult<void> Statement::bind(int index, Null) {
  if (const int rc = sqlite3_bind_null(statement_, index); rc != SQLITE_OK) {
    return std::unexpected(error(rc));
  }
  return {};
}

SqlResult<bool> Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is taken before the reset, as a later call on the connection can replace it. The
  // reset makes the statement ready to be bound again after a failure; after a plain end of rows
  // the caller has to call reset first.
  SqliteError failure = error(rc);
  sqlite3_reset(statement_);
  return std::unexpected(std::move(failure));
}

SqlResult<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return {};
  }
}

void Statement::reset() noexcept { sqlite3_reset(statement_); }

int Statement::column_count() const noexcept { return sqlite3_column_count(statement_); }

bool Statement::column_is_null(int column) const noexcept {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::column_int64(int column) const noexcept { return sqlite3_column_int64(statement_, column); }

double Statement::column_double(int column) const noexcept { return sqlite3_column_double(statement_, column); }

std::string Statement::column_text(int column) const {
  const auto* text = sqlite3_column_text(statement_, column);
  // The size is asked after the text, because fetching the text may convert the value to UTF-8 and
  // change its length. Using the size keeps zero bytes inside the text.
  const int size = sqlite3_column_bytes(statement_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::optional<std::string> Statement::column_optional_text(int column) const {
  if (column_is_null(column)) return std::nullopt;
  return column_text(column);
}

std::optional<std::int64_t> Statement::column_optional_int64(int column) const noexcept {
  if (column_is_null(column)) return std::nullopt;
  return column_int64(column);
}

std::string Statement::column_blob(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  if (data == nullptr) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// ---- Database -------------------------------------------------------------------------------

SqlResult<Database> Database::open(const std::filesystem::path& file, Options options) {
  // URI names are allowed, so a relative name such as "file:x" must not be taken for one.
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;

  int flags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  flags |= options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (options.create && !options.read_only) flags |= SQLITE_OPEN_CREATE;

  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(absolute.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still gives a handle. It holds the detailed error, which has to be
    // copied out before the handle is closed.
    SqliteError failure(db != nullptr ? sqlite3_extended_errcode(db) : rc,
                        db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return std::unexpected(std::move(failure));
  }
  // Statement::error relies on this: it takes the code returned by a call as the extended one.
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
  return Database(db, std::move(absolute));
}

Database::Database(Database&& other) noexcept : db_(other.db_), file_(std::move(other.file_)) { other.db_ = nullptr; }

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = other.db_;
    file_ = std::move(other.file_);
    other.db_ = nullptr;
  }
  return *this;
}

// With close_v2, a connection that still has statements stays alive until the last is finalized,
// so a Statement may outlive its Database.
Database::~Database() { sqlite3_close_v2(db_); }

SqliteError Database::last_error(int rc) const {
  if (db_ == nullptr) return SqliteError(rc, sqlite3_errstr(rc));
  return SqliteError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
}

SqlResult<void> Database::execute(std::string_view script) {
  const std::string text(script);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    SqliteError failure(sqlite3_extended_errcode(db_), message != nullptr ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return std::unexpected(std::move(failure));
  }
  return {};
}

SqlResult<Statement> Database::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  // The length is passed, so the view needs no terminator. The tail pointer is null, so text after
  // the first statement is ignored; scripts belong in execute.
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    return std::unexpected(last_error(rc));
  }
  return Statement(db_, statement);
}

SqlResult<Transaction> Database::begin() {
  if (auto started = execute("BEGIN IMMEDIATE"); !started) {
    return std::unexpected(started.error());
  }
  return Transaction(*this);
}

SqlResult<std::uint32_t> Database::user_version() {
  auto statement = prepare("PRAGMA user_version");
  if (!statement) return std::unexpected(statement.error());
  auto row = statement->step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return 0u;
  return static_cast<std::uint32_t>(statement->column_int64(0));
}

SqlResult<void> Database::set_user_version(std::uint32_t version) {
  // A pragma takes no parameters; the number is ours, never outside text.
  return execute(fmt::format("PRAGMA user_version = {}", version));
}

SqlResult<bool> Database::has_column(std::string_view table, std::string_view column) {
  auto statement = prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind_all(table, column); !bound) {
    return std::unexpected(bound.error());
  }
  return statement->step();
}

std::int64_t Database::last_insert_rowid() const noexcept { return sqlite3_last_insert_rowid(db_); }

std::int64_t Database::changes() const noexcept { return sqlite3_changes64(db_); }

bool Database::in_transaction() const noexcept { return sqlite3_get_autocommit(db_) == 0; }

// ---- Transaction ----------------------------------------------------------------------------

SqlResult<void> Transaction::commit() {
  Database* db = db_;
  // Cleared before the COMMIT, so the destructor has nothing left to do whatever the outcome, and
  // a second commit succeeds without running anything.
  db_ = nullptr;
  if (db == nullptr) return {};
  auto committed = db->execute("COMMIT");
  // A failed COMMIT, for example on a busy database, can leave the transaction open. It is rolled
  // back here, and the caller still gets the error of the COMMIT.
  if (!committed && db->in_transaction()) (void)db->execute("ROLLBACK");
  return committed;
}

Transaction::~Transaction() {
  // SQLite ends a transaction itself on some errors; a ROLLBACK would then fail, so the state is
  // checked first.
  if (db_ != nullptr && db_->in_transaction()) (void)db_->execute("ROLLBACK");
}

}  // namespace tervane_core::storage
