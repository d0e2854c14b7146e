// The run's figures beside the bar: the time left at the pace so far with pauses left out,
// the words they are shown in, and the tenths a line on a pipe is written at.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "session/progress_text.h"
#include "session/progress_tracking_events.h"
#include "session/time_left.h"

namespace quobix::test {
namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// Checks the time left, its wording and the events that feed it, on a clock that moves only when a
// test adds to `now`. The estimate is first tested alone with tables of cases, then the text and
// the milestones, and last ProgressTrackingEvents, which turns a run's events into figures for a
// recording front end. reader() hands out a function that reads this very object, so the clock
// must outlive whatever holds the reader and must not be moved meanwhile.
struct ManualClock {
    Clock::time_point now{};
    TimeLeftEstimate::Clock reader() {
        return [this] { return now; };
    }
};

// `done` and `total` include the `doneBefore` items that an earlier run finished. No expected
// value means there is no pace to go by yet.
struct EstimateCase {
    const char* what;
    std::size_t doneBefore;
    // Seconds run, then seconds paused, then seconds run again, before asking.
    int running;
    int paused;
    int runningAgain;
    bool stillPaused;
    std::size_t done;
    std::size_t total;
    std::optional<seconds> expected;
};

TEST(TimeLeftEstimate, GoesByThePaceOfThisRunsItemsWithPausesLeftOut) {
    // Running time divided by this run's items, times the items left, rounded up. With 6 done
    // before and 8 of 10 after 20 s: 20 / 2 * 2 = 20 s. With 3 of 4 after 10 s: 3.3 becomes 4 s.
    // Counting the 300 s pause would turn the third case's 30 s into 480 s.
    const std::vector<EstimateCase> cases{
        {"nothing through yet", 0, 55, 0, 0, false, 0, 5, std::nullopt},
        {"one of five in 10 s", 0, 10, 0, 0, false, 1, 5, seconds{40}},
        {"a pause is not the run's time", 0, 10, 300, 10, false, 2, 5, seconds{30}},
        {"frozen while paused", 0, 10, 300, 0, true, 1, 5, seconds{40}},
        {"rounded up to the second", 0, 10, 0, 0, false, 3, 4, seconds{4}},
        {"an earlier run's items took none of this run's time", 6, 20, 0, 0, false, 8, 10,
         seconds{20}},
        {"only earlier items through", 6, 20, 0, 0, false, 6, 10, std::nullopt},
        {"all through", 0, 10, 0, 0, false, 5, 5, seconds{0}},
    };
    for (const EstimateCase& c : cases) {
        ManualClock clock;
        TimeLeftEstimate estimate(clock.reader());
        estimate.start(c.doneBefore);
        clock.now += seconds{c.running};
        if (c.paused > 0 || c.stillPaused) {
            estimate.setPaused(true);
            clock.now += seconds{c.paused};
            if (!c.stillPaused) {
                estimate.setPaused(false);
            }
        }
        clock.now += seconds{c.runningAgain};
        EXPECT_EQ(estimate.timeLeft(c.done, c.total), c.expected) << c.what;
    }
}

// Failed items are among the done ones, so 3 of 10 with 1 failed leaves 7. A pause hides the time,
// and so does a finished run. From an hour up, seconds are rounded up to minutes: 3 h 59 s reads
// 3小时01分.
TEST(ProgressText, SaysDoneFailedLeftAndTheTimeOrThePause) {
    const struct {
        RunProgressFigures figures;
        const char* expected;
    } cases[]{
        {{0, 0, 5, false, std::nullopt}, "已完成 0/5，失败 0，剩余 5，正在估算剩余时间"},
        {{3, 1, 10, false, seconds{125}}, "已完成 3/10，失败 1，剩余 7，预计还需 2分05秒"},
        {{3, 1, 10, true, seconds{125}}, "已完成 3/10，失败 1，剩余 7，已暂停"},
        {{9, 0, 10, false, seconds{45}}, "已完成 9/10，失败 0，剩余 1，预计还需 45秒"},
        {{10, 2, 10, false, seconds{0}}, "已完成 10/10，失败 2，剩余 0"},
        {{1, 0, 1000, false, seconds{3 * 3600 + 59}},
         "已完成 1/1000，失败 0，剩余 999，预计还需 3小时01分"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressText(c.figures), c.expected);
    }
}

TEST(ProgressMilestones, OneLinePerTenthReachedAndTheLastItem) {
    ProgressMilestones milestones;
    std::vector<std::size_t> due;
    for (std::size_t done = 0; done <= 25; ++done) {
        if (milestones.due(done, 25)) {
            due.push_back(done);
        }
    }
    // A tenth of 25 is 2.5 items, so each line falls on the first whole item at or past a multiple
    // of it: 2.5 gives 3, 5 gives 5, 7.5 gives 8.
    EXPECT_EQ(due, (std::vector<std::size_t>{3, 5, 8, 10, 13, 15, 18, 20, 23, 25}));

    ProgressMilestones small;  // fewer items than tenths: every item is a line
    EXPECT_TRUE(small.due(1, 3));
    EXPECT_TRUE(small.due(2, 3));
    EXPECT_TRUE(small.due(3, 3));
    EXPECT_FALSE(small.due(3, 3)) << "the same figures twice";
}

// Keeps the figures in the order they arrive, so a test sees each update and not just the last.
class FiguresRecorder : public RunEvents {
public:
    void progressFigures(const RunProgressFigures& figures) override { seen.push_back(figures); }
    std::vector<RunProgressFigures> seen;
};

TEST(ProgressTrackingEvents, CountsFailuresAndPausesAndTimesTheRunBetweenThem) {
    ManualClock clock;
    FiguresRecorder frontEnd;
    ProgressTrackingEvents events(frontEnd, clock.reader());

    events.pauseCaptionChanged(kPauseCaption);  // the run clears a pause left behind first
    events.runPhaseChanged(RunPhase::Running);
    events.progress(0, 4);
    clock.now += seconds{10};
    // The failure arrives before the progress that counts its item. It sends no figures itself,
    // but the next ones include it.
    events.itemStateChanged(1, 0, ItemState::Failed, "详情页打不开");
    events.progress(1, 4);
    // The caption names what the button would do next, so the resume caption means the run is now
    // paused.
    events.pauseCaptionChanged(kResumeCaption);
    clock.now += seconds{600};
    events.pauseCaptionChanged(kPauseCaption);
    clock.now += seconds{10};
    events.progress(2, 4);

    // One entry for each progress call, pause and resume within the run. After 10 s with 1 of 4
    // done, 10 / 1 * 3 = 30 s are left, and the pause doesn't change that. After 20 s of running
    // with 2 done, 20 / 2 * 2 = 20 s.
    const std::vector<RunProgressFigures> expected{
        {0, 0, 4, false, std::nullopt}, {1, 1, 4, false, seconds{30}}, {1, 1, 4, true, seconds{30}},
        {1, 1, 4, false, seconds{30}},  {2, 1, 4, false, seconds{20}},
    };
    EXPECT_EQ(frontEnd.seen, expected);

    // The next run starts from nothing.
    events.runPhaseChanged(RunPhase::Idle);
    events.runPhaseChanged(RunPhase::Running);
    events.progress(0, 2);
    // The failure count is back to 0 and the old pace is gone, so there is no time left to show
    // until an item is through.
    EXPECT_EQ(frontEnd.seen.back(), (RunProgressFigures{0, 0, 2, false, std::nullopt}));
}

}  // namespace
}  // namespace quobix::test
