#include "netcdflibrary.h"

#include "runtimelibrary.h"

std::optional<NetCdfLibrary> NetCdfLibrary::load(const QString &soname, QString &error)
{
    RuntimeLibrary library(soname);
    NetCdfLibrary nc;
    library.resolve(nc.nc_open_mem, "nc_open_mem");
    library.resolve(nc.nc_close, "nc_close");
    library.resolve(nc.nc_strerror, "nc_strerror");
    library.resolve(nc.nc_inq_varid, "nc_inq_varid");
    library.resolve(nc.nc_inq_var, "nc_inq_var");
    library.resolve(nc.nc_inq_vardimid, "nc_inq_vardimid");
    library.resolve(nc.nc_inq_dimlen, "nc_inq_dimlen");
    library.resolve(nc.nc_get_var_float, "nc_get_var_float");
    library.resolve(nc.nc_get_var_double, "nc_get_var_double");
    library.resolve(nc.nc_get_var_text, "nc_get_var_text");
    library.resolve(nc.nc_inq_att, "nc_inq_att");
    library.resolve(nc.nc_inq_attid, "nc_inq_attid");
    library.resolve(nc.nc_get_att_text, "nc_get_att_text");
    library.resolve(nc.nc_get_att_float, "nc_get_att_float");
    library.resolve(nc.nc_get_att_double, "nc_get_att_double");
    if (!library.error().isEmpty()) {
        error =
            QStringLiteral("не загружается библиотека netCDF %1: %2").arg(soname, library.error());
        return std::nullopt;
    }
    error.clear();
    return nc;
}

QString NetCdfLibrary::soname()
{
    return QStringLiteral(VELMAR_NETCDF_SONAME);
}

const NetCdfLibrary *NetCdfLibrary::get()
{
    const LoadedOnce<NetCdfLibrary> &once = LoadedOnce<NetCdfLibrary>::get();
    return once.functions ? &*once.functions : nullptr;
}

QString NetCdfLibrary::loadError()
{
    return LoadedOnce<NetCdfLibrary>::get().error;
}
