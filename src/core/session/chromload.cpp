#include "chromload.h"

#include "tchrommodule.h"

ChromLoad ChromLoad::of(const TChromModule &chrom, bool opened)
{
    ChromLoad load;
    load.opened = opened;
    load.obsolete = chrom.OldChrom;
    load.damaged = chrom.LastChromReadFailed();
    load.methodFailed = chrom.LastMethodReadFailed();
    load.problems = chrom.LoadProblems();
    return load;
}

QString ChromLoad::absentConcentration(const TChromModule &chrom, int concNumber)
{
    const int held = chrom.Source.concentrations;
    if (concNumber <= held)
        return {};
    return QStringLiteral("В файле нет концентрации %1: в нём %2")
        .arg(concNumber)
        .arg(held == 1 ? QStringLiteral("только концентрация 1")
                       : QStringLiteral("концентрации 1–%1").arg(held));
}

ChromLoad ChromLoad::of(const TChromModule &chrom, bool opened, int concNumber)
{
    ChromLoad load = of(chrom, opened);
    if (load.usable()) {
        if (const QString absent = absentConcentration(chrom, concNumber); !absent.isEmpty()) {
            load.concAbsent = true;
            load.problems.append(VelmarError(absent, {}, VelmarError::Kind::Usage));
        }
    }
    return load;
}
