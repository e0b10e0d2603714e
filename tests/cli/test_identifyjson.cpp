// The JSON lines' text: strings escaped as JSON demands, and the grades'
// rows, put together from pieces made once: each row's verdicts, and its
// numbers, which the writer keeps by their bits to copy repeated ones, always
// in JsonWriter's own shortest form, for values that share a place in what
// is kept as much as for repeated ones.
#include "identifyjson.h"
#include "jsonwriter.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

class TestIdentifyJson : public QObject
{
    Q_OBJECT
private slots:
    void appendString_data();
    void appendString();
    void measuredNumbers();
};

void TestIdentifyJson::appendString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    // An empty QString must still give the two quote characters, never nothing.
    QTest::newRow("empty") << QString() << QByteArray(R"j("")j");
    QTest::newRow("plain") << QStringLiteral("Сорт 1 (АИ-92)")
                           << QByteArray(R"j("Сорт 1 (АИ-92)")j");
    QTest::newRow("quote and backslash")
        << QStringLiteral("a\"b\\c") << QByteArray(R"j("a\"b\\c")j");
    QTest::newRow("escapes first and last")
        << QStringLiteral("\"x\\") << QByteArray(R"j("\"x\\")j");
    QTest::newRow("escapes side by side")
        << QStringLiteral("\n\r\t\"\\") << QByteArray(R"j("\n\r\t\"\\")j");
    QTest::newRow("other control characters") << QStringLiteral("a\x01"
                                                                "b\x1f")
                                              << QByteArray(R"j("a\u0001b\u001f")j");
    // Only characters below 0x20 are escaped here: DEL (0x7f) and Cyrillic letters pass through as
    // their own UTF-8 bytes.
    QTest::newRow("delete and letters stay")
        << QStringLiteral("Бензол\x7f") << QByteArray("\"Бензол\x7f\"");
}

void TestIdentifyJson::appendString()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    // Starting from "x" shows that appendString appends after bytes already in the array rather
    // than replacing them.
    QByteArray out("x");
    JsonWriter::appendString(out, text);
    QCOMPARE(out, QByteArray("x") + json);
}

namespace {

// One grade of rows components, named and bounded plainly.
GradeSet oneGrade(int rows)
{
    GradeSet set;
    GradeEntry entry;
    entry.Mix = 1;
    entry.Name = QStringLiteral("Сорт");
    entry.Position = 1;
    // Every third row, starting with row 0, gets Divide set. measuredNumbers expects the "ratio"
    // field to be true exactly for those rows (i % 3 == 0).
    for (int r = 0; r < rows; ++r) {
        InDBRow row;
        row.Name = row.GostName = QStringLiteral("К%1").arg(r);
        row.Min = 0;
        row.Max = 1;
        row.Divide = r % 3 == 0;
        entry.grade.rows.push_back(row);
        entry.grade.keys.push_back({r, -1});
    }
    entry.grade.componentRowCount = rows;
    set.grades.push_back(entry);
    return set;
}

// Reference text: what appendNumber writes for a value on its own is what that value's row must
// contain.
QByteArray numberText(double value)
{
    QByteArray text;
    JsonWriter::appendNumber(text, value);
    return text;
}

} // namespace

void TestIdentifyJson::measuredNumbers()
{
    // More distinct values than are kept, several files one after another,
    // each value of a file asked for again in another order, and the values
    // a bit pattern alone tells apart.
    constexpr int Rows = 3000;
    // One IdentifyJson serves all four files in turn, so each file's rows are written after the
    // numbers of the earlier files.
    const GradeSet set = oneGrade(Rows);
    IdentifyJson json(set, QByteArray("{}"));
    // The fixed seed 5 makes the random values the same on every run.
    QRandomGenerator random(5);
    // The two zeros compare equal yet must keep their own texts, and NaN never compares equal to
    // itself. The rest reach from the smallest denormal to the largest finite value.
    const double special[] = {0.0,
                              -0.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::lowest() / 3,
                              1e-300,
                              0.1,
                              100};
    for (int file = 0; file < 4; ++file) {
        std::vector<double> values;
        for (const double value : special)
            values.push_back(value);
        // Fills up to Rows / 2 = 1500 values: the 11 special ones, then random ones in [0, 20). On
        // odd files these are scaled by 1e-5, so consecutive files use different magnitudes.
        while (values.size() < Rows / 2)
            values.push_back(random.bounded(20.0) * (file % 2 ? 1e-5 : 1));
        // The second 1500 entries repeat values already drawn, taken at random earlier indices.
        // That gives 3000 values in all, one per component row.
        for (int i = 0; i < Rows / 2; ++i)
            values.push_back(values[std::size_t(random.bounded(Rows / 2))]);
        std::vector<GradeComparison::RowVerdict> rows(values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            rows[i].Conc = values[i];
            // present alternates row by row and in_range every two rows, both shifted by the file
            // number, so all four combinations occur and change from file to file.
            rows[i].CompYes = (i + std::size_t(file)) % 2 == 0;
            rows[i].CompInConc = (i / 2 + std::size_t(file)) % 2 == 0;
        }
        json.beginFile();
        // The rms is values[file]. For files 0 to 3 that is 0.0, -0.0, NaN and infinity, which the
        // last check compares.
        json.grade(set.grades.front(), rows, GradeVerdict{true, values[std::size_t(file)]});
        FileOutcome outcome;
        outcome.status = FileOutcome::Status::NoGrade;
        QByteArray head;
        QByteArray grades;
        QByteArray tail;
        // Only the grades part is examined below; head and tail go unchecked.
        json.write(head, grades, tail, outcome);

        // Each row's measured text is captured up to the next comma. min and max must read exactly
        // 0 and 1, as oneGrade set them.
        static const QRegularExpression row(QStringLiteral(
            "\\{\"name\":\"[^\"]*\",\"standard_name\":\"[^\"]*\",\"measured\":([^,]*),"
            "\"min\":0,\"max\":1,\"present\":(\\w+),\"in_range\":(\\w+),"
            "\"ratio\":(\\w+)\\}"));
        QRegularExpressionMatchIterator found = row.globalMatch(QString::fromUtf8(grades));
        std::size_t i = 0;
        const auto word = [](bool yes) {
            return yes ? QStringLiteral("true") : QStringLiteral("false");
        };
        // Matches come in output order, so the i-th match must carry the i-th value and its
        // verdicts.
        for (; found.hasNext(); ++i) {
            const QRegularExpressionMatch match = found.next();
            QVERIFY2(i < values.size(), "more rows than compared");
            QCOMPARE(match.captured(1).toUtf8(), numberText(values[i]));
            QCOMPARE(match.captured(2), word(rows[i].CompYes));
            QCOMPARE(match.captured(3), word(rows[i].CompInConc));
            QCOMPARE(match.captured(4), word(i % 3 == 0));
        }
        // Equal counts show that no row was dropped or added.
        QCOMPARE(i, values.size());
        // The trailing comma ensures the rms text ends there, so for example "0" cannot pass for
        // "0.5".
        QVERIFY(grades.contains("\"rms\":" + numberText(values[std::size_t(file)]) + ","));
    }
}

QTEST_GUILESS_MAIN(TestIdentifyJson)
#include "test_identifyjson.moc"
