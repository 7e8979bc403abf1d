#pragma once

#include <QString>
#include <memory>

struct sqlite3;

// How long the program's statements wait for another copy of the program that holds the database.
inline constexpr int DefaultBusyTimeoutMs = 5000;

// The one connection to the encrypted database file. Errors throw DatabaseError with the engine's text.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file read-write with its password; a missing file, a wrong password,
    // a file that is not a database, an empty or damaged one (without the program's tables) and a file
    // or folder the program may not write throw, each with a text that says what to do. A statement
    // waits a few seconds for another copy of the program that holds the database, then throws with
    // a text that says so.
    void open(const QString& path, const QString& password);
    // How long a statement waits for another copy of the program to finish its write before it throws;
    // DefaultBusyTimeoutMs unless set. Holds for the open database and for later opens.
    void setBusyTimeout(int ms);
    // Creates a new database file encrypted with password; throws when the file exists already.
    void create(const QString& path, const QString& password);
    void close();

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db.get(); }

    // Transactions, for imports that run many statements: see Transaction and CsvImport. An immediate
    // one takes the write lock at once (waiting as a statement does), for a read that decides a write
    // another copy of the program may be about to make too.
    enum class Begin { Deferred, Immediate };
    void begin(Begin kind = Begin::Deferred);
    void commit();
    void rollback();
    bool inTransaction() const;

    // Runs SQL text that returns no rows, several statements allowed (the schema, pragmas).
    void executeScript(const QString& sql);

    // Throws DatabaseError with the engine's message for the last failure on this connection.
    [[noreturn]] void fail() const;

private:
    struct Closer
    {
        void operator()(sqlite3* db) const;
    };
    void openFile(const QString& path, const QString& password, int flags);

    std::unique_ptr<sqlite3, Closer> m_db;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
};

// An error of the engine with its text and result code; for a database another copy holds, a full
// disk or a disk error, with what the user can do about it (the engine's words stay in the text).
class DatabaseError;
DatabaseError EngineError(const QString& text, int rc);

// What keeps the program from using a database file that the user may or may not read and write: a
// text that says so and what to do, or empty when nothing does.
QString DatabaseFileProblem(const QString& path, bool readable, bool writable);

// A transaction that lasts as long as the guard: rolled back in the destructor unless commit() ran, so
// that no error, thrown or not, leaves one open. A failing commit throws, and the destructor then rolls
// back whatever the engine still holds.
class Transaction
{
public:
    explicit Transaction(Connection& connection, Connection::Begin kind = Connection::Begin::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    // False once committed, or when the engine itself rolled the whole transaction back (a full disk).
    bool active() const;

private:
    Connection& m_connection;
    bool m_committed = false;
};
