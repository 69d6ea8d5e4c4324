/*
 * Runs the workload through SQLite's C interface and fills a RunResult with rates, file size and
 * checksums. Connection and Statement own the two kinds of SQLite handle and turn error codes into
 * exceptions. runSqlite fills the file on one connection, closes it to take the size, then uses a
 * second connection for lookups by id and scans by parent. readRecord rebuilds each row as the
 * 276-byte image it was stored from, so the checksums cover the same bytes as the workload's
 * records. A Statement must end before its Connection, which the order of declaration and the
 * blocks ensure.
 */
#include "SqliteStore.h"

#include "PhaseClock.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace StorageBench {

namespace {

// One open SQLite connection.
class Connection {
public:
    explicit Connection(const std::string& path)
    {
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK) {
            // SQLite usually leaves a handle even when opening fails, and the message belongs to
            // it, so the text is copied before the close. The close has to happen here, because a
            // constructor that throws runs no destructor.
            const std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw std::runtime_error("sqlite: " + message);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // sqlite3_close refuses while prepared statements remain, so every Statement on this
    // connection has to be finalized first.
    ~Connection() { sqlite3_close(m_db); }

    void exec(const char* sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates the error text; it is copied and freed before the throw.
            const std::string message = error != nullptr ? error : "error";
            sqlite3_free(error);
            throw std::runtime_error("sqlite: " + message + " in " + sql);
        }
    }

    // Never returns normally; callers rely on that and have no error path after it.
    void fail() const { throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(m_db)); }

    sqlite3* handle() const noexcept { return m_db; }

private:
    sqlite3* m_db = nullptr; // the connection
};

// One prepared statement.
class Statement {
public:
    Statement(Connection& connection, const char* sql) : m_connection(connection)
    {
        // A failed prepare leaves the statement null, so nothing is left to finalize when this
        // constructor throws.
        if (sqlite3_prepare_v2(connection.handle(), sql, -1, &m_statement, nullptr) != SQLITE_OK)
            connection.fail();
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(m_statement); }

    sqlite3_stmt* get() const noexcept { return m_statement; }
    void check(int code) const
    {
        if (code != SQLITE_OK)
            m_connection.fail();
    }
    // Steps once: true at a row, false when done.
    bool step() const
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code != SQLITE_DONE)
            m_connection.fail();
        return false;
    }
    // Needed before new values can be bound to a statement that was stepped; the old bindings stay
    // until replaced. The returned code would only repeat an error that step has already thrown.
    void reset() const { sqlite3_reset(m_statement); }

private:
    Connection& m_connection;    // for messages
    sqlite3_stmt* m_statement = nullptr; // the compiled statement
};

// The record image of the row a statement stands at, columns id, parent,
// payload from first on; false for a payload of another length.
bool readRecord(const Statement& statement, int first, std::int32_t id, RecordImage& image)
{
    // With first 0 the row holds id, parent and payload in columns 0, 1 and 2, and the id passed
    // in is replaced. With first 1 the query left the id out: parent is column 0, payload column
    // 1, and the caller's id goes into the image.
    if (first == 0)
        id = sqlite3_column_int(statement.get(), 0);
    const std::int32_t parent = sqlite3_column_int(statement.get(), first == 0 ? 1 : 0);
    const int payloadColumn = first == 0 ? 2 : 1;
    const void* payload = sqlite3_column_blob(statement.get(), payloadColumn);
    // The length is asked after the blob, the order SQLite advises, and checked before the copy,
    // which always takes 268 bytes. The blob's memory is SQLite's and lasts only until the next
    // step or reset.
    if (sqlite3_column_bytes(statement.get(), payloadColumn) != static_cast<int>(payloadBytes) || payload == nullptr)
        return false;
    std::memcpy(image.data(), &id, 4);
    std::memcpy(image.data() + 4, &parent, 4);
    std::memcpy(image.data() + 8, payload, payloadBytes);
    return true;
}

} // namespace

