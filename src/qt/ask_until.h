#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace garvish {

// Asks `found` every `intervalMs` until it answers true, then calls `then`; gives up after
// `tries` answers of false. The asking ends with `owner`.
inline void askUntil(QObject* owner, int intervalMs, int tries, std::function<bool()> found,
                     std::function<void()> then) {
    auto* retry = new QTimer(owner);
    retry->setInterval(intervalMs);
    QObject::connect(
        retry, &QTimer::timeout, owner,
        [retry, tries, found = std::move(found), then = std::move(then), asked = 0]() mutable {
            if (found()) {
                retry->deleteLater();
                then();
            } else if (++asked >= tries) {
                retry->deleteLater();
            }
        });
    retry->start();
}

}  // namespace garvish
