#pragma once
// How far a Harvest run has got with one item of the Item list. The run reports each change
// (RunEvents::itemStateChanged); the list keeps the state with its row until the next run
// starts.

namespace quobix {

enum class ItemState {
    Waiting,    // not taken yet, or taken and cut short by a stop
    Working,    // a worker has taken it
    Succeeded,  // its record joined the run's finished items, bound for the package
    // Its record joined the finished items, but its row lacks what every listable offer has;
    // the reason names what (row_check.h)
    Incomplete,
    Failed,  // it gave no row; a reason says why
    // Not a run's: the catalogue says an earlier run copied the offer. Set while no run
    // goes; the next run's start puts it back to Waiting.
    Copied,
    Duplicate,  // an earlier row holds its offer: harvested once, there
};

}  // namespace quobix
