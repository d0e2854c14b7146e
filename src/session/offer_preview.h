#pragma once
// 预览 as the front end shows it (harvest/run/offer_preview.h); the session starts it
// (Harvests::startPreview) with the next run's inputs and finishing.

#include "harvest/run/offer_preview.h"  // IWYU pragma: export
