#pragma once

#include "velmarerror.h"

// A failure of an export or import: the file could not be read or written, its
// markup does not parse, or a value does not convert. The message names the
// file and, where known, the line and the column.
class ExchangeError : public VelmarError
{
public:
    explicit ExchangeError(const QString &message, const QString &detail = {})
        : VelmarError(message, detail, Kind::Exchange)
    {
    }
};
