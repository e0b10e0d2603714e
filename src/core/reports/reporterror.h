#pragma once

#include "velmarerror.h"

// A report could not be prepared or written: missing fonts, an output file
// that cannot be written, a drawing device that refuses to start.
class ReportError : public VelmarError
{
public:
    explicit ReportError(const QString &message, const QString &detail = {})
        : VelmarError(message, detail, Kind::Report)
    {
    }
};
