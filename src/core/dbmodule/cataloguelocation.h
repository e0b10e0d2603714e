#pragma once

#include <QString>
#include <QStringList>

// Where the desktop program and the tool find their catalogue.
//
// A velmarbase2.db beside the executable is used first (a portable copy, the
// build folder). A program that runs from its build folder or a portable copy
// looks nowhere else. An installed program (its executable in <prefix>/bin
// beside <prefix>/share/velmarident) then looks, in this order, at:
// - the catalogue named in the settings, group Catalogue: Url (a server
//   address, postgresql://…, see ServerAddress) or else Path (a file), the
//   user's settings before the system's (/etc/xdg, which IT sets once per
//   machine); an address holding a password is refused, naming the settings
//   file it must be taken out of;
// - the lab's catalogue /var/lib/velmarident/velmarbase2.db;
// - the user's personal catalogue in the user's data folder, made from the
//   example catalogue the first time, unless the system settings say
//   Catalogue/AllowPersonal=false.
// Catalogue/Locked=true in the system's settings makes the system's Path, Url
// and AllowPersonal the only ones that count: a user's own differing setting
// is ignored, and the search says so once (Found::notice), naming both files.
namespace CatalogueLocation {

// The places looked at. standardPlaces() gives the program's own; tests give
// temporary ones.
struct Places {
    QString besideExecutable; // <application dir>/velmarbase2.db
    bool installed = false;   // the program runs from an installed tree
    QString userSettings;     // the user's settings file
    QString systemSettings;   // the system-wide settings file (under /etc/xdg)
    QString labCatalogue;     // /var/lib/velmarident/velmarbase2.db
    QString personalFolder;   // the user's data folder
};

enum class Source { BesideExecutable, Settings, Lab, Personal };

struct Found {
    QString path; // a file, or a server address for a Url from the settings
    Source source = Source::BesideExecutable;
    bool created = false; // the personal catalogue was made from the example just now
    QString settingsFile; // for Source::Settings: the settings file that names it
    // For settings locked by the system: which of the user's settings were
    // ignored, naming both files; empty when nothing was ignored.
    QString notice;

    // For a personal catalogue, the note every start shows: "личный каталог
    // PATH"; empty for the others.
    QString personalNote() const;
};

// The file names of the catalogue and of the settings.
QString fileName();

// The places of this program: its own folder, its settings files, the lab's
// catalogue, the user's data folder.
Places standardPlaces();

// The catalogue to use. Makes the personal catalogue when that is where the
// search ends. Throws VelmarError (kind File) naming each place looked when
// there is none; CatalogueError or ExchangeError when the personal catalogue
// cannot be made.
Found find(const Places &places);

} // namespace CatalogueLocation
