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

class DatabaseError : public AppError
{
public:
    using AppError::AppError;
};

class FileError : public AppError
{
public:
    using AppError::AppError;
};
