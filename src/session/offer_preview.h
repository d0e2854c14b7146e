#pragma once
// 预览: one offer through the whole pipeline as the next run would take it, to show the
// seller the item's final values before a run (harvest/run/offer_preview.h); the inputs are
// the session's (HarvestSession::itemInputs).

#include "harvest/run/offer_preview.h"  // IWYU pragma: export
