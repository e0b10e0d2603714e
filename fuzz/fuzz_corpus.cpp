// fuzz_corpus DIR: writes the starting corpus of both fuzzers into DIR/chrom
// and DIR/method: small chromatograms and methods from the test writer, with
// stored sizes above and below the defined ones, empty and surplus counts,
// old versions and truncated copies.

#include "chromwriter.h"

#include "recordfields.h"

#include <QDir>

#include <cstdio>

using namespace ChromWriter;

namespace {

MethodImage method(int comps, int groups, int points)
{
    MethodImage image;
    for (int i = 0; i < comps; ++i)
        image.addComp(QStringLiteral("Компонент %1").arg(i), points);
    for (int i = 0; i < groups; ++i)
        image.addGroup(QStringLiteral("Группа %1").arg(i), points);
    return image;
}

ChromImage chrom(const MethodImage &m, int channels, int samples)
{
    ChromImage image;
    SetRecordText(image.header.szNameMan, QStringLiteral("Оператор"));
    SetRecordText(image.header.szProba, QStringLiteral("Проба"));
    image.header.dtDateTime = 46037.5;
    image.signal.assign(size_t(channels), std::vector<rec::Integer>(size_t(samples), 100));
    image.setMethod(m);
    image.calc = QByteArray("calc text");
    image.peaks[0].resize(2);
    image.peaks[1].resize(1);
    for (int i = 0; i < m.method.iMax_Comp; ++i)
        image.addIdent(i, i + 0.5, i + 1.5, i + 2.5, i + 3.5);
    for (int i = 0; i < m.method.iMax_Group; ++i)
        image.addGroup(i, 1, 2, 3, 4);
    image.statics.resize(image.idents.size());
    image.journal.resize(2);
    image.syncCounts();
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_corpus DIR\n");
        return 1;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("chrom"));
    root.mkpath(QStringLiteral("method"));
    int written = 0;
    const auto save = [&](const char *kind, const QString &name, const QByteArray &bytes) {
        if (writeFile(root.filePath(QLatin1String(kind) + QLatin1Char('/') + name), bytes))
            ++written;
    };

    const MethodImage plain = method(3, 2, 2);
    save("method", QStringLiteral("plain.met"), plain.write());
    save("method", QStringLiteral("empty.met"), method(0, 0, 0).write());
    MethodImage longer = plain;
    longer.method.iLong_Method += 40;
    longer.method.iLong_Comp += 8;
    longer.method.iLong_Comp_Point += 8;
    save("method", QStringLiteral("longer.met"), longer.write());
    MethodImage shorter = plain;
    shorter.method.iLong_Method = 15000;
    shorter.method.iLong_Group -= 100;
    shorter.method.iLong_Group_Grad -= 80;
    save("method", QStringLiteral("shorter.met"), shorter.write());
    save("method", QStringLiteral("cut.met"), plain.write().left(17000));

    const ChromImage base = chrom(plain, 2, 64);
    save("chrom", QStringLiteral("plain.chr"), base.write());
    ChromImage old = base;
    old.header.bChrom_Version = 13;
    save("chrom", QStringLiteral("old.chr"), old.write());
    ChromImage sizes = base;
    sizes.header.iLong_DatChrom += 16;
    sizes.header.iLong_Peak -= 41;
    sizes.header.iLong_Ident += 3;
    sizes.header.iLong_Journal -= 6;
    save("chrom", QStringLiteral("sizes.chr"), sizes.write());
    ChromImage bare = chrom(method(0, 0, 0), 0, 0);
    bare.calc.clear();
    bare.journal.clear();
    bare.syncCounts();
    save("chrom", QStringLiteral("bare.chr"), bare.write());
    ChromImage noStatic = base;
    noStatic.statics.clear();
    noStatic.syncCounts();
    save("chrom", QStringLiteral("nostatic.chr"), noStatic.write());
    save("chrom", QStringLiteral("cut.chr"), base.write().left(base.write().size() - 300));
    // A method file also makes a good chromatogram seed and the other way round.
    save("chrom", QStringLiteral("method.met"), plain.write());
    save("method", QStringLiteral("header.chr"), bare.write().left(16000));

    std::printf("fuzz_corpus: %d files\n", written);
    return written > 0 ? 0 : 1;
}
