#pragma once
// A run's choices given as flags, as the command line takes them: the Generation wizard's
// choices and the description options, over the settings file for this run only. Read here
// into the wizard's page and the options, and checked against the choices of the run a
// resume goes on with.

#include <optional>
#include <string>
#include <utility>

#include "base/result.h"
#include "session/run_choices.h"

namespace quobix {

class Options;

struct RunFlags {
    std::string kind;  // "4", "5" or empty (the settings file's kind)
    bool removeBrand = false;
    bool brandOther = false;
    bool hiddenLink = false;
    bool swapPictures = false;
    std::string price;  // "OP NUMBER", OP one of 加 减 乘 除; empty: no adjustment
    std::string round;  // "yuan", "cent" or empty
    bool descriptionPictures = false;
    bool mobileDescription = false;
    std::string links;  // "keep", "remove", "replace=ADDRESS" or empty
};

// Why a links text is none of "keep", "remove" or "replace=ADDRESS" (ADDRESS not empty), in
// the seller's words; "" when it is one.
std::string linksRefusal(const std::string& text);

// The wizard's choices as the flags give them; the price is read, and refused with the
// seller's words, as the desktop wizard reads its number box.
Result<WizardOptions> wizardOptionsOf(const RunFlags& flags);

// The description flags over `options`, for this run.
void applyDescriptionFlags(const RunFlags& flags, Options& options);

// The first flag (whose wizard choices are `given`) that says otherwise than the unfinished
// run's `choices`, as typed; std::nullopt when every one given agrees. A flag left out
// agrees.
std::optional<std::string> contradictedChoice(const RunFlags& flags, const WizardOptions& given,
                                              const RunChoices& choices);

}  // namespace quobix
