#include "reportprogram.h"

#include "clicontext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace ReportProgram {

std::string path()
{
    // The running program's own file, links resolved: a link to velmarident
    // elsewhere still finds the report program beside the real one.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(FileName) : self.parent_path() / FileName).string();
}

int exec(char *argv[])
{
    const std::string program = path();
    std::fflush(stdout);
    std::fflush(stderr);
    // Without /proc the program is looked for on the PATH.
    if (program.find('/') == std::string::npos)
        ::execvp(program.c_str(), argv);
    else
        ::execv(program.c_str(), argv);
    const int error = errno;
    std::fprintf(stderr, "%scannot start %s: %s\n", CliContext::Prefix, program.c_str(),
                 std::strerror(error));
    return ExitBadInput;
}

} // namespace ReportProgram
