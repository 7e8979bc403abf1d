/*
 * Wraps the single SQLite connection: it opens or creates an encrypted file, runs scripts and
 * controls transactions, and turns every engine failure into a DatabaseError whose text tells the
 * user what to do. open first checks that the file exists, is not empty, and that it and its
 * folder may be written. openFile then opens it, sets the busy timeout, keys it with the password
 * and forces a first read. After that, open checks for the program's three tables. Transaction is
 * a scoped guard over begin, commit and rollback that rolls back unless commit succeeded.
 */
#include "data/Connection.h"

#include "data/SqlQuery.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

// sqlite3_close_v2 lets the handle close even while statements are still unfinalized; the engine
// closes it once they are.
void Connection::Closer::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

Connection::Connection() = default;
Connection::~Connection() = default;

DatabaseError EngineError(const QString& text, int rc)
{
    // The mask keeps the primary code whether rc is primary or extended, e.g. SQLITE_IOERR_WRITE
    // (10 | 3<<8 = 778) becomes 10, SQLITE_IOERR.
    const int primary = rc & 0xff;
    // For a busy or locked database the engine's text comes first and the hint follows it.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return DatabaseError(text + QStringLiteral("\r\n数据库正被另一个程序使用 (可能是另一个运行中的 Velmora), "
                                                   "请关闭它后重试."),
                             rc);
    // The engine's bare words say nothing to the user; they stay after the text, for the record.
    if (primary == SQLITE_FULL)
        return DatabaseError(
            QStringLiteral("磁盘已满, 数据库无法写入. 请腾出磁盘空间后重试.\r\n(") + text + QLatin1Char(')'), rc);
    // SQLITE_IOERR covers any failed read or write of the disk, so its hint names several causes.
    if (primary == SQLITE_IOERR)
        return DatabaseError(QStringLiteral("数据库读写磁盘时出错 (磁盘可能已满、损坏或已断开). "
                                            "请腾出磁盘空间或检查磁盘后重试.\r\n(") +
                                 text + QLatin1Char(')'),
                             rc);
    // Any other code keeps the engine's text as it is, with rc.
    return DatabaseError(text, rc);
}

// Readability is tested first, so a file that can be neither read nor written gets the read text;
// readable and writable gives an empty string.
QString DatabaseFileProblem(const QString& path, bool readable, bool writable)
{
    if (!readable)
        return QStringLiteral("数据库文件无法读取 (没有读取权限): %1\r\n请让当前用户可以读写它, 然后重新运行.")
            .arg(path);
    if (!writable)
        return QStringLiteral("数据库文件是只读的: %1\r\n请让当前用户可以写入它, 然后重新运行.").arg(path);
    return {};
}

namespace {

DatabaseError readOnlyError(const QString& what, const QString& path)
{
    return DatabaseError(QStringLiteral("%1是只读的: %2\r\n请让当前用户可以写入它, 然后重新运行.").arg(what, path));
}

// The reason goes in the first placeholder and the path in the second.
DatabaseError damagedError(const QString& path, const QString& why)
{
    return DatabaseError(QStringLiteral("数据库文件已损坏 (%1): %2\r\n请从备份恢复该文件.").arg(why, path));
}

// The file and its folder must be writable before the engine sees them: the engine would otherwise open
// the file read-only without a word and leave its -wal and -shm files behind, read-only too.
void checkWritable(const QString& path)
{
    // The folder needs write and search rights because the engine creates the -wal and -shm files
    // in it.
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        throw readOnlyError(QStringLiteral("数据库文件夹"), folder);
    // Only the files that exist are checked; a missing -wal or -shm is made later by the engine.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (!QFileInfo::exists(file))
            continue;
        const QByteArray name = QFile::encodeName(file);
        const QString problem =
            DatabaseFileProblem(file, ::access(name.constData(), R_OK) == 0, ::access(name.constData(), W_OK) == 0);
        if (!problem.isEmpty())
            throw DatabaseError(problem);
    }
}
}

void Connection::fail() const
{
    // With no handle there is no engine message to read.
    if (!m_db)
        throw DatabaseError(QStringLiteral("database not open"));
    throw EngineError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_errcode(m_db.get()));
}

