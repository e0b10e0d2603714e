#include "identtables.h"

QString cutToWidth(const QString &text, int width)
{
    return text.size() > width ? text.left(width) : text;
}

void InMixRow::cutToWidths()
{
    Name = cutToWidth(Name, NameWidth);
}

void InDBRow::cutToWidths()
{
    Name = cutToWidth(Name, NameWidth);
    Comp1 = cutToWidth(Comp1, CompWidth);
    Comp2 = cutToWidth(Comp2, CompWidth);
    GostName = cutToWidth(GostName, GostNameWidth);
}

void ResultRow::cutToWidths()
{
    MixName = cutToWidth(MixName, MixNameWidth);
}
