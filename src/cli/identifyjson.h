#pragma once

#include "fileoutcome.h"
#include "gradecomparison.h"
#include "identtables.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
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
    void write(QByteArray &head, QByteArray &grades, QByteArray &tail, const FileOutcome &outcome);

private:
    // Bytes appended with the fewest checks: the room for a whole grade is
    // made once, and its rows are copied in with plain memcpy. A batch writes
    // hundreds of megabytes of them.
    class Text
    {
    public:
        void clear() { m_size = 0; }
        // Hands the bytes over (bytes ends up with exactly size() of them)
        // and takes the memory of bytes to write into from now on. A
        // QByteArray grows without filling its new room, so none of the
        // hundreds of kilobytes a file's grades take is written twice.
        void swapOut(QByteArray &bytes)
        {
            m_bytes.resize(qsizetype(m_size));
            m_bytes.swap(bytes);
            m_bytes.resize(m_bytes.capacity());
            m_size = 0;
        }
        const char *data() const { return m_bytes.constData(); }
        std::size_t size() const { return m_size; }
        // At least more bytes of room at the end, where the writing goes on.
        char *room(std::size_t more)
        {
            if (m_size + more > std::size_t(m_bytes.size()))
                m_bytes.resize(qsizetype(std::max(2 * std::size_t(m_bytes.size()), m_size + more)));
            return m_bytes.data() + m_size;
        }
        void advanceTo(const char *end) { m_size = std::size_t(end - m_bytes.constData()); }

    private:
        QByteArray m_bytes;
        std::size_t m_size = 0;
    };

    // The texts of the numbers written last, by their bits. A file's rows
    // measure the few concentrations of its components, which every grade
    // asks for again: each is formatted once, then copied.
    class NumberTexts
    {
    public:
        static constexpr std::size_t Room = 32; // the most bytes a number takes
        // Writes the number's shortest round-trip form (or null) at at, which
        // has Room bytes; returns the end of what it wrote.
        char *put(char *at, double number);

    private:
        struct Entry {
            std::uint64_t bits = 0;
            std::uint32_t length = 0; // 0: empty
            char text[Room];
        };
        std::array<Entry, 1024> m_entries{};
    };

    void head(QByteArray &out, const FileOutcome &outcome) const;
    void tail(QByteArray &out) const;

    // Bytes kept with 15 zero bytes after them, so that they are copied in
    // whole blocks of 16 bytes: a row's few short pieces go quicker so than
    // by a call of memcpy each.
    class Piece
    {
    public:
        Piece() = default;
        explicit Piece(const QByteArray &bytes);
        std::size_t size() const { return m_size; }
        // Writes the bytes at at and returns their end; up to 15 bytes after
        // it are overwritten too.
        char *copyTo(char *at) const
        {
            const char *from = m_bytes.data();
            for (std::size_t i = 0; i < m_size; i += 16)
                std::memcpy(at + i, from + i, 16);
            return at + m_size;
        }

    private:
        std::string m_bytes;
        std::size_t m_size = 0;
    };

    // ,"present":…,"in_range":…,"ratio":…}: the end of a row after its bounds.
    static const Piece &rowEnd(bool present, bool inRange, bool ratio);

    // One grade's JSON, its name and the names, bounds and kinds of its rows
    // written once: they are the same for every file of a batch.
    class Grade
    {
    public:
        explicit Grade(const GradeEntry &entry);
        void write(Text &out, NumberTexts &numbers,
                   const std::vector<GradeComparison::RowVerdict> &rows,
                   const GradeVerdict &verdict) const;

    private:
        struct RowParts {
            Piece beforeValue; // {"name":…,"standard_name":…,"measured":
            Piece afterValue;  // ,"min":…,"max":…
            bool ratio = false;
        };
        QByteArray m_head; // {"grade":…,"grade_number":…,"matched":
        std::vector<RowParts> m_rows;
        std::size_t m_rowRoom = 0; // the most bytes a row of this grade can take
    };

    std::vector<Grade> m_grades;
    std::size_t m_next = 0;
    Text m_gradesText;
    NumberTexts m_numbers;
    QByteArray m_run;
};
