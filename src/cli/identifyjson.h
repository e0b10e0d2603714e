#pragma once

#include "fileoutcome.h"
#include "gradecomparison.h"
#include "identtables.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <vector>

// The JSON lines of identify, schema 1 (docs/identify-json.md): per file one
// object with the file and its SHA-256, its status, the facts of its header,
// the matching grades with the closest one, every grade's comparison row by
// row, and the facts of the run. Every key is always there; what a file does
// not have is null or an empty array.
class IdentifyJson
{
public:
    static constexpr int Schema = 1;

    // runJson: the "run" object, the same on every line.
    IdentifyJson(const GradeSet &grades, QByteArray runJson);

    // Before the comparison of a file: gathers each grade's comparison as the
    // batch reports it (GradeVisitor).
    void beginFile();
    void grade(const GradeEntry &entry, const std::vector<GradeComparison::RowVerdict> &rows,
               const GradeVerdict &verdict);
    // The line of the file in three parts, the grades gathered since
    // beginFile() only for a file that could be compared: head (appended to)
    // and tail are small; the grades are handed over without a copy, their
    // bytes swapped into grades (whose memory the next file reuses).
    void write(QByteArray &head, std::vector<char> &grades, QByteArray &tail,
               const FileOutcome &outcome);

private:
    // Bytes appended with the fewest checks: the room for a whole grade is
    // made once, and its rows are copied in with plain memcpy. A batch writes
    // hundreds of megabytes of them.
    class Text
    {
    public:
        void clear() { m_size = 0; }
        // Hands the bytes over (bytes ends up with exactly size() of them)
        // and takes the memory of bytes to write into from now on.
        void swapOut(std::vector<char> &bytes)
        {
            m_bytes.resize(m_size);
            m_bytes.swap(bytes);
            m_bytes.resize(m_bytes.capacity());
            m_size = 0;
        }
        const char *data() const { return m_bytes.data(); }
        std::size_t size() const { return m_size; }
        // At least more bytes of room at the end, where the writing goes on.
        char *room(std::size_t more)
        {
            if (m_size + more > m_bytes.size())
                m_bytes.resize(std::max(2 * m_bytes.size(), m_size + more));
            return m_bytes.data() + m_size;
        }
        void advanceTo(const char *end) { m_size = std::size_t(end - m_bytes.data()); }

    private:
        std::vector<char> m_bytes;
        std::size_t m_size = 0;
    };

    void head(QByteArray &out, const FileOutcome &outcome) const;
    void tail(QByteArray &out) const;

    // One grade's JSON, its name and the names, bounds and kinds of its rows
    // written once: they are the same for every file of a batch.
    class Grade
    {
    public:
        explicit Grade(const GradeEntry &entry);
        void write(Text &out, const std::vector<GradeComparison::RowVerdict> &rows,
                   const GradeVerdict &verdict) const;

    private:
        struct RowParts {
            QByteArray beforeValue; // {"name":…,"standard_name":…,"measured":
            QByteArray afterValue;  // ,"min":…,"max":…,"present":
            QByteArray tail;        // ,"ratio":…}
        };
        QByteArray m_head; // {"grade":…,"grade_number":…,"matched":
        std::vector<RowParts> m_rows;
        std::size_t m_rowRoom = 0; // the most bytes a row of this grade can take
    };

    std::vector<Grade> m_grades;
    std::size_t m_next = 0;
    Text m_gradesText;
    QByteArray m_run;
};