RunResult runSqlite(const Workload& workload, const std::string& directory)
{
    const std::string path = directory + "/bench.sqlite";
    RunResult result;
    {
        Connection connection(path);
        // The page size takes effect only while the database is still empty, so it comes before
        // the tables.
        connection.exec("PRAGMA page_size=4096");
        connection.exec("PRAGMA journal_mode=OFF");
        connection.exec("PRAGMA synchronous=OFF");
        connection.exec("CREATE TABLE t(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, payload BLOB NOT NULL)");
        // Made before the rows, so every insert also updates this index and the insert rate
        // includes that cost.
        connection.exec("CREATE INDEX t_parent ON t(parent)");
        Statement insert(connection, "INSERT INTO t(id, parent, payload) VALUES(?, ?, ?)");
        const PhaseClock clock;
        // One transaction holds all the inserts; without it each would commit on its own.
        connection.exec("BEGIN");
        for (std::uint32_t id = 0; id < workload.records(); ++id) {
            const RecordImage record = workload.recordOf(id);
            std::int32_t parent = 0;
            std::memcpy(&parent, record.data() + 4, 4);
            insert.check(sqlite3_bind_int(insert.get(), 1, static_cast<int>(id)));
            insert.check(sqlite3_bind_int(insert.get(), 2, parent));
            // SQLITE_STATIC makes SQLite read the payload in place without a copy, so record has
            // to outlive the step below.
            insert.check(sqlite3_bind_blob(insert.get(), 3, record.data() + 8, static_cast<int>(payloadBytes),
                                           SQLITE_STATIC));
            insert.step();
            insert.reset();
        }
        connection.exec("COMMIT");
        // Read after COMMIT but before the connection closes, so closing is not timed.
        result.insertRate = clock.rate(workload.records());
    }
    // The block has closed the connection by now.
    result.fileBytes = std::filesystem::file_size(path);

    Connection connection(path);
    {
        Statement find(connection, "SELECT parent, payload FROM t WHERE id = ?");
        Checksum lookups;
        RecordImage image{};
        const std::vector<std::uint32_t> ids = Workload::shuffled(workload.records());
        const PhaseClock clock;
        // One read transaction for the phase: without it every statement
        // takes and drops the file lock and reads the header again.
        connection.exec("BEGIN");
        for (const std::uint32_t id : ids) {
            find.check(sqlite3_bind_int(find.get(), 1, static_cast<int>(id)));
            // find yields at most one row, since id is the primary key. A payload of another
            // length ends the run with the same message as a missing row.
            if (!find.step() || !readRecord(find, 1, static_cast<std::int32_t>(id), image))
                throw std::runtime_error("sqlite: an id was not found");
            lookups.add(image.data(), recordBytes);
            find.reset();
        }
        connection.exec("COMMIT");
        result.lookupRate = clock.rate(workload.records());
        result.lookups = lookups.count();
        result.lookupSum = lookups.sum();
    }
    {
        Statement range(connection, "SELECT id, parent, payload FROM t WHERE parent = ?");
        Checksum scanned;
        RecordImage image{};
        const std::vector<std::uint32_t> parents = Workload::shuffled(workload.parents());
        const PhaseClock clock;
        connection.exec("BEGIN");
        for (const std::uint32_t parent : parents) {
            range.check(sqlite3_bind_int(range.get(), 1, static_cast<int>(parent)));
            // A parent without records is done at the first step and adds nothing.
            while (range.step()) {
                if (!readRecord(range, 0, 0, image))
                    throw std::runtime_error("sqlite: a payload of another length");
                scanned.add(image.data(), recordBytes);
            }
            range.reset();
        }
        connection.exec("COMMIT");
        // Items are the rows read, not the parents asked for.
        result.scanRate = clock.rate(static_cast<double>(scanned.count()));
        result.scanned = scanned.count();
        result.scanSum = scanned.sum();
    }
    return result;
}

} // namespace StorageBench
