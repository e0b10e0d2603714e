#pragma once

class CatalogueController;
class ConnectionController;
class IdentificationController;
class PrintController;

// The controllers the main window works through, built once by the program's
// start-up (or a test's fixture) and handed to the window, which owns none of
// them and outlives none of them.
struct WindowControllers {
    CatalogueController &catalogue;
    IdentificationController &identification;
    PrintController &print;
    // A server catalogue's connection, lost and made again.
    ConnectionController &connection;
};
