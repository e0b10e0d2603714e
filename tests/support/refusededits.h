#pragma once

class Dialogs;
class TDBModule;

// Shows every edit the module refuses as an error box of the dialogs, with the
// module's text, as the window does: tests of the module itself read the texts
// from their scripted dialogs.
void showRefusedEdits(TDBModule &module, Dialogs &dialogs);
