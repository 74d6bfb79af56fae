#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace garvish {

// What a notification carries: its name, the object that posted it (or none), a
// dictionary of extra values, and for the notifications that windows observe a typed
// payload (see NotificationCenter::observe).
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;
    std::any payload;

    // The payload when it is a `Payload`, else null.
    template <class Payload>
    const Payload* payloadAs() const {
        return std::any_cast<Payload>(&payload);
    }
};

class NotificationCenter;

// Keeps an observer registered for as long as it lives; the owner holds it as a member so
// that the observer goes away with its owner.
class Observation {
public:
    Observation() = default;
    Observation(Observation&& other) noexcept;
    Observation& operator=(Observation&& other) noexcept;
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;
    ~Observation();

    void reset();
    explicit operator bool() const { return id_ != 0; }

private:
    friend class NotificationCenter;
    Observation(std::weak_ptr<NotificationCenter*> center, std::uint64_t id)
        : center_(std::move(center)), id_(id) {}

    std::weak_ptr<NotificationCenter*> center_;
    std::uint64_t id_ = 0;
};

// Synchronous broadcast of named notifications on the main thread: post() runs every
// matching observer before it returns, in the order they were added.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The application's center.
    static NotificationCenter& defaultCenter();

    // Observes `name` (empty: every name) from `object` (null: any sender).
    [[nodiscard]] Observation addObserver(std::string name, const void* object, Handler handler);

    // Observes `name` for its typed payload: the handler runs only for notifications that
    // carry a `Payload`.
    template <class Payload>
    [[nodiscard]] Observation observe(std::string name, const void* object,
                                      std::function<void(const Payload&)> handler) {
        return addObserver(std::move(name), object,
                           [handler = std::move(handler)](const Notification& notification) {
                               if (const Payload* payload = notification.payloadAs<Payload>())
                                   handler(*payload);
                           });
    }

    void post(Notification notification);
    // Posts `name` with a typed payload.
    template <class Payload>
    void postPayload(std::string name, const void* object, Payload payload) {
        post(Notification{std::move(name), object, {}, std::any(std::move(payload))});
    }
    void post(std::string name, const void* object = nullptr,
              std::map<std::string, std::any> userInfo = {});

private:
    friend class Observation;
    struct Entry {
        std::uint64_t id;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
    };
    void remove(std::uint64_t id);

    std::shared_ptr<NotificationCenter*> self_;
    std::uint64_t nextId_ = 1;
    std::vector<Entry> entries_;
    // Posts running, one inside another's observer included, and the handlers removed
    // meanwhile, kept until the outermost returns.
    int postDepth_ = 0;
    std::vector<std::shared_ptr<Handler>> retired_;
};

// Records every notification posted on a center, for tests and tools.
class NotificationRecorder {
public:
    explicit NotificationRecorder(NotificationCenter& center, std::string name = {});
    const std::vector<Notification>& notifications() const { return seen_; }
    std::vector<std::string> names() const;
    void clear() { seen_.clear(); }

private:
    std::vector<Notification> seen_;
    Observation observation_;
};

}  // namespace garvish
