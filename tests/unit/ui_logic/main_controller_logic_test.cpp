// The main controller's decisions that need no window: list answers, the sheet queue, the
// foreground/element states and the tray icon's blink.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/manual_run_loop.h"
#include "foundation/user_defaults.h"
#include "ui_logic/application_presentation.h"
#include "ui_logic/mapping_list_answers.h"
#include "ui_logic/sheet_queue.h"
#include "ui_logic/status_icon_state.h"

namespace garvish {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Rows count from 0, so with a count of 2 the last valid target is 1 and {1, 2, 2} fails, while
// the same move in a list of 3 succeeds.
TEST(MappingListAnswers, CanMoveMappingAsTable) {
    const struct {
        std::int64_t from, to, count;
        bool expected;
    } cases[] = {
        {0, 1, 3, false},  // the first mapping never moves
        {1, 0, 3, false},  // nor is it displaced
        {2, 2, 3, false},  // a move goes somewhere else
        {1, 3, 3, false},  // the target is inside the list
        {1, 2, 3, true},   {2, 1, 3, true},   {1, 2, 2, false},
        {1, 1, 1, false},  {-1, 1, 3, false},  // no selected row
        {3, 1, 3, false},                      // a source outside the list
        {1, -1, 3, false},
    };
    for (const auto& c : cases) {
        // The streamed text names the failing row of the table, which the line number alone could
        // not tell.
        EXPECT_EQ(canMoveMappingFromIndex(c.from, c.to, c.count), c.expected)
            << c.from << " -> " << c.to << " of " << c.count;
    }
}

// The valid range for removal is 1 to count - 1: with three mappings, 1 and 2 pass while 0, 3 and
// -1 do not.
TEST(MappingListAnswers, RemovalAndIndexesOutsideTheList) {
    EXPECT_FALSE(canRemoveMappingAtIndex(0, 3));
    EXPECT_TRUE(canRemoveMappingAtIndex(1, 3));
    EXPECT_TRUE(canRemoveMappingAtIndex(2, 3));
    EXPECT_FALSE(canRemoveMappingAtIndex(3, 3));
    EXPECT_FALSE(canRemoveMappingAtIndex(-1, 3));

    const std::vector<std::shared_ptr<int>> list{std::make_shared<int>(1),
                                                 std::make_shared<int>(2)};
    // Shared pointers compare by address, so this asks for the very element of the list and not
    // for one of equal value.
    EXPECT_EQ(elementAtIndex(list, 1), list[1]);
    EXPECT_EQ(elementAtIndex(list, 2), nullptr);
    EXPECT_EQ(elementAtIndex(list, static_cast<std::uint64_t>(-1)), nullptr);

    EXPECT_EQ(mappingRowForIndex(1, 2), std::optional<std::int64_t>(1));
    // An index equal to the count is already one past the end: two mappings have rows 0 and 1.
    EXPECT_EQ(mappingRowForIndex(2, 2), std::nullopt);
    // The not-found position does not fit a 32-bit row and selects no row.
    EXPECT_EQ(mappingRowForIndex(std::numeric_limits<std::int64_t>::max(), 2), std::nullopt);
    // An empty list has no row at all, so even index 0 must give none.
    EXPECT_EQ(mappingRowForIndex(0, 0), std::nullopt);
}

// Plays the window for the queue and writes down the order of the calls it gets. Its flags decide
// whether a sheet counts as attached; tests flip them by hand to play a user closing a sheet or a
// window that is slow to report one.
class FakeSheetWindow final : public SheetPresenter {
public:
    // A file dialog counts too, although the queue did not open it, which is how the tests block
    // the queue from outside.
    bool hasAttachedSheet() const override { return errorSheetUp || fileDialogUp || alertUp; }
    void activateAndShowMainWindow() override { calls.push_back("front"); }
    void presentErrorSheet(const Error& error) override {
        calls.push_back("sheet " + error.localizedDescription);
        errorSheetUp = true;
    }
    // A question of another window (the conflict alert), opened by its owner: it is attached
    // like any sheet.
    SheetQueue::OpenSheet alert(const std::string& text) {
        // The text is copied because the queue may run this much later, when the caller's string
        // is gone. The window is captured as a plain pointer and so must outlive the stored call.
        // Returning true reports that the alert was really opened.
        return [this, text] {
            calls.push_back("alert " + text);
            alertUp = true;
            return true;
        };
    }
    // The sheet on screen closes, whichever it is.
    void closeSheet() { errorSheetUp = alertUp = false; }
    bool errorSheetUp = false;
    bool fileDialogUp = false;
    bool alertUp = false;
    Calls calls;
};

// Domain and code are the same throughout, so only the text tells one error from another in the
// recorded calls.
Error error(const std::string& text) { return Error{"Test", 1, text}; }

// Each turn brings the window to the front before its sheet opens, so every shown error leaves a
// pair of calls: "front", then "sheet one".
TEST(SheetQueue, ThreeErrorsAreShownOneAtATimeOldestFirst) {
    auto window = std::make_shared<FakeSheetWindow>();
    SheetQueue queue(window);
    queue.presentErrorSheet(error("one"));
    queue.presentErrorSheet(error("two"));
    queue.presentErrorSheet(error("three"));
    EXPECT_EQ(window->calls, (Calls{"front", "sheet one"}));
    // The sheet on screen is not counted as waiting: three errors came, one is shown, two remain.
    EXPECT_EQ(queue.waitingCount(), 2u);

    for (const char* next : {"two", "three"}) {
        window->calls.clear();
        // The flag is lowered before the queue is told, as a closed sheet is no longer attached by
        // the time its end is reported.
        window->errorSheetUp = false;
        queue.sheetDidEnd();
        EXPECT_EQ(window->calls, (Calls{"front", std::string("sheet ") + next}));
    }
    window->calls.clear();
    window->errorSheetUp = false;
    // The end of the last sheet finds nothing waiting: the window must not come to the front
    // again, and the queue must be free for the next error.
    queue.sheetDidEnd();
    EXPECT_TRUE(window->calls.empty());
    EXPECT_FALSE(queue.isShowingSheet());
}

TEST(SheetQueue, AnErrorWaitsWhileAFileDialogIsUp) {
    auto window = std::make_shared<FakeSheetWindow>();
    SheetQueue queue(window);
    window->fileDialogUp = true;
    queue.presentErrorSheet(error("one"));
    EXPECT_TRUE(window->calls.empty());
    // Closing the dialog alone does not show it: the queue is looked at again only when
    // another error comes or an error sheet ends.
    window->fileDialogUp = false;
    EXPECT_TRUE(window->calls.empty());
    // The second error sets the queue going, but the one that has waited longer is shown first.
    queue.presentErrorSheet(error("two"));
    EXPECT_EQ(window->calls, (Calls{"front", "sheet one"}));
    window->errorSheetUp = false;
    queue.sheetDidEnd();
    EXPECT_EQ(window->calls, (Calls{"front", "sheet one", "front", "sheet two"}));
}

// Shows that the window's own report is not enough: the queue has to remember that it opened a
// sheet until it is told of the end.
TEST(SheetQueue, AWindowThatReportsItsSheetLateStillGetsOneAtATime) {
    auto window = std::make_shared<FakeSheetWindow>();
    SheetQueue queue(window);
    queue.presentErrorSheet(error("one"));
    window->errorSheetUp = false;  // the sheet is not attached yet
    // The window now claims to have no sheet, so a queue that trusted it alone would put "two"
    // over "one".
    queue.presentErrorSheet(error("two"));
    EXPECT_EQ(window->calls, (Calls{"front", "sheet one"}));
}

// Errors and alerts share one queue: whatever arrives while a sheet is up, of either kind,
// is shown after it, in the order of arrival.
TEST(SheetQueue, ErrorsAndAlertsTakeTurnsInTheirOrderOfArrival) {
    const struct {
        const char* what;
        std::vector<std::string> arrivals;  // "E..." an error, "A..." an alert
    } cases[] = {
        {"an error during an alert comes after it", {"A1", "E1"}},
        {"an alert during an error sheet waits for it", {"E1", "A1"}},
        {"several of each, interleaved", {"A1", "E1", "A2", "E2", "E3", "A3"}},
        {"alerts alone, as several conflicting files give", {"A1", "A2", "A3"}},
    };
    // Each case gets a window and a queue of its own, so a sheet left over from one case cannot
    // hold back the next.
    for (const auto& c : cases) {
        auto window = std::make_shared<FakeSheetWindow>();
        SheetQueue queue(window);
        Calls shown;
        for (const std::string& arrival : c.arrivals) {
            // The first letter picks the kind, and the expected call is noted in order of arrival:
            // "A1", "E1" gives "alert A1", "sheet E1".
            if (arrival[0] == 'E') {
                queue.presentErrorSheet(error(arrival));
                shown.push_back("sheet " + arrival);
            } else {
                queue.presentSheet(window->alert(arrival));
                shown.push_back("alert " + arrival);
            }
        }
        // The first arrival finds the queue free and is shown at once, whichever kind it is; the
        // others are only counted as waiting.
        EXPECT_EQ(window->calls, (Calls{"front", shown[0]})) << c.what;
        EXPECT_EQ(queue.waitingCount(), c.arrivals.size() - 1) << c.what;
        // Starts at 1 because turn 0 was shown on arrival. For "A1", "E1" the loop runs once and
        // expects "front", "sheet E1".
        for (std::size_t i = 1; i < shown.size(); ++i) {
            window->calls.clear();
            window->closeSheet();
            queue.sheetDidEnd();
            EXPECT_EQ(window->calls, (Calls{"front", shown[i]})) << c.what << ", turn " << i;
        }
        // One more end than there are sheets waiting: the queue runs dry and lets go of the
        // window.
        window->calls.clear();
        window->closeSheet();
        queue.sheetDidEnd();
        EXPECT_TRUE(window->calls.empty()) << c.what;
        EXPECT_FALSE(queue.isShowingSheet()) << c.what;
    }
}

// The alert's opener must not even run while the dialog is up, or "alert one" would be among the
// calls.
TEST(SheetQueue, AnAlertWaitsWhileAFileDialogIsUpAsAnErrorDoes) {
    auto window = std::make_shared<FakeSheetWindow>();
    SheetQueue queue(window);
    window->fileDialogUp = true;
    queue.presentSheet(window->alert("one"));
    EXPECT_TRUE(window->calls.empty());
    EXPECT_EQ(queue.waitingCount(), 1u);
    window->fileDialogUp = false;
    // The new arrival starts the queue again; the alert goes first and the error takes its place
    // as the one waiting.
    queue.presentErrorSheet(error("two"));
    EXPECT_EQ(window->calls, (Calls{"front", "alert one"}));
    EXPECT_EQ(queue.waitingCount(), 1u);
}

TEST(SheetQueue, AnAlertThatReportsItselfLateStillHoldsTheOthersBack) {
    auto window = std::make_shared<FakeSheetWindow>();
    SheetQueue queue(window);
    bool opened = false;
    // The assignment inside the return both notes that the opener ran and reports success. It
    // leaves the window's flags alone, so the window still denies having a sheet.
    queue.presentSheet([&] { return opened = true; });  // not attached yet when asked
    queue.presentErrorSheet(error("two"));
    EXPECT_TRUE(opened);
    // The opener records nothing itself, so the single "front" is the alert's turn; a second one
    // would mean the error had not waited.
    EXPECT_EQ(window->calls, Calls{"front"});
    EXPECT_TRUE(queue.isShowingSheet());
    queue.sheetDidEnd();
    EXPECT_EQ(window->calls, (Calls{"front", "front", "sheet two"}));
}

// The window comes to the front before the opener is asked, so the alert that returns false still
// leaves a "front" of its own. That is why two stand in a row between "sheet one" and "alert
// three".
TEST(SheetQueue, AnAlertWhoseOwnerIsGoneIsPassedOver) {
    auto window = std::make_shared<FakeSheetWindow>();
    SheetQueue queue(window);
    queue.presentErrorSheet(error("one"));
    // Returning false says that nothing was opened, so no end will ever be reported for this turn
    // and the queue has to move on by itself.
    queue.presentSheet([] { return false; });
    queue.presentSheet(window->alert("three"));
    window->closeSheet();
    queue.sheetDidEnd();
    // The gone one's turn leads straight to the next: nothing is left waiting for it.
    EXPECT_EQ(window->calls, (Calls{"front", "sheet one", "front", "front", "alert three"}));
    EXPECT_EQ(queue.waitingCount(), 0u);
    EXPECT_TRUE(queue.isShowingSheet());
    // The last sheet gone too: nothing is shown and nothing holds the queue.
    SheetQueue alone(window);
    alone.presentSheet([] { return false; });
    EXPECT_FALSE(alone.isShowingSheet());
}

// Writes down each request as a word, so that a test can compare both which steps were taken and
// their order.
class FakeApplication final : public ApplicationPresenter {
public:
    void makeForegroundApplication() override { calls.push_back("foreground"); }
    void makeBackgroundElement() override { calls.push_back("element"); }
    void activateApplication() override { calls.push_back("activate"); }
    void showMainWindow() override { calls.push_back("show"); }
    void hideApplication() override { calls.push_back("hide"); }
    Calls calls;
};

// The loop's time moves only when a test advances it, so delays of a millisecond can be checked
// exactly and without waiting.
class ApplicationPresentationTest : public ::testing::Test {
protected:
    ManualRunLoop loop;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<FakeApplication> app = std::make_shared<FakeApplication>();
};

// Only two things start the program as an element: a login launch with the stored default set, or
// the tray-only setting. A launch by hand shows the window even when the default says hidden.
TEST_F(ApplicationPresentationTest, LaunchHalvesAndTheLoginLaunch) {
    const struct {
        std::optional<bool> hidden;  // the stored default; none: never set
        bool atLogin;
        bool trayOnly;
        Calls calls;
        ApplicationPresentation::State state;
    } cases[] = {
        {std::nullopt, false, false, {"show"}, ApplicationPresentation::State::Foreground},
        {std::nullopt, true, false, {"show"}, ApplicationPresentation::State::Foreground},
        {false, true, false, {"show"}, ApplicationPresentation::State::Foreground},
        {true, false, false, {"show"}, ApplicationPresentation::State::Foreground},
        {true, true, false, {"element"}, ApplicationPresentation::State::Element},
        // Running in the tray only keeps every start there, by hand or at login.
        {std::nullopt, false, true, {"element"}, ApplicationPresentation::State::Element},
        {false, true, true, {"element"}, ApplicationPresentation::State::Element},
    };
    for (const auto& c : cases) {
        // New defaults for each case keep a value stored by the one before from leaking in; the
        // application is shared, so only its calls are cleared.
        defaults = std::make_shared<MemoryUserDefaults>();
        app->calls.clear();
        // When the case gives no value the key is left unset, which is a different start from a
        // stored false.
        if (c.hidden) defaults->setObjectForKey(kHiddenInStatusItemDefaultsKey, *c.hidden);
        ApplicationPresentation presentation(app, loop, defaults);
        EXPECT_EQ(presentation.state(), ApplicationPresentation::State::Launching);
        presentation.applicationDidFinishLaunching(c.atLogin, c.trayOnly);
        EXPECT_EQ(app->calls, c.calls);
        EXPECT_EQ(presentation.state(), c.state);
        // In the tray-only cases the default starts unset or false, so finding true here proves
        // that becoming an element stores it.
        if (c.state == ApplicationPresentation::State::Element) {
            EXPECT_TRUE(defaults->boolForKey(kHiddenInStatusItemDefaultsKey));
        }
    }
}

// Closing the window hides the application at once, while the change to an element waits on a
// timer of 1000 microseconds. In between, the state is still Foreground with the change pending.
TEST_F(ApplicationPresentationTest, ClosingTheWindowBecomesAnElementAfterAMillisecond) {
    ApplicationPresentation presentation(app, loop, defaults);
    presentation.applicationDidFinishLaunching(false);
    app->calls.clear();
    // False keeps the process alive although its last window is gone.
    EXPECT_FALSE(presentation.applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_EQ(app->calls, Calls{"hide"});
    EXPECT_TRUE(presentation.elementChangePending());
    // At 999 microseconds the change must not have happened yet; the one added next reaches the
    // full millisecond.
    loop.advance(999us);
    EXPECT_EQ(presentation.state(), ApplicationPresentation::State::Foreground);
    loop.advance(1us);
    EXPECT_EQ(app->calls, (Calls{"hide", "element"}));
    EXPECT_EQ(presentation.state(), ApplicationPresentation::State::Element);
    EXPECT_TRUE(defaults->boolForKey(kHiddenInStatusItemDefaultsKey));

    // Reopening brings it back and clears the default.
    app->calls.clear();
    EXPECT_FALSE(presentation.applicationShouldHandleReopen());
    EXPECT_EQ(app->calls, (Calls{"foreground", "activate", "show"}));
    EXPECT_EQ(presentation.state(), ApplicationPresentation::State::Foreground);
    // Passing true as the fallback makes the check strict: false can come back only if it was
    // really stored.
    EXPECT_FALSE(defaults->boolForKey(kHiddenInStatusItemDefaultsKey, true));
}

// The timer is stopped halfway, at 500 microseconds. Left running, it would turn the application
// into an element just after the user brought it back.
TEST_F(ApplicationPresentationTest, ReopenBeforeTheMillisecondCancelsTheChange) {
    ApplicationPresentation presentation(app, loop, defaults);
    presentation.applicationDidFinishLaunching(false);
    presentation.applicationShouldTerminateAfterLastWindowClosed();
    loop.advance(500us);
    presentation.applicationShouldHandleReopen();
    EXPECT_FALSE(presentation.elementChangePending());
    EXPECT_EQ(loop.timerCount(), 0u);
    app->calls.clear();
    // Ten milliseconds is well past the time the change was due, so a timer that survived would
    // show itself in the calls.
    loop.advance(10ms);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_EQ(presentation.state(), ApplicationPresentation::State::Foreground);
}

TEST_F(ApplicationPresentationTest, BecomingActiveRestoresOnlyWithTheWindowVisible) {
    ApplicationPresentation presentation(app, loop, defaults);
    presentation.applicationDidFinishLaunching(false);
    presentation.applicationShouldTerminateAfterLastWindowClosed();
    app->calls.clear();
    // Without a visible window the activation is ignored, and the change to an element stays
    // scheduled.
    presentation.applicationWillBecomeActive(false);
    EXPECT_TRUE(app->calls.empty());
    EXPECT_TRUE(presentation.elementChangePending());
    // With the window visible it acts as a reopen does: the same three calls, and the pending
    // change is dropped.
    presentation.applicationWillBecomeActive(true);
    EXPECT_EQ(app->calls, (Calls{"foreground", "activate", "show"}));
    EXPECT_FALSE(presentation.elementChangePending());
}

// A second close while a change is pending must not add a timer, or one would be left to fire
// after the other had done the work.
TEST_F(ApplicationPresentationTest, ClosingTwiceSchedulesOneChange) {
    ApplicationPresentation presentation(app, loop, defaults);
    presentation.applicationShouldTerminateAfterLastWindowClosed();
    presentation.applicationShouldTerminateAfterLastWindowClosed();
    EXPECT_EQ(loop.timerCount(), 1u);
}

// Keeps the whole sequence of images and not just the last, so that extra or missing toggles of a
// blink are noticed.
class RecordingIcon final : public StatusIconView {
public:
    void setImage(const std::string& name) override { images.push_back(name); }
    Calls images;
};

// The image while the simulation runs; the other constant is the one for when it does not.
const std::string on = kStatusMenuIconImage;
const std::string off = kStatusMenuIconDisabledImage;

TEST(StatusIconState, SimulationSetsTheImage) {
    ManualRunLoop loop;
    auto icon = std::make_shared<RecordingIcon>();
    StatusIconState state(icon, loop);
    state.createStatusItem();
    state.eventSimulationStarted();
    state.eventSimulationStopped();
    // The first entry comes from creating the item: before any simulation starts, the icon is the
    // disabled one.
    EXPECT_EQ(icon->images, (Calls{off, on, off}));
}

// A blink is four image changes 200 ms apart, starting from the opposite of the resting image.
// With the simulation stopped that gives on, off, on, off, so it ends where it began.
TEST(StatusIconState, AMappingChangeBlinksTwiceOnlyWhileHidden) {
    ManualRunLoop loop;
    auto icon = std::make_shared<RecordingIcon>();
    StatusIconState state(icon, loop);
    state.createStatusItem();
    icon->images.clear();

    state.mappingDidChange(true);
    // A full second outlasts a blink of 600 ms, so no late toggle can be missed.
    loop.advance(1s);
    EXPECT_TRUE(icon->images.empty());

    state.mappingDidChange(false);
    EXPECT_TRUE(icon->images.empty());  // nothing before the loop runs
    const struct {
        std::chrono::milliseconds at;
        std::string image;
    } steps[] = {{0ms, on}, {200ms, off}, {400ms, on}, {600ms, off}};
    auto previous = 0ms;
    for (const auto& step : steps) {
        // The steps hold times since the start, but the loop is advanced by differences: 0, then
        // 200 ms three times.
        loop.advance(step.at - previous);
        previous = step.at;
        ASSERT_FALSE(icon->images.empty());
        EXPECT_EQ(icon->images.back(), step.image) << step.at.count();
    }
    // The count catches what the checks of the last image cannot: two toggles within one step.
    EXPECT_EQ(icon->images.size(), 4u);
    EXPECT_EQ(loop.timerCount(), 0u);
}

// The resting image can change in the middle of a blink, so the last toggle has to follow the
// simulation's state at that moment and not the one the blink began with.
TEST(StatusIconState, ABlinkEndsOnTheImageOfTheSimulationState) {
    ManualRunLoop loop;
    auto icon = std::make_shared<RecordingIcon>();
    StatusIconState state(icon, loop);
    state.createStatusItem();
    state.mappingDidChange(false);
    // The toggle due at 0 ms has run and the one at 200 ms has not, so the simulation starts
    // between two toggles.
    loop.advance(100ms);  // one toggle shown
    state.eventSimulationStarted();
    loop.advance(1s);
    EXPECT_EQ(state.imageName(), on);

    // Two changes in quick succession end on the resting image too.
    state.mappingDidChange(false);
    loop.advance(100ms);
    // The first blink still has toggles to come when the second begins; whatever the two do
    // together, the icon must not be left on the wrong image.
    state.mappingDidChange(false);
    loop.advance(1s);
    EXPECT_EQ(state.imageName(), on);
}

// The loop outlives the state here, as the inner scope shows. A timer left in it could call into
// an object that no longer exists, so destruction must take them all out.
TEST(StatusIconState, DestroyingTheStateCancelsItsBlinks) {
    ManualRunLoop loop;
    auto icon = std::make_shared<RecordingIcon>();
    {
        StatusIconState state(icon, loop);
        state.mappingDidChange(false);
    }
    EXPECT_EQ(loop.timerCount(), 0u);
}

}  // namespace
}  // namespace garvish
