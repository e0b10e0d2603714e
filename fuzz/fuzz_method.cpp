// libFuzzer target: any bytes as a method file.

#include "dialogs.h"
#include "recordfields.h"
#include "tchrommodule.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TChromModule *module = new TChromModule();

    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    module->LoadMethodFromStream(stream);

    volatile double sink = 0;
    for (int i = 0; i < module->method.iMax_Comp; ++i) {
        const TChromComp &comp = module->methCOMPS[i];
        sink =
            sink + RecordText(comp.CompInfo.szComp_Name).size() + double(comp.GradPointList.size());
        for (const TYPE_COMP_POINT &point : comp.GradPointList)
            sink = sink + point.dGrad_Conc;
    }
    for (int i = 0; i < module->method.iMax_Group; ++i)
        sink = sink + module->MethodGroupName(i).size()
               + double(module->methGROUPS[i].GradPointList.size());
    return 0;
}
