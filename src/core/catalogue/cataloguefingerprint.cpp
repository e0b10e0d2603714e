/*
 * Builds the catalogue's content fingerprint by reading Themes, Mixs, Components and Divides
 * inside one read snapshot and turning every row into tagged bytes. Types are collected by key,
 * grades gather the texts of their components and ratios, and a ratio names its two ends by the
 * text of the component with that key, so keys never reach the hash. After the four reads, each
 * grade's text gets its sorted components and ratios, each type's text gets its sorted grades, and
 * the sorted types follow a fixed prefix before SHA-256 is taken. Grades and ratios whose parent
 * key is not found drop out of the result.
 */
#include "cataloguefingerprint.h"

#include "readsnapshot.h"
#include "sqlstatement.h"

#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QSqlQuery>

#include <algorithm>

namespace CatalogueFingerprint {

namespace {

// One value of the canonical form, with a tag that keeps kinds and NULL apart
// and a length that keeps one text from running into the next.
void addText(QByteArray &out, const QVariant &value)
{
    // NULL is written as the lone tag 'n', while an empty text writes s0:, so NULL and an empty
    // text never give the same bytes.
    if (value.isNull()) {
        out += 'n';
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    // For example "ab" becomes s2:ab; the length keeps "a" followed by "bc" (s1:as2:bc) apart from
    // "ab" followed by "c" (s2:abs1:c).
    out += 's' + QByteArray::number(text.size()) + ':' + text;
}

void addInteger(QByteArray &out, const QVariant &value)
{
    if (value.isNull()) {
        out += 'n';
        return;
    }
    // For example 5 becomes i5; and the ';' ends the digits, so two integers in a row cannot run
    // together.
    out += 'i' + QByteArray::number(value.toLongLong()) + ';';
}

void addNumber(QByteArray &out, const QVariant &value)
{
    if (value.isNull()) {
        out += 'n';
        return;
    }
    // Seventeen significant digits are enough to tell any two doubles apart, so 0.1 is written as
    // d0.10000000000000001; and values differing only in the last bit give different texts.
    out += 'd' + QByteArray::number(value.toDouble(), 'g', 17) + ';';
}

// Sorted parts enclosed in brackets, so a list ends where its brackets say.
void addSorted(QByteArray &out, QList<QByteArray> parts)
{
    // Sorting bytewise makes the text independent of the order in which the database returned the
    // rows.
    std::sort(parts.begin(), parts.end());
    out += '[';
    for (const QByteArray &part : parts)
        out += part;
    out += ']';
}

// A grade built up across the reads: its type key, used only to group it, its own text, and the
// texts of its components and ratios added as the later queries find them.
struct Grade {
    qint64 type = 0;
    QByteArray own; // name and comment
    QList<QByteArray> components;
    QList<QByteArray> ratios;
};

// Forward-only because each result is walked once from first row to last.
QSqlQuery run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query = SqlStatement::execute(db, sql, {});
    query.setForwardOnly(true);
    return query;
}

} // namespace

QString compute(const QSqlDatabase &db)
{
    // Held for the whole function, so all four tables are read from one view of the catalogue.
    const ReadSnapshot snapshot(db);

    // Keyed by the Theme key so that grades can be grouped under their type later; the key itself
    // is never written into the text.
    QHash<qint64, QByteArray> typeOwn;
    {
        QSqlQuery query =
            run(db, QStringLiteral("SELECT Theme, Name, Comment, GostTheme FROM Themes"));
        while (query.next()) {
            QByteArray own("T");
            addText(own, query.value(1));
            addText(own, query.value(2));
            addInteger(own, query.value(3));
            typeOwn.insert(query.value(0).toLongLong(), own);
        }
        SqlStatement::checkEnd(db, query);
    }

    QHash<qint64, Grade> grades;
    {
        QSqlQuery query = run(db, QStringLiteral("SELECT Mix, Theme, Name, Comment FROM Mixs"));
        while (query.next()) {
            Grade grade;
            grade.type = query.value(1).toLongLong();
            grade.own = "G";
            addText(grade.own, query.value(2));
            addText(grade.own, query.value(3));
            grades.insert(query.value(0).toLongLong(), grade);
        }
        SqlStatement::checkEnd(db, query);
    }

    // A component's text stands for it wherever a ratio names it.
    QHash<qint64, QByteArray> componentText;
    {
        QSqlQuery query = run(db, QStringLiteral("SELECT Component, Mix, Name, GostName, MinConc,"
                                                 " MaxConc, IsGroup, Enabled FROM Components"));
        while (query.next()) {
            QByteArray text("C");
            addText(text, query.value(2));
            addText(text, query.value(3));
            addNumber(text, query.value(4));
            addNumber(text, query.value(5));
            addInteger(text, query.value(6));
            addInteger(text, query.value(7));
            // Stored for every component, even one whose grade is not found, so a ratio that
            // points at it can still name it.
            componentText.insert(query.value(0).toLongLong(), text);
            // A component whose Mix matches no grade is left out of every grade's text.
            const auto grade = grades.find(query.value(1).toLongLong());
            if (grade != grades.end())
                grade->components << text;
        }
        SqlStatement::checkEnd(db, query);
    }

    {
        QSqlQuery query = run(db, QStringLiteral("SELECT Mix, CompIndex1, CompIndex2, MinConc,"
                                                 " MaxConc, Enabled FROM Divides"));
        while (query.next()) {
            QByteArray text("R(");
            // end 1 and 2 are the CompIndex1 and CompIndex2 columns; each end is written as its
            // component's full text, and an end whose key matches no component is written as 'n'.
            for (int end = 1; end <= 2; ++end) {
                const auto component = componentText.constFind(query.value(end).toLongLong());
                text += component != componentText.constEnd() ? *component : QByteArray("n");
                text += ',';
            }
            addNumber(text, query.value(3));
            addNumber(text, query.value(4));
            addInteger(text, query.value(5));
            text += ')';
            // A ratio whose Mix matches no grade is dropped.
            const auto grade = grades.find(query.value(0).toLongLong());
            if (grade != grades.end())
                grade->ratios << text;
        }
        SqlStatement::checkEnd(db, query);
    }

    QHash<qint64, QList<QByteArray>> gradesOfType;
    // Grades are finished only here, because their components and ratios arrive in later queries.
    for (const Grade &grade : std::as_const(grades)) {
        QByteArray text = grade.own;
        addSorted(text, grade.components);
        addSorted(text, grade.ratios);
        // A grade whose type key has no row in Themes is grouped here but never read below, so it
        // does not count in the fingerprint.
        gradesOfType[grade.type] << text;
    }
    QList<QByteArray> types;
    // A type with no grades still gets an empty pair of brackets, [].
    for (auto type = typeOwn.cbegin(); type != typeOwn.cend(); ++type) {
        QByteArray text = type.value();
        addSorted(text, gradesOfType.value(type.key()));
        types << text;
    }
    // This fixed prefix starts the hashed text; changing it, or any tag or separator above,
    // changes every fingerprint.
    QByteArray content("velmarident-catalogue-content-1");
    addSorted(content, types);
    return QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

QString shortForm(const QString &fingerprint)
{
    // The first 12 characters of the 64 hexadecimal digits; a shorter string is returned whole.
    return fingerprint.left(12);
}

} // namespace CatalogueFingerprint
