#pragma once
// The addresses the desktop program's browser may open: what the seller typed or clicked,
// as an address of the web (web/browser_address.h), or "" for anything else.

#include "web/browser_address.h"  // IWYU pragma: export
