#include "data/Connection.h"

#include "platform/Errors.h"

#include <QFileInfo>
#include <sqlite3.h>

void Connection::Closer::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::fail() const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database not open"));
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db.get())), sqlite3_errcode(m_db.get()));
}

void Connection::openFile(const QString& path, const QString& password, int flags)
{
    close();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    m_db.reset(raw);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        m_db.reset();
        throw DatabaseError(text, rc);
    }
    const QByteArray key = password.toUtf8();
    if (sqlite3_key(raw, key.constData(), int(key.size())) != SQLITE_OK)
        fail();
    try {
        // A wrong password is noticed only at the first read.
        executeScript(QStringLiteral("select count(*) from sqlite_master;"
                                     "PRAGMA journal_mode=WAL;"
                                     "PRAGMA synchronous=NORMAL;"));
    } catch (...) {
        m_db.reset();
        throw;
    }
}

void Connection::open(const QString& path, const QString& password)
{
    if (!QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("找不到数据库文件: ") + path);
    openFile(path, password, SQLITE_OPEN_READWRITE);
}

void Connection::create(const QString& path, const QString& password)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已存在: ") + path);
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
    const int rc = sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db.get()));
        sqlite3_free(message);
        throw DatabaseError(text, rc);
    }
}

void Connection::begin()
{
    executeScript(QStringLiteral("BEGIN"));
}

void Connection::commit()
{
    executeScript(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    if (inTransaction())
        executeScript(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db.get()) == 0;
}

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_committed)
        return;
    try {
        m_connection.rollback();
    } catch (...) {
        // A destructor throws nothing; the engine ends the transaction with the connection at the latest.
    }
}

void Transaction::commit()
{
    m_connection.commit();
    m_committed = true;
}

bool Transaction::active() const
{
    return !m_committed && m_connection.inTransaction();
}
