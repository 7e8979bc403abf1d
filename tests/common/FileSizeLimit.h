#pragma once

#include <sys/resource.h>

// Lets the process write no file beyond limit bytes while it lives, as a disk that fills up would: a
// write past it fails with EFBIG ("File too large") instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
};
