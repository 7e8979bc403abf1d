#pragma once

#include <QIODevice>

// A device whose every read and write fails, as a full disk or a lost drive does.
class FailingDevice : public QIODevice
{
public:
    FailingDevice();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;
};
