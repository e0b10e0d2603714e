#include "insertratio.h"

#include "tdbmodule.h"

int insertRatio(TDBModule &module, int mix, int dividend, int divisor, double min, double max,
                bool off)
{
    return module.IdentInsert(QStringLiteral("Divides"),
                              {{QStringLiteral("CompIndex1"), dividend},
                               {QStringLiteral("CompIndex2"), divisor},
                               {QStringLiteral("Mix"), mix},
                               {QStringLiteral("Enabled"), off},
                               {QStringLiteral("MinConc"), min},
                               {QStringLiteral("MaxConc"), max}},
                              QStringLiteral("Divide"));
}
