#pragma once

#include "gradecomparison.h"
#include "identtables.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The JSON lines of identify: per file one object with the file, the type,
// the concentration, the closest row, the sample text, the matching grades
// and every grade's comparison row by row; a file that cannot be used gets a
// line with its "error" (and "detail" when known) instead.
class IdentifyJson
{
public:
    IdentifyJson(const GradeSet &grades, const QString &typeName, int conc);

    // Before the comparison of a file: gathers each grade's comparison as the
    // batch reports it (GradeVisitor).
    void beginFile();
    void grade(const GradeEntry &entry, const std::vector<InDBRow> &rows,
               const GradeVerdict &verdict);
    // The whole line of the file.
    QByteArray line(const QString &file, int best, const QString &sample,
                    const ResultMemoryTable &results) const;

    static QByteArray errorLine(const QString &file, const QString &error, const QString &detail);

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
            QByteArray beforeConc; // {"name":…,"gost_name":…,"conc":
            QByteArray afterConc;  // ,"min":…,"max":…,"comp_yes":
            QByteArray tail;       // ,"divide":…}
        };
        QByteArray m_head; // {"mix_name":…,"mix_number_display":…,"matched":
        std::vector<RowParts> m_rows;
    };

    QString m_typeName;
    int m_conc;
    std::vector<Grade> m_grades;
    std::size_t m_next = 0;
    QByteArray m_gradesText;
};
