#include "insertratio.h"
#include "storeconnection.h"

#include "cataloguecolumns.h"
#include "sqlstatement.h"
#include "tdbmodule.h"

int insertRatio(TDBModule &module, int mix, int dividend, int divisor, double min, double max,
                bool off)
{
    return SqlStatement::insert(
               moduleConnection(module),
               CatalogueSql::insert(QStringLiteral("Divides"),
                                    {QStringLiteral("CompIndex1"), QStringLiteral("CompIndex2"),
                                     QStringLiteral("Mix"), QStringLiteral("Enabled"),
                                     QStringLiteral("MinConc"), QStringLiteral("MaxConc")}),
               {{QStringLiteral("CompIndex1"), dividend},
                {QStringLiteral("CompIndex2"), divisor},
                {QStringLiteral("Mix"), mix},
                {QStringLiteral("Enabled"), off},
                {QStringLiteral("MinConc"), min},
                {QStringLiteral("MaxConc"), max}},
               QStringLiteral("Divide"))
        .toInt();
}
