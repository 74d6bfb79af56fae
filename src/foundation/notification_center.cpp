#include "foundation/notification_center.h"

#include <algorithm>
#include <array>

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
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    // An observer may remove itself, or another that runs after it, while a post runs: its
    // handler lives on until the outermost post returns.
    if (postDepth_ > 0) retired_.push_back(std::move(it->handler));
    entries_.erase(it);
}

void NotificationCenter::post(Notification notification) {
    // Observers may add or remove observers while they run: the matching ones are noted by
    // id first, and each runs if it is still there when its turn comes. The usual few fit on
    // the stack, and no handler is copied or counted, so that a notification posted for
    // every controller report costs little and allocates nothing.
    constexpr std::size_t kOnStack = 8;
    std::array<std::uint64_t, kOnStack> nearby;
    std::vector<std::uint64_t> more;
    std::size_t count = 0;
    for (const Entry& e : entries_) {
        if ((e.name.empty() || e.name == notification.name) &&
            (e.object == nullptr || e.object == notification.object)) {
            if (count < kOnStack) {
                nearby[count] = e.id;
            } else {
                more.push_back(e.id);
            }
            ++count;
        }
    }
    struct Depth {
        NotificationCenter& center;
        explicit Depth(NotificationCenter& c) : center(c) { ++center.postDepth_; }
        ~Depth() {
            if (--center.postDepth_ == 0) center.retired_.clear();
        }
    } depth(*this);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t id = i < kOnStack ? nearby[i] : more[i - kOnStack];
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [id](const Entry& e) { return e.id == id; });
        // The handler itself is on the heap: adding observers while it runs moves the entry,
        // not the handler.
        if (it != entries_.end()) (*it->handler)(notification);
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
