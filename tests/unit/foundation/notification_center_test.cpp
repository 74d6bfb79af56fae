/*
 * Checks who receives a post and in what order, and what happens when observers come or go during
 * a post or outlive the center. addObserver() returns an Observation that owns the registration:
 * destroying or resetting it removes the observer, so the tests hold on to it. Callbacks have run
 * by the time post() returns, so results are compared right after it.
 */
#include "foundation/notification_center.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace garvish {
namespace {

TEST(NotificationCenter, DeliversByNameAndSenderInOrderOfRegistration) {
    NotificationCenter center;
    // Only the addresses of these two matter, as the identities of the senders.
    int senderA = 0, senderB = 0;
    std::vector<std::string> seen;
    auto any =
        center.addObserver("ping", nullptr, [&](const Notification&) { seen.push_back("any"); });
    auto onlyA =
        center.addObserver("ping", &senderA, [&](const Notification&) { seen.push_back("A"); });
    auto all = center.addObserver("", nullptr,
                                  [&](const Notification& n) { seen.push_back("all:" + n.name); });

    // A null sender at registration takes posts from any sender, and an empty name takes any name.
    // So this post reaches any and all, the next one any, onlyA and all, and the last one just
    // all.
    center.post("ping", &senderB);
    center.post("ping", &senderA);
    center.post("other");
    EXPECT_EQ(seen,
              (std::vector<std::string>{"any", "all:ping", "any", "A", "all:ping", "all:other"}));
}

TEST(NotificationCenter, ObserverGoesAwayWithItsOwnerEvenDuringAPost) {
    NotificationCenter center;
    int calls = 0;
    std::optional<Observation> second;
    auto first = center.addObserver("x", nullptr, [&](const Notification&) {
        ++calls;
        second.reset();  // removes the later observer before it is reached
    });
    // Adds 100 so that the total tells who ran: 101 after the first post would mean that the
    // removed observer was still called.
    second = center.addObserver("x", nullptr, [&](const Notification&) { calls += 100; });
    center.post("x");
    EXPECT_EQ(calls, 1);
    first.reset();
    center.post("x");
    EXPECT_EQ(calls, 1);
}

// An observer that removes itself, or adds others, while it runs finishes its run with what
// it holds intact; what it held goes once the outermost post has returned, also when posts
// nest.
TEST(NotificationCenter, AnObserverRemovedWhileItRunsLivesUntilThePostReturns) {
    NotificationCenter center;
    // Raises the flag when destroyed, which shows when the center lets go of the callback and its
    // captures.
    struct Held {
        explicit Held(bool* g) : gone(g) {}
        ~Held() { *gone = true; }
        bool* gone;
    };
    bool gone = false;
    // Starts as true, so the check after the post also fails if the observer never ran.
    bool goneWhileRunning = true;
    std::optional<Observation> self;
    std::vector<Observation> added;
    int nestedRuns = 0;
    auto nested = center.addObserver("inner", nullptr, [&](const Notification&) { ++nestedRuns; });
    self = center.addObserver(
        "outer", nullptr, [&, held = std::make_shared<Held>(&gone)](const Notification&) {
            self.reset();
            // Enough new observers to move every entry.
            for (int i = 0; i < 64; ++i)
                added.push_back(center.addObserver("inner", nullptr, [](const Notification&) {}));
            center.post("inner");
            // Read through the callback's own capture, after the removal, the 64 additions and a
            // nested post. Had the callback been destroyed or moved by then, held would no longer
            // be intact.
            goneWhileRunning = *held->gone;
        });
    center.post("outer");
    EXPECT_FALSE(goneWhileRunning);
    EXPECT_TRUE(gone);
    EXPECT_EQ(nestedRuns, 1);
    // The observer removed itself in the first post, so nobody posts "inner" this time and the
    // count stays at 1.
    center.post("outer");
    EXPECT_EQ(nestedRuns, 1);
}

// More observers than fit the snapshot kept on the stack: all of them run, in order.
TEST(NotificationCenter, ManyObserversRunInOrder) {
    NotificationCenter center;
    std::vector<int> order;
    std::vector<Observation> observations;
    for (int i = 0; i < 20; ++i) {
        // The vector keeps the observations alive; a dropped one would take its observer along.
        observations.push_back(center.addObserver(
            "tick", nullptr, [&order, i](const Notification&) { order.push_back(i); }));
    }
    center.post("tick");
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
}

TEST(NotificationCenter, UserInfoAndRecorder) {
    NotificationCenter center;
    NotificationRecorder recorder(center);
    center.post("Garvish.MappingChanged", nullptr, {{"Garvish.MappingIndex", 3}});
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"Garvish.MappingChanged"});
    // any_cast throws unless the stored type is exactly int, so this checks the type along with
    // the value.
    EXPECT_EQ(std::any_cast<int>(recorder.notifications()[0].userInfo.at("Garvish.MappingIndex")),
              3);
}

TEST(NotificationCenter, TypedObserversSeeOnlyTheirPayloadFromTheirSender) {
    struct Moved {
        int from, to;
    };
    NotificationCenter center;
    int sender = 0, other = 0;
    std::vector<std::pair<int, int>> seen;
    // A callback runs only if name, sender and payload type all fit. Of the four posts below just
    // the first does; the others are passed over without an error.
    Observation observation = center.observe<Moved>(
        "moved", &sender, [&](const Moved& moved) { seen.emplace_back(moved.from, moved.to); });
    center.postPayload("moved", &sender, Moved{1, 2});
    center.postPayload("moved", &other, Moved{3, 4});        // another sender
    center.postPayload("moved", &sender, std::string("x"));  // another payload type
    center.post("moved", &sender);                           // no payload at all
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST(NotificationCenter, ObservationOutlivingTheCenterIsHarmless) {
    Observation kept;
    {
        NotificationCenter center;
        // The center is destroyed at the end of this block while kept still refers to its
        // observer, so the reset below has to work without the center.
        kept = center.addObserver("x", nullptr, [](const Notification&) {});
    }
    kept.reset();
    EXPECT_FALSE(kept);
}

}  // namespace
}  // namespace garvish
