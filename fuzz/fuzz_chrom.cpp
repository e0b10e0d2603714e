// libFuzzer target: any bytes as a chromatogram. The module lives across runs,
// as in the program, so what one file leaves behind meets the next one.

#include "dialogs.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TChromModule *module = new TChromModule();
    static unsigned runs = 0;

    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Mostly the program's own call, now and then without signal or method.
    const unsigned run = runs++;
    module->LoadChromFromStream(stream, run % 4 != 1, run % 4 != 2, true);

    // Everything the rest of the program reads after a load.
    volatile double sink = 0;
    for (int i = 0; i < module->IdentCount(); ++i)
        sink = sink + module->ChromIdent[i].dConc1
               + module->MethodCompName(module->ChromIdent[i].iComp_Index).size();
    for (int i = 0; i <= module->Chrom.iChrom_Ident; ++i)
        sink = sink + module->ChromIdent[i].dConc4;
    for (int i = 0; i <= module->Chrom.iChrom_Group; ++i)
        sink = sink + module->MethodGroupName(module->ChromGroup[i].iComp_Index).size();
    for (int i = 0; i < module->method.iMax_Comp; ++i)
        sink = sink + RecordText(module->methCOMPS[i].CompInfo.szComp_Name).size();
    for (int i = 0; i < module->method.iMax_Group; ++i)
        sink = sink + RecordText(module->methGROUPS[i].GroupInfo.szGroup_Name).size();
    for (int c = 0; c < module->ChannelCount(); ++c)
        for (rec::Integer sample : module->Signal[c])
            sink = sink + sample;
    sink = sink + RecordText(module->Chrom.szProba).size()
           + RecordText(module->Chrom.szNameMan).size()
           + RecordText(module->Chrom.szProbaPlace).size() + module->PeakCount()
           + double(RecordDateTime(module->Chrom.dtDateTime).isValid());
    return 0;
}
