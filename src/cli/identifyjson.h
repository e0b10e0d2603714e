#pragma once

#include "fileoutcome.h"
#include "gradecomparison.h"
#include "identtables.h"

#include <QByteArray>
#include <QString>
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
    void grade(const GradeEntry &entry, const std::vector<InDBRow> &rows,
               const GradeVerdict &verdict);
    // The whole line of the file, appended to out. The grades gathered since
    // beginFile() are written only for a file that could be compared.
    void line(QByteArray &out, const FileOutcome &outcome) const;

private:
    // One grade's JSON, its name and the names, bounds and kinds of its rows
    // written once: they are the same for every file of a batch.
    class Grade
    {
    public:
        explicit Grade(const GradeEntry &entry);
        void write(QByteArray &out, const std::vector<InDBRow> &rows,
                   const GradeVerdict &verdict) const;

    private:
        struct RowParts {
            QByteArray beforeValue; // {"name":…,"standard_name":…,"measured":
            QByteArray afterValue;  // ,"min":…,"max":…,"present":
            QByteArray tail;        // ,"ratio":…}
        };
        QByteArray m_head; // {"grade":…,"grade_number":…,"matched":
        std::vector<RowParts> m_rows;
    };

    std::vector<Grade> m_grades;
    std::size_t m_next = 0;
    QByteArray m_gradesText;
    QByteArray m_run;
};
