#include "identificationresult.h"

#include "cataloguerevision.h"

#include <QFileInfo>

QString IdentifiedChromatogram::fileName() const
{
    return QFileInfo(path).fileName();
}

QString IdentifiedChromatogram::shortDigest() const
{
    return sha256.left(12);
}

const IdentifiedGrade *IdentificationResult::grade(int key) const
{
    for (const IdentifiedGrade &g : grades)
        if (g.key == key)
            return &g;
    return nullptr;
}

QString IdentificationResult::concentrationCaption(int concNumber)
{
    return QStringLiteral("Концентрация %1").arg(concNumber);
}

QString IdentificationResult::catalogueCaption() const
{
    return CatalogueRevision::caption(catalogueLocation, revision);
}

QList<IdentificationResult::Fact> IdentificationResult::facts() const
{
    QString chrom = chromatogram.fileName();
    if (!chromatogram.sha256.isEmpty())
        chrom += QStringLiteral(", SHA-256 ") + chromatogram.shortDigest();
    return {
        {QStringLiteral("Тип смеси"), typeName},
        {QStringLiteral("Источник концентраций"), concentrationCaption(concNumber)},
        {QStringLiteral("Время анализа"), chromatogram.analysisTime},
        {QStringLiteral("Каталог"), catalogueCaption()},
        {QStringLiteral("Версия программы"), programVersion},
        {QStringLiteral("Хроматограмма"), chrom},
    };
}

QStringList IdentificationResult::factLines() const
{
    QStringList lines;
    for (const Fact &fact : facts())
        lines << fact.caption + QStringLiteral(": ") + fact.text;
    return lines;
}
