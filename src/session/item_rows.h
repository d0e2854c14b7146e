#pragma once
// The Item list as the front ends show and edit it: its rows and the model that holds them
// (the list panel edits it, a run locks it), the list file with its import and export and
// their file dialogs' texts, the list the desktop program keeps between its runs, and the
// spreadsheet view. They live in collect/; the front ends take them from here.

#include "collect/item_list.h"         // IWYU pragma: export
#include "collect/item_list_file.h"    // IWYU pragma: export
#include "collect/item_list_store.h"   // IWYU pragma: export (the kept list)
#include "collect/spreadsheet_view.h"  // IWYU pragma: export
