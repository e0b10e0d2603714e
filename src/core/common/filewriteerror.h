#pragma once

#include "velmarerror.h"

// A file could not be written: the message names the file and gives the
// system's reason. The file that was there before is unchanged.
class FileWriteError : public VelmarError
{
public:
    explicit FileWriteError(const QString &message, const QString &detail = {})
        : VelmarError(message, detail, Kind::Write)
    {
    }
};
