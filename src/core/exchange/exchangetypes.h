#pragma once

#include <QList>
#include <QString>

// One mixture type as the exchange file holds it: the type, its grades, and the
// components and ratios of each grade. Texts are kept exactly as read or as
// stored; absent elements of a file read as empty texts, 0 and false.

struct ExchangeComponent {
    double minConc = 0;
    double maxConc = 0;
    QString name;         // name in the chromatography method, the matching key
    QString gostName;     // name in the standard
    bool enabled = false; // true: switched off
    bool isGroup = false;
};

// A ratio names its two ends by their method names; on import they are looked
// up among the components of the same grade.
struct ExchangeDivide {
    double minConc = 0;
    double maxConc = 0;
    QString name1; // dividend
    QString name2; // divisor
    bool enabled = false;
    bool isGroup1 = false;
    bool isGroup2 = false;
};

struct ExchangeMix {
    QString name;
    QString comment;
    QList<ExchangeComponent> components;
    QList<ExchangeDivide> divides;
};

struct ExchangeTheme {
    QString name;
    QString comment;
    bool gostTheme = false; // true: a type created by the user
    QList<ExchangeMix> mixes;
};
