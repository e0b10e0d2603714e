#pragma once

#include "identtables.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The chromatogram an identification was made of, as the lab names it on a
// signed result.
struct IdentifiedChromatogram {
    QString path;         // as opened
    QString sha256;       // of the file's bytes, 64 lower-case hex digits; empty when unread
    QString analysisTime; // date and time of the analysis as the file states them
    QString operatorName;
    QString sample; // "Место отбора: …" and the sample description (ChromIdents::probeText)
    QString format; // the file's format, as the reader names it

    // The file's name without its folder.
    QString fileName() const;
    // The first 12 hex digits of the SHA-256 (empty when unread).
    QString shortDigest() const;
};

// One grade of the type, compared with the chromatogram.
struct IdentifiedGrade {
    int key = 0;               // Mixs.Mix
    QString name;              // as the grade list shows it
    int number = 0;            // 1-based place in the grade list
    std::vector<InDBRow> rows; // its switched-on components, then ratios, with verdicts
    bool matched = false;
    double rms = 0; // root-mean-square deviation; meaningful only when matched
};

// One identification: what was compared with what, against which state of
// the catalogue, and what came out. A plain value: the identification
// session alone makes it (through Identifier), the window's grids and chart,
// the conclusion page and the reports read it. It never changes after it was
// made; a new identification makes a new one.
struct IdentificationResult {
    IdentifiedChromatogram chromatogram;

    int typeKey = 0; // Themes.Theme
    QString typeName;
    int concNumber = 1; // the concentration source, 1-4

    // The names of the method the comparison judged against.
    QStringList methodComponents;
    QStringList methodGroups;

    // Every grade of the type in the grade list's order.
    std::vector<IdentifiedGrade> grades;
    // Indexes into grades of the matching ones, in the grade list's order.
    std::vector<std::size_t> matching;
    // Index into grades of the matching grade with the smallest deviation (the
    // earliest of equal ones); nothing when no grade matched.
    std::optional<std::size_t> closest;

    // The catalogue, read in the same view as the grades.
    QString catalogueLocation;      // file path or server address
    std::optional<qint64> revision; // nothing for a catalogue that keeps none
    int schemaVersion = 0;

    QString programVersion;
    QString login; // the server's login on a server catalogue, the OS login on a file
    QDateTime computedAt;

    // Nothing was identified yet.
    bool isEmpty() const { return typeKey == 0 && grades.empty(); }
    // Identified, and no grade of the type fits.
    bool isNegative() const { return !isEmpty() && matching.empty(); }
    const IdentifiedGrade *closestGrade() const { return closest ? &grades[*closest] : nullptr; }
    // The grade of that key, or nullptr.
    const IdentifiedGrade *grade(int key) const;

    // "Концентрация 2".
    static QString concentrationCaption(int concNumber);
    // "velmarbase2.db, ревизия 17" of the catalogue.
    QString catalogueCaption() const;

    // What every report and export of this result names, caption and text in
    // the order printed: type, concentration source, analysis time, catalogue
    // and revision, program version, chromatogram file and digest.
    struct Fact {
        QString caption;
        QString text;
    };
    QList<Fact> facts() const;
    // The facts as one line each, "Caption: text".
    QStringList factLines() const;
};
