/*
 * Turns each file's outcome into one flat row and writes all gathered rows at once, as XLSX or CSV
 * by the path's extension. formatOf picks the format, rowOf copies the outcome's fields and splits
 * its matches into the closest grade and the other grades, and add keeps each row until write.
 * write hands XLSX to SummaryXlsx::write and sends everything else through a CheckedSaveFile in
 * the order create, write, commit.
 */
#include "summarytable.h"

#include "checkedsavefile.h"

// The extension is compared without letter case: "Day.XLSX" gives Xlsx, and "day.txt" gives
// nothing.
std::optional<SummaryTable::Format> SummaryTable::formatOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return Format::Csv;
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return Format::Xlsx;
    return std::nullopt;
}

QStringList SummaryTable::captions()
{
    // The order is the column order: the XLSX writer puts each row's fields at fixed columns 0 to
    // 14 under these captions, so a caption moved here must move there too.
    return {
        QStringLiteral("Файл"),
        QStringLiteral("Время анализа"),
        QStringLiteral("Оператор"),
        QStringLiteral("Место отбора"),
        QStringLiteral("Проба"),
        QStringLiteral("Тип"),
        QStringLiteral("Ближайший сорт"),
        QStringLiteral("№ сорта"),
        QStringLiteral("СКО"),
        QStringLiteral("Подходящих сортов"),
        QStringLiteral("Другие подходящие сорта"),
        QStringLiteral("Состояние"),
        QStringLiteral("SHA-256"),
        // "Ближайший сорт" above is the closest matching grade.
        QStringLiteral("Ближайший сорт (не подходит)"),
        QStringLiteral("Не выполнено"),
    };
}

SummaryTable::Row SummaryTable::rowOf(const FileOutcome &outcome)
{
    Row row;
    row.file = outcome.file;
    row.analysisDate = outcome.analysisDate;
    row.analysisTime = outcome.analysisTime;
    row.operatorName = outcome.operatorName;
    row.samplePlace = outcome.samplePlace;
    row.sample = outcome.sample;
    // The tied types follow the main type: type "A" with tiedTypes {"B", "C"} gives "A; B; C".
    row.type = (QStringList{outcome.type} + outcome.tiedTypes).join(QStringLiteral("; "));
    row.matchCount = int(outcome.matches.size());
    QStringList others;
    for (int i = 0; i < int(outcome.matches.size()); ++i) {
        const ResultRow &match = outcome.matches[std::size_t(i)];
        // closest counts from 1. With closest 2 among three matches, the second match fills the
        // closest columns and the first and third go to others. With 0, every match goes to others
        // and the closest fields keep their defaults.
        if (i + 1 == outcome.closest) {
            row.closestGrade = match.MixName;
            row.closestNumber = match.MixNumberDisplay;
            row.rms = match.ASS;
        } else {
            others << match.MixName;
        }
    }
    row.otherGrades = others.join(QStringLiteral("; "));
    row.status = outcome.statusText();
    row.sha256 = QString::fromLatin1(outcome.sha256);
    // Only the first nearest grade is reported; the other near grades are left out of the row.
    if (!outcome.nearest.empty()) {
        const NearMiss::NearGrade &nearest = outcome.nearest.front();
        row.nearestGrade = nearest.name;
        QStringList failed;
        for (const NearMiss::FailedDemand &demand : nearest.failed)
            failed << NearMiss::describe(demand);
        row.failedDemands = failed.join(QStringLiteral("; "));
    }
    return row;
}

void SummaryTable::write(const QString &path, const RunFacts &facts) const
{
    // Any path that does not end in ".xlsx" is written as CSV, including one with no known
    // extension.
    if (formatOf(path) == Format::Xlsx) {
        SummaryXlsx::write(path, m_rows, facts);
        return;
    }
    CheckedSaveFile file(path);
    file.create();
    file.write(SummaryCsv::bytes(m_rows, facts));
    file.commit();
}
