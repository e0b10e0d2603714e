#pragma once

#include <QString>

#include <functional>

// What opening a catalogue has to tell the user although nothing failed: a
// file brought up to the program's schema, an older catalogue opened only for
// reading until IT upgrades it. The catalogue layer shows no box and writes no
// stream: it hands the sentence to the listener the front end set (the tool
// writes it on stderr, the window shows it once). Without a listener the
// sentence is dropped.
namespace CatalogueNotices {

using Listener = std::function<void(const QString &text)>;

// Sets the listener for the whole process (replacing an earlier one); an empty
// function removes it.
void setListener(Listener listener);

// Hands a sentence to the listener.
void publish(const QString &text);

} // namespace CatalogueNotices
