#pragma once

#include <QString>

#include <optional>

#include <netcdf.h>
#include <netcdf_mem.h>

// The functions of the netCDF library the ANDI/AIA reader calls, taken from
// the library when the first such file is read: a run that reads no ANDI file
// does not load netCDF and everything it depends on (HDF5, curl, ...).
struct NetCdfLibrary {
    decltype(&::nc_open_mem) nc_open_mem = nullptr;
    decltype(&::nc_close) nc_close = nullptr;
    decltype(&::nc_strerror) nc_strerror = nullptr;
    decltype(&::nc_inq_varid) nc_inq_varid = nullptr;
    decltype(&::nc_inq_var) nc_inq_var = nullptr;
    decltype(&::nc_inq_vardimid) nc_inq_vardimid = nullptr;
    decltype(&::nc_inq_dimlen) nc_inq_dimlen = nullptr;
    decltype(&::nc_get_var_float) nc_get_var_float = nullptr;
    decltype(&::nc_get_var_double) nc_get_var_double = nullptr;
    decltype(&::nc_get_var_text) nc_get_var_text = nullptr;
    decltype(&::nc_inq_att) nc_inq_att = nullptr;
    decltype(&::nc_inq_attid) nc_inq_attid = nullptr;
    decltype(&::nc_get_att_text) nc_get_att_text = nullptr;
    decltype(&::nc_get_att_float) nc_get_att_float = nullptr;
    decltype(&::nc_get_att_double) nc_get_att_double = nullptr;

    // The netCDF library this program was built with, loaded on the first
    // call (once for the process, whichever thread asks first); nullptr when
    // it cannot be loaded.
    static const NetCdfLibrary *get();
    // Why get() gives nullptr, naming the library: a clause (lower case) to
    // follow the reader's heading.
    static QString loadError();

    // netCDF by the file name the dynamic linker finds it by; nothing, and
    // the reason in error, when that library cannot be loaded or lacks a
    // function.
    static std::optional<NetCdfLibrary> load(const QString &soname, QString &error);
    // The file name get() loads.
    static QString soname();
};
