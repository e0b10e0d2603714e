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
