#include "foundation/notification_center.h"

#include <gtest/gtest.h>

#include <optional>

namespace garvish {
namespace {

TEST(NotificationCenter, DeliversByNameAndSenderInOrderOfRegistration) {
    NotificationCenter center;
    int senderA = 0, senderB = 0;
    std::vector<std::string> seen;
    auto any =
        center.addObserver("ping", nullptr, [&](const Notification&) { seen.push_back("any"); });
    auto onlyA =
        center.addObserver("ping", &senderA, [&](const Notification&) { seen.push_back("A"); });
    auto all = center.addObserver("", nullptr,
                                  [&](const Notification& n) { seen.push_back("all:" + n.name); });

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
    second = center.addObserver("x", nullptr, [&](const Notification&) { calls += 100; });
    center.post("x");
    EXPECT_EQ(calls, 1);
    first.reset();
    center.post("x");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, UserInfoAndRecorder) {
    NotificationCenter center;
    NotificationRecorder recorder(center);
    center.post("Garvish.MappingChanged", nullptr, {{"Garvish.MappingIndex", 3}});
    ASSERT_EQ(recorder.names(), std::vector<std::string>{"Garvish.MappingChanged"});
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
        kept = center.addObserver("x", nullptr, [](const Notification&) {});
    }
    kept.reset();
    EXPECT_FALSE(kept);
}

}  // namespace
}  // namespace garvish
