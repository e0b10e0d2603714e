#include "refusededits.h"

#include "dialogs.h"
#include "tdbmodule.h"

void showRefusedEdits(TDBModule &module, Dialogs &dialogs)
{
    QObject::connect(&module, &TDBModule::editRefused, &module,
                     [&dialogs](const VelmarError &error) { dialogs.error(error.message()); });
}
