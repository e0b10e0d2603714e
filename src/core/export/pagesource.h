#pragma once

#include "preparedreport.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

// The pages of a report as the document writers read them: by number, as
// often as a writer needs (a sheet's columns are worked out over every page
// before the first row is written). A page is held only while its pointer is.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    // index from 0. Throws ReportError when the page cannot be read back.
    virtual std::shared_ptr<const PreparedPage> page(int index) const = 0;
};

// The pages of a prepared report held in memory, as they are.
class ReportPages : public PageSource
{
public:
    explicit ReportPages(const PreparedReport &report)
        : m_report(report)
    {
    }
    int pageCount() const override { return m_report.pageCount(); }
    std::shared_ptr<const PreparedPage> page(int index) const override;

private:
    const PreparedReport &m_report;
};

// Pages handed over one by one as the report engine completes them, kept in
// an unnamed temporary file beside the target (SpoolFile: the system removes
// it when it is closed, also when the program is killed), so a report of any
// length takes the memory of the pages being written only. The pictures stay in memory as what they
// show (a graph's data), which is small. Pages may be read on several
// threads at once.
class PageSpool : public PageSource
{
public:
    // target: the file the pages are for, in whose folder they wait and which
    // a failure of the temporary file is reported as (a full disk or a size
    // limit stops both alike). Without one, the system's temporary folder.
    explicit PageSpool(const QString &target = QString());
    ~PageSpool() override;

    PageSpool(const PageSpool &) = delete;
    PageSpool &operator=(const PageSpool &) = delete;

    // Throws FileWriteError (naming the target) when the temporary file
    // cannot take the page.
    void add(const PreparedPage &page);

    int pageCount() const override { return int(m_offsets.size()); }
    std::shared_ptr<const PreparedPage> page(int index) const override;

private:
    [[noreturn]] void failed() const;

    QString m_target;
    mutable std::mutex m_lock; // the file's position
    std::FILE *m_file = nullptr;
    std::vector<long long> m_offsets; // where each page begins
    long long m_end = 0;
    std::vector<ReportPictureRef> m_pictures;
};
