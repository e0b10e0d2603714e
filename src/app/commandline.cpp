#include "commandline.h"

#include "version.h"

#include <QTextStream>

#include <cstring>

namespace CommandLine {

namespace {

void printHelp(QTextStream &out)
{
    out << "usage: VelmarIdent2 [FILE.chr]\n"
           "   or: VelmarIdent2 --help | --version\n"
           "\n"
           "The desktop program of VelmarIdent: identifies the type and grade of a mixture\n"
           "from a chromatogram. FILE.chr is opened for concentration source 1; a running\n"
           "copy of the same user is brought forward and given the file instead.\n"
           "\n"
           "Options:\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Catalogue:\n"
           "  velmarbase2.db beside the program when it is there. Installed: the file named\n"
           "  by Path in the group [Catalogue] of ~/.config/Orvikon/VelmarIdent.conf, then\n"
           "  of /etc/xdg/Orvikon/VelmarIdent.conf; else the lab's catalogue\n"
           "  /var/lib/velmarident/velmarbase2.db; else a personal catalogue in\n"
           "  ~/.local/share/Orvikon/VelmarIdent/, made from the example and named in the\n"
           "  status bar, unless AllowPersonal=false in [Catalogue] of the system's file.\n";
}

} // namespace

std::optional<int> answer(int argc, char *argv[])
{
    // Only as the program's one argument: a chromatogram may have any name.
    if (argc != 2)
        return std::nullopt;
    QTextStream out(stdout);
    if (std::strcmp(argv[1], "--help") == 0) {
        printHelp(out);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        out << "VelmarIdent2 " << GetExeVersion() << "\n";
        return 0;
    }
    return std::nullopt;
}

} // namespace CommandLine
