#pragma once
// The Item list as the front ends show and edit it: its rows and the model that holds them
// (the list panel edits it, a run locks it), the list file as read and its file dialogs'
// texts. They live in collect/; the front ends take them from here.

#include "collect/item_list.h"       // IWYU pragma: export
#include "collect/item_list_file.h"  // IWYU pragma: export
