#include "insertratio.h"

#include "tdbmodule.h"

int insertRatio(TDBModule &module, int mix, int dividend, int divisor, double min, double max,
                bool off)
{
    return int(module.IdentCommand(
        QStringLiteral("INSERT INTO Divides (CompIndex1,CompIndex2,Mix,Enabled,MinConc,MaxConc)"
                       " VALUES (:A,:B,:Mix,:Enabled,:Min,:Max)"),
        {{QStringLiteral("A"), dividend},
         {QStringLiteral("B"), divisor},
         {QStringLiteral("Mix"), mix},
         {QStringLiteral("Enabled"), off},
         {QStringLiteral("Min"), min},
         {QStringLiteral("Max"), max}}));
}
