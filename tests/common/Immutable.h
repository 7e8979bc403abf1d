#pragma once

#include <QString>

// Sets or clears the immutable attribute, which refuses writes even to root (tests often run as root,
// for whom permission bits refuse nothing). False when the file system or the process cannot.
bool setImmutable(const QString& path, bool on);

// Clears the attribute again whatever happens, so that the temporary folder can go.
struct Immutable
{
    QString path;
    bool set = false;
    explicit Immutable(const QString& p) : path(p), set(setImmutable(p, true)) {}
    ~Immutable()
    {
        if (set)
            setImmutable(path, false);
    }
    Immutable(const Immutable&) = delete;
    Immutable& operator=(const Immutable&) = delete;
};
