#pragma once

struct sqlite3;

namespace db {

// Prepares a connection for translated Jet SQL (jet_translator.h):
// - the collation JETNOCASE and jet_like(pattern, value) (text_collation.h);
// - the functions of the language under the names the translator writes (vb_left,
//   vb_format, ...; see jet_functions.cpp), with its semantics: dates are OLE days, True
//   is -1, texts convert to numbers and dates with the regional settings, a Null argument
//   gives Null, and the language's run-time errors fail the statement with their text;
// - Jet's operators: jet_concat (&), jet_add (+ of unknown types), jet_intdiv (\),
//   jet_mod (Mod), jet_power (^), and the aggregates jet_first and jet_last;
// - list_without(list, item), which takes an item out of a ";" list (item_list.h), for
//   statements of the program's own that change many lists at once;
// - double-quoted names stand only for names, never for texts, so that a misspelt column
//   is an error rather than a text.
void registerJetExtensions(sqlite3* db);

}  // namespace db
