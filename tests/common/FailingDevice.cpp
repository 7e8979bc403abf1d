#include "common/FailingDevice.h"

FailingDevice::FailingDevice() = default;

qint64 FailingDevice::readData(char*, qint64)
{
    return -1;
}

qint64 FailingDevice::writeData(const char*, qint64)
{
    setErrorString(QStringLiteral("No space left on device"));
    return -1;
}
