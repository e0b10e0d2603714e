#pragma once

#include "velmarerror.h"

#include <functional>

// What an export tells its caller as it goes: told after each page is
// written, the caller (a progress window) answers whether to go on. An export
// told to stop throws ExportCancelled before anything is put in place, so the
// earlier file (or files) stay as they were.
class ExportProgress
{
public:
    // done pages of total; false stops the export.
    using Callback = std::function<bool(int done, int total)>;

    ExportProgress() = default;
    ExportProgress(Callback callback) // NOLINT: a callback is a progress
        : m_callback(std::move(callback))
    {
    }

    // After a page: throws ExportCancelled when the caller says stop. Called
    // only on the thread that started the export.
    void pageDone(int done, int total) const;

private:
    Callback m_callback;
};

// An export stopped by its caller; nothing was written.
class ExportCancelled : public VelmarError
{
public:
    ExportCancelled()
        : VelmarError(QStringLiteral("Экспорт отменен"), QString(), Kind::Write)
    {
    }
};