void Connection::openFile(const QString& path, const QString& password, int flags)
{
    // Any database already open is released before another is opened.
    close();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // The handle is owned at once because sqlite3_open_v2 can return one even on failure, and it
    // must then be closed; its errmsg is more specific than errstr.
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        m_db.reset();
        throw EngineError(text, rc);
    }
    // The engine can fall back to read-only without failing, even when asked for read-write, so
    // that case is treated as an unwritable file.
    if (sqlite3_db_readonly(raw, "main") == 1) {
        m_db.reset();
        throw DatabaseError(DatabaseFileProblem(path, true, false));
    }
    // The stored timeout is applied on every open, so setBusyTimeout before open still takes
    // effect.
    sqlite3_busy_timeout(raw, m_busyTimeoutMs);
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(raw, key.constData(), int(key.size())) != SQLITE_OK)
        fail();
    try {
        // A wrong password is noticed only at the first read. A committed change must survive a power
        // cut, not only a crash of the program, hence FULL rather than NORMAL with the log.
        executeScript(QStringLiteral("select count(*) from sqlite_master;"
                                     "PRAGMA journal_mode=WAL;"
                                     "PRAGMA synchronous=FULL;"));
    } catch (...) {
        // Resetting before rethrowing leaves isOpen false after any failed open.
        m_db.reset();
        throw;
    }
}

void Connection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db.get(), ms);
}

void Connection::open(const QString& path, const QString& password)
{
    const QFileInfo file(path);
    if (!file.exists())
        throw DatabaseError(QStringLiteral("找不到数据库文件: ") + path);
    // The engine takes an empty file for a new database and would run on it without tables.
    if (file.size() == 0)
        throw damagedError(path, QStringLiteral("文件为空"));
    checkWritable(path);
    // Without SQLITE_OPEN_CREATE the engine never makes a file here; a missing one was already
    // reported above.
    openFile(path, password, SQLITE_OPEN_READWRITE);
    try {
        SqlQuery tables(*this);
        tables.add(QStringLiteral("select count(*) from sqlite_master where type='table' and name in "
                                  "('_Group','_Customer','_AreaNumber')"));
        tables.open();
        // All three names must be present: a count of 2 means one table is missing and the file is
        // reported damaged.
        if (tables.field(0).asInteger() != 3)
            throw damagedError(path, QStringLiteral("缺少数据表"));
    } catch (...) {
        // Closing keeps the connection from staying open on a file the program cannot use.
        close();
        throw;
    }
}

void Connection::create(const QString& path, const QString& password)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已存在: ") + path);
    // No table check here: a new file has no tables until the caller runs the schema.
    openFile(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void Connection::close()
{
    m_db.reset();
}

void Connection::executeScript(const QString& sql)
{
    if (!m_db)
        fail();
    char* message = nullptr;
    // sqlite3_exec runs each statement of the text in turn and stops at the first failure; any
    // message it allocates is freed with sqlite3_free.
    const int rc = sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The engine may leave message null, so the connection's last error serves instead.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db.get()));
        sqlite3_free(message);
        throw EngineError(text, rc);
    }
}

void Connection::begin(Begin kind)
{
    // BEGIN IMMEDIATE takes the write lock now and waits up to the busy timeout for it; plain
    // BEGIN takes locks only when first needed.
    executeScript(kind == Begin::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void Connection::commit()
{
    executeScript(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    // The engine may already have rolled the transaction back itself, and a ROLLBACK outside a
    // transaction would throw.
    if (inTransaction())
        executeScript(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    // Autocommit off means a transaction is open; a closed connection is never in one.
    return m_db && sqlite3_get_autocommit(m_db.get()) == 0;
}

Transaction::Transaction(Connection& connection, Connection::Begin kind) : m_connection(connection)
{
    // If begin throws, no guard exists and so no destructor rolls anything back.
    m_connection.begin(kind);
}

Transaction::~Transaction()
{
    if (m_committed)
        return;
    try {
        // rollback does nothing when the engine has already ended the transaction.
        m_connection.rollback();
    } catch (...) {
        // A destructor throws nothing; the engine ends the transaction with the connection at the latest.
    }
}

void Transaction::commit()
{
    m_connection.commit();
    // Set only after commit returned; a throwing commit leaves it false, so the destructor rolls
    // back.
    m_committed = true;
}

bool Transaction::active() const
{
    return !m_committed && m_connection.inTransaction();
}
