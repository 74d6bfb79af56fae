#include "foundation/notification_center.h"

#include <algorithm>

namespace garvish {

Observation::Observation(Observation&& other) noexcept
    : center_(std::move(other.center_)), id_(other.id_) {
    other.id_ = 0;
}

Observation& Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        reset();
        center_ = std::move(other.center_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

Observation::~Observation() { reset(); }

void Observation::reset() {
    if (id_ == 0) return;
    if (auto center = center_.lock()) (*center)->remove(id_);
    id_ = 0;
}

NotificationCenter::NotificationCenter() : self_(std::make_shared<NotificationCenter*>(this)) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

Observation NotificationCenter::addObserver(std::string name, const void* object, Handler handler) {
    const std::uint64_t id = nextId_++;
    entries_.push_back(
        Entry{id, std::move(name), object, std::make_shared<Handler>(std::move(handler))});
    return Observation(self_, id);
}

void NotificationCenter::remove(std::uint64_t id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void NotificationCenter::post(Notification notification) {
    // Observers may add or remove observers while they run: work on a snapshot, and skip
    // the ones removed in the meantime.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
    for (const Entry& e : entries_) {
        if ((e.name.empty() || e.name == notification.name) &&
            (e.object == nullptr || e.object == notification.object)) {
            targets.emplace_back(e.id, e.handler);
        }
    }
    for (auto& [id, handler] : targets) {
        const bool stillThere = std::any_of(entries_.begin(), entries_.end(),
                                            [id = id](const Entry& e) { return e.id == id; });
        if (stillThere) (*handler)(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object,
                              std::map<std::string, std::any> userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo), {}});
}

NotificationRecorder::NotificationRecorder(NotificationCenter& center, std::string name)
    : observation_(center.addObserver(std::move(name), nullptr,
                                      [this](const Notification& n) { seen_.push_back(n); })) {}

std::vector<std::string> NotificationRecorder::names() const {
    std::vector<std::string> out;
    for (const auto& n : seen_) out.push_back(n.name);
    return out;
}

}  // namespace garvish
