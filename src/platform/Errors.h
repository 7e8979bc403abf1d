#pragma once

#include <QString>
#include <stdexcept>

// An error whose text is shown to the user as it stands: the engine's own message for a database
// error, or ours for a file that cannot be read or written.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// A database error keeps the engine's result code (SQLITE_CONSTRAINT, SQLITE_BUSY, ...), so that code
// can tell a busy file from a refused value; 0 when our own code found the error (a missing field).
class DatabaseError : public AppError
{
public:
    explicit DatabaseError(const QString& text, int code = 0) : AppError(text), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

class FileError : public AppError
{
public:
    using AppError::AppError;
};
