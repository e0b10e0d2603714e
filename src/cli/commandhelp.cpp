/*
 * Keeps the usage text of each command in a fixed table and returns the text for a command name.
 * commandHelp walks the table in order and compares names with strcmp. The name must therefore
 * match exactly, letter case included, and the first entry with that name wins. Every text is a
 * string literal with static storage, so the returned pointer stays valid for the whole run and
 * needs no freeing. An unknown name gives an empty string, never a null pointer.
 */
#include "commandhelp.h"

#include <cstring>

namespace {

// One table entry: the command name exactly as typed on the command line, and its complete help
// text.
struct Help {
    const char *command;
    const char *text;
};

// The table holds thirteen commands. Each text is built from adjacent literals joined into one
// string. It starts with a "usage:" line and ends with an "example:" line and a newline, so it can
// be printed unchanged. Line breaks are written into the text as "\n" and nothing here rewraps
// them. Option descriptions start two blanks in, with continuation lines indented to their
// description column. Some texts end by listing the exit codes, where 1 is always wrong usage.
const Help helps[] = {
    {"init-db", "usage: velmarident init-db PATH [--example]\n"
                "Creates an empty catalogue at PATH: a new file, or the schema in an\n"
                "existing empty database on a server (postgresql://user@host/velmar).\n"
                "  --example   fill it with the example types\n"
                "example: velmarident init-db lab.db --example\n"},
    {"method", "usage: velmarident method FILE.met [--json]\n"
               "Lists the component and group names of a method, in method order.\n"
               "  --json      one JSON object instead of text\n"
               "example: velmarident method gases.met\n"},
    {"chrom", "usage: velmarident chrom FILE... [--json] [--signal]\n"
              "Shows each chromatogram's header, identified components and groups, under\n"
              "its path as given: a *.chr, an ANDI/AIA file (*.cdf) or a peak table (*.csv,\n"
              "*.txt; see the README), whose peak names are its method.\n"
              "  --json      one JSON object per file\n"
              "  --signal    also read the signal and sum up each channel\n"
              "example: velmarident chrom day/probe1.chr day/probe2.chr\n"},
    {"types", "usage: velmarident types [--json] [--grades]\n"
              "Lists the catalogue's types: name, standard or user, number of grades.\n"
              "  --grades    also each type's grades with their number (\"№ сорта\")\n"
              "  --json      one JSON object per type: schema, name, user, grade_count\n"
              "              and with --grades grades: [{number, name}]\n"
              "example: velmarident types --grades\n"},
    {"identify",
     "usage: velmarident identify --type NAME|all [--conc 1|2|3|4] [--json]\n"
     "           [--summary OUT.csv|OUT.xlsx] [-r] [--include PATTERN] [--files-from LIST|-]\n"
     "           [--] PATH...\n"
     "       velmarident identify --type-name NAME ... (the same, NAME always a name)\n"
     "Compares chromatograms with every grade of a type and lists the matching grades;\n"
     "the closest is marked \"*\". A file is a *.chr, an ANDI/AIA *.cdf or a peak table\n"
     "*.csv/*.txt. A PATH that is a folder stands for its *.chr and *.cdf files (the\n"
     "extension in any letter case) in name order. Files that cannot be used are\n"
     "reported and the others go on; a closing line on stderr counts them.\n"
     "  --type NAME        the type, its name without surrounding blanks, letter case\n"
     "                     ignored when no type has exactly that name\n"
     "  --type all         every type: each file gets the type whose closest grade is\n"
     "                     closest, types exactly as close are named beside it, and a\n"
     "                     file no type fits has no grade\n"
     "  --type-name NAME   the type NAME as --type finds it, where \"all\" is a name\n"
     "                     too: a type that is itself named \"all\" is chosen so\n"
     "  --conc N           the concentration of the chromatogram: 1 (default) … 4\n"
     "  --json             one JSON object per file (see docs/identify-json.md)\n"
     "  --summary OUT      also one table of the batch, CSV (\";\", decimal comma, UTF-8\n"
     "                     with BOM) or XLSX by the extension; the earlier file is\n"
     "                     replaced only by a complete one\n"
     "  -r, --recursive    folders with their sub-folders\n"
     "  --include PATTERN  a folder also stands for its files matching PATTERN\n"
     "                     (\"*.csv\"); may be given more than once\n"
     "  --files-from LIST  also the paths in LIST, one a line; \"-\" reads them from\n"
     "                     standard input (a chromatogram itself is never read from it)\n"
     "  --                 ends the options: what follows are paths\n"
     "exit codes: 0 every file graded or without a grade; 1 wrong usage; 2 a file\n"
     "could not be used, or the output could not be written\n"
     "example: velmarident identify --type \"Бензины автомобильные\" -r --summary day.xlsx "
     "2026-12-12/\n"},
    {"export-type", "usage: velmarident export-type --type NAME FILE.xml\n"
                    "Writes one type to an exchange file (through a temporary file).\n"
                    "example: velmarident export-type --type \"Дизельное топливо\" diesel.xml\n"},
    {"import-type",
     "usage: velmarident import-type FILE.xml [--name NEW] [--replace]\n"
     "Creates a user type for every type of the exchange file, all or none. A name\n"
     "that a type of the catalogue already has (letter case ignored) is refused.\n"
     "  --name NEW  give the created type this name\n"
     "  --replace   put the file's type in place of the user type of its name, in one\n"
     "              transaction: its grades, components and ratios become the file's;\n"
     "              a standard type is never replaced\n"
     "example: velmarident import-type diesel.xml --replace\n"},
    {"report", "usage: velmarident report catalogue --type NAME [--grades current|all|A-B]\n"
               "           [--type-comment] [--grade-comment] [--no-components] -o OUT.pdf\n"
               "       velmarident report result --type NAME [--conc N] [--range best|all]\n"
               "           [--no-table] [--no-graph] [--conclusion TEXT] [--operator TEXT]\n"
               "           FILE.chr -o OUT.pdf\n"
               "       velmarident report compare --type NAME --grade NAME [--conc N]\n"
               "           [--no-table] [--no-graph] [--conclusion TEXT] [--operator TEXT]\n"
               "           FILE.chr -o OUT.pdf\n"
               "Writes one of the three reports as PDF.\n"
               "example: velmarident report result --type Бензины day/probe1.chr -o probe1.pdf\n"},
    {"copy-catalogue",
     "usage: velmarident copy-catalogue FROM TO [--dry-run]\n"
     "Copies a whole catalogue, keys and all, between a file and a server\n"
     "(postgresql://...) or two files, in one transaction on TO, and shows the rows\n"
     "and a checksum of each table on both sides. TO must hold no types: a new\n"
     "file, or a server database made with init-db.\n"
     "  --dry-run   read FROM and check TO; write nothing\n"
     "example: velmarident copy-catalogue velmarbase2.db postgresql://it@db/velmar\n"},
    {"history", "usage: velmarident history [--since DATE] [--type NAME] [--json]\n"
                "Lists the catalogue's audit trail, oldest first: the time (UTC), the login,\n"
                "INSERT, UPDATE or DELETE, the table and key, the type, and what changed.\n"
                "On a server the login is the server's; in a file it is the login of the\n"
                "user whose program made the change (\"?\" when another program wrote it).\n"
                "The rows one command wrote (an import with --replace, components added\n"
                "from the method, a duplicated type, an undo) follow one line\n"
                "\"CHANGE SET n\", indented.\n"
                "  --since DATE  only changes at or after DATE (YYYY-MM-DD, or\n"
                "                YYYY-MM-DDTHH:MM[:SS], UTC)\n"
                "  --type NAME   only changes of that type's rows (letter case ignored when\n"
                "                no change names it exactly)\n"
                "  --json        one JSON object per change: schema, time, login, action,\n"
                "                table, key, change_set, type, changed (columns), old and\n"
                "                new (values); the rows of one command share change_set\n"
                "example: velmarident history --since 2026-12-01 --type Бензины\n"},
    {"fingerprint",
     "usage: velmarident fingerprint\n"
     "Prints the catalogue's content fingerprint: SHA-256 over its types, grades,\n"
     "components and ratios, whatever their keys, order or location. Two catalogues\n"
     "with the same fingerprint hold the same content (a file and its server copy).\n"
     "example: velmarident --db postgresql://it@db/velmar fingerprint\n"},
    {"check", "usage: velmarident check [--json]\n"
              "Checks the catalogue for monitoring without changing it: the schema (tables,\n"
              "columns, triggers, version), the login's rights, the integrity (quick_check of\n"
              "a file; keys and audit trail), and prints the location, schema version,\n"
              "revision, fingerprint and rights, then every problem found.\n"
              "  --json      one JSON object: schema, healthy, catalogue, schema_version,\n"
              "              program_schema_version, revision, fingerprint, login, rights,\n"
              "              problems\n"
              "exit codes: 0 healthy; 1 wrong usage; 2 not healthy\n"
              "example: velmarident --db /var/lib/velmarident/velmarbase2.db check --json\n"},
    {"upgrade-catalogue",
     "usage: velmarident upgrade-catalogue [--dry-run] [LOCATION]\n"
     "Brings a catalogue (a file, or postgresql://... run as the catalogue's owner)\n"
     "up to this program's schema in one transaction, gives the roles velmar_editor\n"
     "and velmar_reader their rights on what it adds, records one UPGRADE row in\n"
     "the audit trail and prints what it did. A file is copied to FILE.vN.bak first.\n"
     "Without LOCATION the catalogue found as for every command (or --db).\n"
     "  --dry-run   do everything in a transaction that is rolled back\n"
     "exit codes: 0 upgraded or already current; 1 wrong usage; 2 failed, nothing\n"
     "changed\n"
     "example: velmarident upgrade-catalogue postgresql://velmar_admin@db/velmar\n"},
};

} // namespace

// command must point to a nul-terminated string, since it is handed to strcmp unchecked. The
// search is linear over the table and stops at the first entry whose name equals command.
const char *commandHelp(const char *command)
{
    for (const Help &help : helps)
        if (std::strcmp(help.command, command) == 0)
            return help.text;
    // The caller can tell that no text exists by testing for an empty string, not for null.
    return "";
}
